// Dates and times as the user types them into the record grid and the exit question (one reader for
// both), in the regional forms the program reads, and as stored in a record database.
#include "fuzzinput.h"
#include "storage/datetimes.h"
#include "toolkit/datetimetext.h"
#include "toolkit/dbgrid.h"

#include <QLocale>

namespace {

const QLocale& localeFor(uint8_t pick)
{
    static const QLocale locales[] = {
        QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::English, QLocale::UnitedKingdom),
        QLocale(QLocale::Danish, QLocale::Denmark),       QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::Japanese, QLocale::Japan),       QLocale(QLocale::Arabic, QLocale::Egypt),
        QLocale(QLocale::Persian, QLocale::Iran),         QLocale::c(),
    };
    return locales[pick % (sizeof locales / sizeof locales[0])];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QLocale::setDefault(localeFor(data[0] >> 2));
    const QString text = fuzzText(data, size);

    const QDateTime typed = tk::readDateTime(text);
    if (typed.isValid()) {
        // What is read is written back in the regional form, which reads again as the same moment.
        const QString written = tk::formatDateTime(typed);
        const QDateTime again = tk::readDateTime(written);
        FUZZ_ASSERT(again.isValid());
        FUZZ_ASSERT(tk::formatDateTime(again) == written);
        const QDateTime stored = db::fromStoredDateTime(db::toStoredDateTime(typed));
        FUZZ_ASSERT(stored.isValid());
        FUZZ_ASSERT(!tk::DBGrid::formatValue(typed, QString()).isEmpty());
    }
    const QDateTime stored = db::fromStoredDateTime(text);
    // Stored times keep whole seconds: a stored text with a fraction reads back to its second.
    if (stored.isValid())
        FUZZ_ASSERT(db::fromStoredDateTime(db::toStoredDateTime(stored)) ==
                    stored.addMSecs(-stored.time().msec()));
    return 0;
}

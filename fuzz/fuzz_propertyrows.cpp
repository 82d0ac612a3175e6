// Whole rows of a window's property table, as a table edited outside the program may hold them,
// applied to the program's own windows (offscreen) and written back.
#include "company/adminform.h"
#include "core/session.h"
#include "formprops/formproperties.h"
#include "fuzzinput.h"
#include "klokk/ioquery.h"
#include "klokk/klokkwin.h"
#include "startup/globals.h"
#include "storage/database.h"
#include "storage/recordset.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

// Kept for the whole run and never destroyed, so that nothing outlives the toolkit's and the storage
// layer's statics at exit.
QApplication* g_app = nullptr;
QTemporaryDir* g_dir = nullptr;
Session* g_session = nullptr; // the run the windows show
KlokkWin* g_main = nullptr;   // IOQuery needs the main window it belongs to
db::Database* g_localDb = nullptr;

const QStringList Columns = {QStringLiteral("Name"),       QStringLiteral("Value"),
                             QStringLiteral("CapEnglish"), QStringLiteral("TipEnglish"),
                             QStringLiteral("Left"),       QStringLiteral("Top"),
                             QStringLiteral("Width"),      QStringLiteral("Height"),
                             QStringLiteral("Tag"),        QStringLiteral("Visible")};

std::unique_ptr<tk::Form> makeWindow(int kind)
{
    switch (kind) {
    case 0:
        return std::make_unique<KlokkWin>(*g_session);
    case 1:
        return std::make_unique<IOQuery>(*g_main, g_main->Records());
    default:
        return std::make_unique<AdminForm>(*g_session);
    }
}

/** The table of the window, made by the program from the designed window, with a Visible column. */
void prepareTable(tk::Form& window)
{
    std::unique_ptr<db::Recordset> table;
    LoadFormProperties(window, table, g_session->tipsShown());
    SaveFormProperties(window, table, g_session->tipsShown());
    LocalDb->execute(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"Visible\" TEXT").arg(window.name()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_app = new QApplication(*argc, *argv);
    g_dir = new QTemporaryDir;
    LocalDbPath = FormDbPath = g_dir->filePath(QStringLiteral("Klokk.mdb"));
    if (!db::Database::create(LocalDbPath))
        std::abort();
    LocalDb = db::Database::open(LocalDbPath, db::OpenMode::Exclusive);
    if (!LocalDb)
        std::abort();
    g_session = new Session;
    g_main = new KlokkWin(*g_session);
    for (int kind = 0; kind < 3; ++kind)
        prepareTable(*makeWindow(kind));
    std::atexit([] {
        g_localDb = LocalDb.release();
        g_dir->remove();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int kind = (data[0] >> 2) % 3;
    g_session->setTipsShown((data[0] & 0x10) != 0);
    const QString text = fuzzText(data, size);

    std::unique_ptr<tk::Form> window = makeWindow(kind);
    const QString table = window->name();
    LocalDb->execute(QStringLiteral("DELETE FROM \"%1\"").arg(table));
    for (const QString& line : fuzzFields(text, QLatin1Char('\n'), 40)) {
        QVariantList values;
        for (const QString& field : fuzzFields(line, QLatin1Char('\t'), int(Columns.size())))
            values << (field == QLatin1String("\\N") ? QVariant() : QVariant(field));
        while (values.size() < Columns.size())
            values << QVariant();
        // A row the table refuses (a name twice, no name) is left out, as it would be in the file.
        LocalDb->execute(QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (?,?,?,?,?,?,?,?,?,?)")
                             .arg(table, Columns.join(QStringLiteral("\",\""))),
                         values);
    }

    std::unique_ptr<db::Recordset> properties;
    LoadFormProperties(*window, properties, g_session->tipsShown());
    SaveFormProperties(*window, properties, g_session->tipsShown());
    // What was written reads back into a fresh window of the same kind.
    std::unique_ptr<tk::Form> again = makeWindow(kind);
    LoadFormProperties(*again, properties, g_session->tipsShown());
    properties.reset();
    return 0;
}

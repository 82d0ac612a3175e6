// Importing 1,000,000 Timewarrior intervals over ten years into an empty record database (reading the
// file, checking every interval and writing the records in one transaction), then exporting them all to
// CSV; the limits are 30 s and 5 s.
// Run: make bench (or build/bench/exchange/bench_exchange [intervals])
#include "testenv.h"

#include "core/exchange.h"
#include "core/recordfile.h"
#include "core/recordimport.h"
#include "storage/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>

namespace {

// About 274 intervals a day, each of 200 to 300 seconds, on five jobs a day out of 500.
QByteArray timewarriorExport(int count, QDate* last)
{
    QByteArray text = "[\n";
    // The reserve is meant to hold the whole text without regrowth. An entry with a seven-digit id
    // and a three-digit job takes 101 bytes with its separator, so 110 an entry is enough.
    text.reserve(qsizetype(count) * 110);
    qint64 at = QDateTime(QDate(2016, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        // The length runs from 200 to 300 seconds in a fixed pattern, so that every run builds the
        // same data: i = 1 gives 237, i = 3 gives 200 + 111 % 101 = 210.
        const qint64 length = 200 + (i * 37) % 101;
        const QDateTime start = QDateTime::fromSecsSinceEpoch(at, QTimeZone::utc());
        const QDateTime end = QDateTime::fromSecsSinceEpoch(at + length, QTimeZone::utc());
        // This day is only a counter for choosing jobs. 274 steps of 315 seconds make 86,310
        // seconds, 90 short of a calendar day, so it drifts slowly from the dates written.
        const int day = i / 274;
        // The block of five jobs moves on by seven every 30 days and wraps at 500. For day 60 the
        // base is 60 / 30 * 7 = 14, so that day uses jobs 14 to 18.
        const int job = (day / 30 * 7 + i % 5) % 500;
        // Ids count down while the times go up, as Timewarrior gives id 1 to the newest interval.
        text += "{\"id\":" + QByteArray::number(count - i) + ",\"start\":\"" +
                start.toString(QStringLiteral("yyyyMMddTHHmmssZ")).toLatin1() + "\",\"end\":\"" +
                end.toString(QStringLiteral("yyyyMMddTHHmmssZ")).toLatin1() + "\",\"tags\":[\"J" +
                QByteArray::number(job) + "\",\"job number " + QByteArray::number(job) + "\"]}";
        // JSON allows no comma after the last element, so the last entry gets a line break only.
        text += i + 1 < count ? ",\n" : "\n";
        // The step must stay above the longest interval, 300 seconds. At 315 there are at least 15
        // seconds between one end and the next start, so no two intervals overlap.
        at += 315;
        *last = end.date();
    }
    text += "]\n";
    return text;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    TestProgramDir dir;
    QDate last;
    const QString exportPath = dir.file(QStringLiteral("timew.json"));
    {
        // The inner block closes the file, which writes out what is still buffered, before it is
        // opened again for reading. Building the text also sets last, which the export range below
        // depends on.
        QFile file(exportPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(timewarriorExport(count, &last)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(exportPath));
            return 1;
        }
    }
    if (!dir.copyTemplate(QStringLiteral("blank.mdb"), QStringLiteral("TT.mdb"))) {
        std::fprintf(stderr, "no blank record database\n");
        return 1;
    }
    auto records = exchange::openRecordFile(dir.file(QStringLiteral("TT.mdb")));
    if (!records) {
        std::fprintf(stderr, "cannot open the record database\n");
        return 1;
    }

    // The import time covers opening, reading and parsing the file as well as storing the records.
    // Making the test data and opening the database stay outside it.
    QElapsedTimer timer;
    timer.start();
    QFile input(exportPath);
    if (!input.open(QIODevice::ReadOnly))
        return 1;
    const exchange::ImportResult result =
        exchange::importEntries(*records, exchange::parseTimewarrior(input.readAll()), {});
    const qint64 importMs = timer.elapsed();
    // A partial import would make the time meaningless, so every interval has to be added; one
    // left out is enough to end the run with an error.
    if (result.refused || result.added != count) {
        std::fprintf(stderr, "import refused or short: %d added, %lld problems, %s\n", result.added,
                     static_cast<long long>(result.problems.size()), qPrintable(result.error));
        return 1;
    }

    timer.restart();
    QFile csv(dir.file(QStringLiteral("all.csv")));
    if (!csv.open(QIODevice::WriteOnly))
        return 1;
    exchange::RecordWriter writer(csv, exchange::Format::Csv);
    // The range reaches a day beyond the data at both ends. The intervals are in UTC, and the
    // first one, at midnight on 1 January 2016, is still on 31 December in a zone west of it.
    const bool read = exchange::forEachRecord(*records, QDate(2015, 12, 31), last.addDays(1),
                                              [&](const exchange::Record& record) { writer.write(record); });
    // finish has to come before flush, so that what it still writes is flushed too. Both are
    // inside the timed span.
    const bool written = writer.finish() && csv.flush();
    const qint64 exportMs = timer.elapsed();
    if (!read || !written || writer.count() != count) {
        std::fprintf(stderr, "export short: %d records\n", writer.count());
        return 1;
    }
    std::printf("import of %d Timewarrior intervals (%.1f MB): %lld ms (limit 30000)%s\n", count,
                double(input.size()) / 1e6, static_cast<long long>(importMs),
                importMs <= 30000 ? "" : "  OVER");
    std::printf("export of them to CSV (%.1f MB): %lld ms (limit 5000)%s\n", double(csv.size()) / 1e6,
                static_cast<long long>(exportMs), exportMs <= 5000 ? "" : "  OVER");
    // The exit status tells the caller whether both limits were kept; a time exactly on the limit
    // passes.
    return importMs <= 30000 && exportMs <= 5000 ? 0 : 1;
}

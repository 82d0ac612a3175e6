#pragma once

#include "testenv.h"

#include "core/recordfile.h"
#include "storage/database.h"
#include "storage/recordset.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

/** A fresh record database in a temporary program directory, open as the command line opens it. */
struct RecordFileFixture
{
    TestProgramDir dir;
    QString path = dir.file(QStringLiteral("TT.mdb"));
    std::unique_ptr<db::Database> records;

    bool open()
    {
        if (!dir.copyTemplate(QStringLiteral("blank.mdb"), QStringLiteral("TT.mdb")))
            return false;
        records = exchange::openRecordFile(path);
        return records != nullptr;
    }

    /** Adds "JobID|JobName|KlokkInTime|KlokkOutTime" in the stored form; an empty out time is an open record.
     */
    bool add(const QString& record)
    {
        const QStringList f = record.split(QLatin1Char('|'));
        return records->execute(
            QStringLiteral(
                "INSERT INTO \"Klokk\" (\"JobID\", \"JobName\", \"KlokkInTime\", \"KlokkOutTime\") "
                "VALUES (?, ?, ?, ?)"),
            {f[0], f[1], f[2], f[3].isEmpty() ? QVariant() : QVariant(f[3])});
    }

    /** Every record as "JobID|JobName|KlokkInTime|KlokkOutTime", in order of RowKey. */
    QStringList rows()
    {
        QStringList out;
        auto set = records->openQuery(QStringLiteral("SELECT \"JobID\", \"JobName\", \"KlokkInTime\", "
                                                     "\"KlokkOutTime\" FROM \"Klokk\" ORDER BY \"RowKey\""));
        for (int row = 0; set && row < set->recordCount(); ++row) {
            QStringList cells;
            for (int c = 0; c < 4; ++c)
                cells << set->valueAt(row, c).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
};

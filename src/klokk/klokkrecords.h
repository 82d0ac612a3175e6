#pragma once

#include <QDateTime>

/**
 * The moment cut to its whole second on the time line, keeping its offset from UTC: the records keep
 * whole seconds, and rebuilding the local time would pick the offset anew in the hour a daylight-saving
 * change repeats.
 */
QDateTime ToTheSecond(const QDateTime& moment);

/**
 * Why the record database at path cannot hold klokk records, in the user's words and naming the file;
 * empty when it can. Checks what can be told without reading the records: the file is there, is a
 * regular, non-empty database file that can be written, and holds the tables "Klokk" and "OneWeek".
 */
QString RecordDatabaseProblem(const QString& path);

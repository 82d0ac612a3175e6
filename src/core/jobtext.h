#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The rules for job texts as the lists show them ("123 : Design") and as the user types them.

/** A job's identifier and description. */
struct JobParts
{
    QString id;
    QString name;
    bool operator==(const JobParts&) const = default;
};

/**
 * The longest identifier or description of a job the program keeps, so that an entry of both fits
 * every list and text box whole (a text box holds 32,767 characters).
 */
constexpr qsizetype kMaxJobPartLength = 255;

/** A job's identifier or description cut to kMaxJobPartLength characters. */
QString FitJobPart(const QString& part);

/** The entry text of a job in every list: its identifier, " : " and its description, each cut to fit. */
QString JobEntry(const QString& id, const QString& name);

/** The text trimmed of blanks at both ends (only blanks; other white space stays). */
QString TrimBlanks(const QString& text);

/**
 * Splits the text a klokk-in is made with; each part is cut to fit. The first ":" splits it when it is not
 * the first character; with addToPersonal and no ":" at all the first blank does the same, and a text without
 * such a blank is both identifier and description. Otherwise the whole text is the identifier.
 */
JobParts SplitKlokkInText(const QString& text, bool addToPersonal);

/**
 * Splits a job typed for a job table (each part cut to fit): at the first ":" from the second character on,
 * else at the first blank from the second character on, else the whole trimmed text is both parts.
 */
JobParts SplitTypedJob(const QString& text);

/** The company list's filter for a search-box text: the text cut before its first " :". */
QString SearchFilterOf(const QString& text);

/**
 * Whether a company job passes the filter: the upper-cased identifier or description contains
 * upperFilter (already upper case). An empty filter passes every job.
 */
bool JobMatchesFilter(const QString& id, const QString& name, const QString& upperFilter);

/**
 * The recent-jobs list: walking back from lastRow to row 0, the distinct entries, newest first,
 * at most maxEntries. entryAt gives a row's entry, or nullopt when the row cannot be read (skipped).
 */
QStringList MostRecentJobs(int lastRow, const std::function<std::optional<QString>(int row)>& entryAt,
                           int maxEntries = 12);

/*
 * Splits job texts into an identifier and a name, builds the entry shown for a job, and matches
 * jobs against a search filter. Both public split functions choose the separator in a helper and
 * then pass the halves through FitJobPart, so the length limit applies after trimming.
 */
#include "core/jobtext.h"

#include <cmath>

namespace {

const QChar kColon = QLatin1Char(':');
const QChar kBlank = QLatin1Char(' ');

// Both halves of text around position at, trimmed of blanks.
JobParts SplitAt(const QString& text, qsizetype at)
{
    return {TrimBlanks(text.left(at)), TrimBlanks(text.mid(at + 1))};
}

JobParts Fitted(const JobParts& parts)
{
    return {FitJobPart(parts.id), FitJobPart(parts.name)};
}

// The search starts at 1, so a separator in first place does not count. A colon goes before a
// blank: "12 A: Design" gives "12 A" and "Design". With neither, the whole text serves as both
// parts.
JobParts SplitTypedJobWhole(const QString& text)
{
    const qsizetype colon = text.indexOf(kColon, 1);
    if (colon >= 1)
        return SplitAt(text, colon);
    const qsizetype blank = text.indexOf(kBlank, 1);
    if (blank >= 1)
        return SplitAt(text, blank);
    const QString whole = TrimBlanks(text);
    return {whole, whole};
}

JobParts SplitKlokkInTextWhole(const QString& text, bool addToPersonal)
{
    const qsizetype colon = text.indexOf(kColon);
    if (colon >= 1)
        return SplitAt(text, colon);
    // A text that begins with a colon skips this branch and is returned untrimmed with an empty
    // name.
    if (addToPersonal && colon < 0) {
        const qsizetype blank = text.indexOf(kBlank);
        if (blank >= 1)
            return SplitAt(text, blank);
        const QString whole = TrimBlanks(text);
        return {whole, whole};
    }
    return {text, QString()};
}

bool IsAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QString FitJobPart(const QString& part)
{
    if (part.size() <= kMaxJobPartLength)
        return part;
    // The limit counts UTF-16 code units, not characters.
    qsizetype length = kMaxJobPartLength;
    // A character made of two code units is kept whole or not at all.
    if (part.at(length - 1).isHighSurrogate())
        --length;
    return part.left(length);
}

QString JobEntry(const QString& id, const QString& name)
{
    return FitJobPart(id) + QStringLiteral(" : ") + FitJobPart(name);
}

// Takes off spaces alone; unlike QString::trimmed it leaves tabs and line breaks.
QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == kBlank)
        ++begin;
    while (end > begin && text.at(end - 1) == kBlank)
        --end;
    return text.mid(begin, end - begin);
}

JobParts SplitKlokkInText(const QString& text, bool addToPersonal)
{
    return Fitted(SplitKlokkInTextWhole(text, addToPersonal));
}

JobParts SplitTypedJob(const QString& text)
{
    return Fitted(SplitTypedJobWhole(text));
}

// Undoes JobEntry for searching: "123 : Design" gives "123", while "12:3" stays whole because no
// blank precedes its colon.
QString SearchFilterOf(const QString& text)
{
    const qsizetype cut = text.indexOf(QStringLiteral(" :"));
    return cut < 0 ? text : text.left(cut);
}

// upperFilter must already be upper-cased, since the last comparison is case-sensitive.
bool JobMatchesFilter(const QString& id, const QString& name, const QString& upperFilter)
{
    if (upperFilter.isEmpty())
        return true;
    // For plain ASCII texts a case-blind search gives what upper-casing both would, without
    // building two new strings per job on every keystroke.
    if (IsAscii(upperFilter)) {
        // The texts must be ASCII too: "ß" upper-cases to "SS", which a case-blind search for "SS"
        // would miss.
        if (IsAscii(id) && IsAscii(name))
            return id.contains(upperFilter, Qt::CaseInsensitive) ||
                   name.contains(upperFilter, Qt::CaseInsensitive);
    }
    return id.toUpper().contains(upperFilter) || name.toUpper().contains(upperFilter);
}

QStringList MostRecentJobs(int lastRow, const std::function<std::optional<QString>(int row)>& entryAt,
                           int maxEntries)
{
    QStringList entries;
    // Going backwards keeps the latest place of a repeated job: rows A, B, A give A, B. Rows
    // without an entry do not use up maxEntries.
    for (int row = lastRow; row >= 0 && entries.size() < maxEntries; --row) {
        const std::optional<QString> entry = entryAt(row);
        if (entry && !entries.contains(*entry))
            entries << *entry;
    }
    return entries;
}

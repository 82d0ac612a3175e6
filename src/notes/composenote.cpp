/*
 * Builds a note's stored text, trimming first so that outer spaces count neither as content nor
 * toward the length that picks the separator.
 */
#include "notes/composenote.h"

namespace {

constexpr int MaxOneLineNote = 50;

} // namespace

QString TrimSpaces(const QString& text)
{
    // For text of spaces alone, first reaches last, the second loop never runs and the result is
    // empty.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QString ComposeNote(const QDate& today, const QString& typed)
{
    const QString note = TrimSpaces(typed);
    if (note.isEmpty())
        return QString();
    // Characters as the user sees them: a character outside the basic plane counts once.
    const qsizetype length = note.toUcs4().size();
    const QString separator = length <= MaxOneLineNote ? QStringLiteral(" - ") : QStringLiteral("\r\n");
    return today.toString(QStringLiteral("yyyy.MM.dd")) + separator + note;
}

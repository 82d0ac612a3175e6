#pragma once

#include <QDate>
#include <QString>

/** The text without leading and trailing space characters; tabs and line breaks stay. */
QString TrimSpaces(const QString& text);

/**
 * The stored form of a typed note: the date as "yyyy.MM.dd", then " - " and the note for a note of at
 * most 50 characters, or CR LF and the note for a longer one, counted after the spaces are trimmed.
 * Empty when the note holds nothing but spaces.
 */
QString ComposeNote(const QDate& today, const QString& typed);

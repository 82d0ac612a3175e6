#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of the summaries' period (the period itself is the session's ReportPeriod): the choosers'
// entries and how a choice or a typed text becomes a day.

/** The year that position 0 of the summary window's year lists stands for. */
constexpr int FirstReportYear = 1998;

/** The year lists' entries: FirstReportYear up to the year after the current one. */
QStringList ReportYearEntries(int currentYear);

/**
 * The calendar date of a year, month and day, carrying what lies outside the month into the months
 * before or after: day 31 of April is 1 May, day 0 the last day of the month before, month 0 December
 * of the year before.
 */
QDate ComposeDate(int year, int month, int day);

/**
 * The day a day box stands for: position 0 ("Last") the last day of the month, position d the day d;
 * -1 (nothing picked) stays -1.
 */
int DayOfDayBox(int year, int month, int position);

/**
 * The day box position a day box's text stands for: an entry's text in any case, or a day number from 1
 * to 31 written with or without leading zeros (position d is the day d); -1 when the text is no day.
 */
int DayBoxPosition(const QString& text, const QStringList& entries);

/** The day box position that shows the last day of a period: 0 ("Last") on a month's last day, else the day.
 */
int LastDayBoxPosition(const QDate& day);

/** A moment as the date boxes show it: "yyyy.MM.dd HH:mm:ss", or "yyyy.MM.dd" alone at midnight. */
QString PeriodMomentText(const QDateTime& moment);

/** The date a date box's text stands for; nullopt when the text is not a date in the boxes' form. */
std::optional<QDate> ParsePeriodText(const QString& text);

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>

namespace tk {
class Form;
} // namespace tk
namespace db {
class Recordset;
} // namespace db
struct PropertyRow;

// Every window keeps its layout, texts and control values in a table of the local database named
// after the window: one row "Me" for the window and one per control ("Name", or "Name(3)" for member 3
// of an array).

/**
 * Applies the window's property table to the window, creating the table from the window's designed
 * state when it is missing; leaves the table open in PropertyTable (nullptr when it cannot be used).
 * The stored tips show only with showTips.
 */
void LoadFormProperties(tk::Form& form, std::unique_ptr<db::Recordset>& PropertyTable, bool showTips);

/** Writes the window's current state, its tips with showTips, into its open property table and closes it. */
void SaveFormProperties(tk::Form& form, std::unique_ptr<db::Recordset>& PropertyTable, bool showTips);

/**
 * Applies rows of the window's table to the window: the window row, then each control's row by its
 * kind (a row may create a member of a loadable array), then the option buttons' frames and values.
 * Tips show only with showTips.
 */
void ApplyPropertyRows(tk::Form& form, const QList<PropertyRow>& rows, bool showTips);

/**
 * The window's state as rows of its table: the window row and one row per control, with what each
 * kind keeps. Tips are collected only when withTips is set.
 */
QList<PropertyRow> CollectPropertyRows(const tk::Form& form, bool withTips);

/**
 * The position in the window's control collection of the first control called name; -1 when none.
 * A name with "(" is compared with the controls' array form "Name(3)", a plain name with plain names.
 */
int FindControlIndex(const tk::Form& form, const QString& name);

/**
 * The numbers of a width list (" 1215; 2000;"): one per piece before a ";", at most maxCount.
 * Blanks are ignored and reading stops at the first character that cannot belong to the number;
 * a piece without digits gives nullopt, so that its column is left alone.
 */
QVector<std::optional<double>> ParseWidthList(const QString& text, int maxCount);

/** The texts of a header list ("Job|Hours|"): one per piece before a "|", at most maxCount. */
QStringList ParseHeaderList(const QString& text, int maxCount);

/** A width list as stored: each width with a blank before it when not negative, then ";". */
QString WidthListText(const QVector<double>& widths);

/** The number at the start of text, blanks ignored; nullopt when it has no digits there. */
std::optional<double> LeadingNumber(const QString& text);

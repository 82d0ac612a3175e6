#pragma once

#include <QList>
#include <QString>

struct PropertyRow;
namespace tk {
class Form;
} // namespace tk

/** A row's texts as the program ships them: the Danish caption and tip, the help in both languages. */
struct DesignText
{
    QString row;       ///< "Me", a control's name, or an array member such as "Options(1)"
    QString capDanish; ///< empty: the row has no Danish caption of its own
    QString tipDanish;
    QString helpEnglish;
    QString helpDanish;
};

/** The shipped texts of a window's rows (none for a window the program does not know). */
QList<DesignText> DesignTextsOf(const QString& window);

/** The shipped help of a window's row in the current language (English when it has none); empty for none. */
QString ShippedHelpText(const QString& window, const QString& row);

/**
 * Applies the window's shipped texts (the Danish caption and tips, in Danish) without a table, for a window
 * shown before the local database is open.
 */
void ApplyShippedTexts(tk::Form& form, bool showTips);

/**
 * Completes the rows collected from a window's designed state for its new table (whose designed,
 * English, captions and tips are the fallback of every language) with the shipped help texts and
 * Danish texts. Only the first fill uses it.
 */
void AddDesignTexts(const QString& window, QList<PropertyRow>& rows);

#pragma once

// Driving the program's windows as a user does, and reading tables back, shared by the tests and the
// test drivers.

#include "storage/database.h"
#include "storage/recordset.h"
#include "toolkit/control.h"
#include "toolkit/flexgrid.h"

#include <QLineEdit>
#include <QStringList>
#include <QTableWidget>
#include <QTest>
#include <QWidget>

/** The control called name among the widgets of a window (a modal window seen only as a widget). */
inline tk::Control* controlIn(QWidget* window, const QString& name)
{
    if (!window)
        return nullptr;
    const auto widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        tk::Control* c = tk::Control::ofWidget(w);
        if (c && c->name() == name)
            return c;
    }
    return nullptr;
}

/** The line edit of a text box control (its widget or the edit inside it). */
inline QLineEdit* lineEditOf(tk::Control* control)
{
    if (!control || !control->widget())
        return nullptr;
    if (auto* edit = qobject_cast<QLineEdit*>(control->widget()))
        return edit;
    return control->widget()->findChild<QLineEdit*>();
}

/** Types into a line edit as a user does: a click there, the old text deleted, the new one typed. */
inline void typeInto(QLineEdit* edit, const QString& text)
{
    if (!edit)
        return;
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

/** Clicks a cell of a flexible grid with the mouse; false when the grid has no such cell. */
inline bool clickGridCell(tk::FlexGrid* grid, int row, int col)
{
    QTableWidget* table = grid->table();
    const QModelIndex index = table->model()->index(row, col);
    if (!index.isValid())
        return false;
    table->scrollTo(index);
    const QRect rect = table->visualRect(index);
    if (!rect.isValid())
        return false;
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    return true;
}

/** The first grid row below the header whose first column shows text (any case); -1 when none. */
inline int gridRowOf(tk::FlexGrid* grid, const QString& text)
{
    for (int r = 1; r < grid->rows(); ++r) {
        if (grid->textMatrix(r, 0).compare(text, Qt::CaseInsensitive) == 0)
            return r;
    }
    return -1;
}

/** Rows of a query as "a|b|c" texts ("<null>" for an empty field), for comparing whole tables. */
inline QStringList queryRows(db::Database* database, const QString& sql)
{
    QStringList out;
    auto result = database ? database->openQuery(sql) : nullptr;
    if (!result)
        return {QStringLiteral("<query failed>")};
    const QStringList fields = result->fieldNames();
    for (bool more = result->moveFirst(); more && !result->eof(); more = result->moveNext()) {
        QStringList values;
        for (const QString& field : fields) {
            const QVariant v = result->value(field).value_or(QVariant());
            values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

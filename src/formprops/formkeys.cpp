#include "formprops/formkeys.h"

#include "formprops/designtexts.h"
#include "formprops/genedit.h"
#include "formprops/help.h"
#include "startup/globals.h"
#include "storage/recordset.h"
#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/keys.h"
#include "toolkit/platform.h"

namespace {

constexpr int KeyE = 69;
const QString WindowRow = QStringLiteral("Me");

/** The layout editor is open: a press that reaches a window meanwhile opens no second one. */
bool s_editorOpen = false;

} // namespace

bool HandleFormKey(PropertyForm& form, db::Recordset* PropertyTable, int& KeyCode, int Shift)
{
    const tk::Control* active = form.activeControl();
    QString rowName = active ? active->rowName() : QString();
    if (rowName.isEmpty())
        rowName = WindowRow;

    if (KeyCode == tk::Vk::F1) {
        if (Shift != 0)
            rowName = WindowRow;
        ShowControlHelp(form, PropertyTable, rowName);
        KeyCode = 0;
        return true;
    }
    const int modifiers = Shift & (tk::ShiftBit::Shift | tk::ShiftBit::Ctrl | tk::ShiftBit::Alt);
    if (KeyCode == KeyE && modifiers == tk::ShiftBit::Ctrl) {
        if (InEditMode(form)) {
            form.setCapture();
            return false;
        }
        BeginEditMode(form);
        KeyCode = 0;
        return true;
    }
    if (KeyCode == tk::Vk::Escape && InEditMode(form)) {
        EndEditMode(form);
        KeyCode = 0;
        return true;
    }
    return false;
}

QString StoredHelpText(db::Recordset* PropertyTable, const QString& rowName)
{
    if (!PropertyTable || !PropertyTable->isOpen() || !PropertyTable->moveFirst())
        return QString();
    if (!PropertyTable->seek(rowName) || PropertyTable->noMatch() || !PropertyTable->hasCurrent())
        return QString();
    const std::optional<QVariant> text = PropertyTable->value(HelpField);
    if (!text)
        return QString(); // the table lacks the language's help column
    if (!text->isNull())
        return text->toString(); // an empty text is meant: no help, and no other language's either
    if (HelpField == QLatin1String("HelpEnglish"))
        return QString();
    const std::optional<QVariant> english = PropertyTable->value(QStringLiteral("HelpEnglish"));
    return english && !english->isNull() ? english->toString() : QString();
}

void ShowControlHelp(PropertyForm& form, db::Recordset* PropertyTable, const QString& rowName)
{
    // A window shown before the local database is open has no table yet; its shipped help still serves.
    const QString text =
        PropertyTable ? StoredHelpText(PropertyTable, rowName) : ShippedHelpText(form.name(), rowName);
    if (!text.isEmpty())
        ShowHelpText(form, text);
}

void HandleFormMouseDown(tk::Form& form, int Button, int Shift, double X, double Y)
{
    (void)Shift;
    if (InEditMode(form)) {
        if (s_editorOpen)
            return;
        tk::doEvents();
        // The editor's overlay takes the mouse while it is open.
        tk::Form::releaseCapture();
        s_editorOpen = true;
        {
            GenEdit editor;
            editor.load();
            editor.EditInit = true;
            editor.EditForm = &form;
            editor.EditX = X;
            editor.EditY = Y;
            editor.move(form.left(), form.top(), 100, 100);
            editor.Open();
            editor.EditForm = nullptr;
            editor.unload();
        }
        s_editorOpen = false;
        tk::doEvents();
        if (InEditMode(form)) {
            form.setMousePointer(0);
            form.refresh();
            form.setCapture();
            tk::doEvents();
        } else {
            EndEditMode(form);
        }
        return;
    }
    if (Button == tk::MouseButton::Left) {
        DragX = X;
        DragY = Y;
    }
}

void DragForm(tk::Form& form, int Button, int Shift, double X, double Y)
{
    (void)Shift;
    // In edit mode the captured mouse reports every move here; a press there opened the editor
    // and began no drag.
    if (Button != tk::MouseButton::Left || InEditMode(form))
        return;
    form.setLeft(form.left() + X - DragX);
    form.setTop(form.top() + Y - DragY);
}

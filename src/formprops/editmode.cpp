/*
 * Lends the layout editor one window at a time and puts it back afterwards. BeginEditMode stores
 * the window's colour and its controls' visibility in shared variables, and EndEditMode writes
 * them back. There is one set of them for all windows, so a second window may begin only after the
 * first has ended. ToggleHiddenControls goes by AllShown.
 */
#include "formprops/editmode.h"

#include "startup/globals.h"
#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/platform.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {

constexpr quint32 EditBackColor = 0xE0E0E0; // light grey
constexpr int SavedPositions = 201;

/** The window in edit mode; it empties itself when the window goes away. */
QPointer<QWidget>& editWindow()
{
    static QPointer<QWidget> window;
    return window;
}

void setVisible(tk::Control& c, bool visible)
{
    if (!c.setProp(QStringLiteral("Visible"), visible)) {
        // A kind without visibility (a timer, a file dialog) stays as it is.
    }
}

} // namespace

bool InEditMode(const tk::Form& form)
{
    // The middle test matters once the window is destroyed: the pointer is then null and must not
    // count as equal to a form without a widget.
    return EditMode && editWindow() && editWindow() == form.widget();
}

void BeginEditMode(tk::Form& form)
{
    if (EditMode && editWindow() && editWindow() != form.widget()) {
        // The saved colour and visibility are the other window's: it gets them back first.
        if (tk::Form* other = tk::Form::ofWidget(editWindow()))
            EndEditMode(*other);
    }
    SavedBackColor = form.backColor();
    form.setBackColor(EditBackColor);
    AllShown = false;
    EditMode = true;
    editWindow() = form.widget();
    SavedVisible.fill(false, SavedPositions);
    // Visibility is stored by index, so the order of the controls must not change during edit
    // mode. Of 250 controls, 0 to 200 are recorded and 201 to 249 are not restored.
    const int recorded = std::min(form.controlCount(), SavedPositions);
    for (int i = 0; i < recorded; ++i) {
        const QVariant visible = form.control(i)->prop(QStringLiteral("Visible"));
        if (visible.isValid())
            SavedVisible[i] = visible.toBool();
    }
    form.refresh();
    form.setCapture();
}

void EndEditMode(tk::Form& form)
{
    if (editWindow() && editWindow() != form.widget())
        return;
    EditMode = false;
    // The window is already gone, so only the flag had to be cleared.
    if (!editWindow())
        return;
    editWindow() = nullptr;
    form.setBackColor(SavedBackColor);
    RestoreControlVisibility(form);
    tk::Form::releaseCapture();
    form.setMousePointer(0);
}

void ShowAllControls(tk::Form& form)
{
    for (int i = 0; i < form.controlCount(); ++i)
        setVisible(*form.control(i), true);
    form.refresh();
    AllShown = true;
}

void RestoreControlVisibility(tk::Form& form)
{
    const int recorded = std::min(form.controlCount(), int(SavedVisible.size()));
    for (int i = 0; i < recorded; ++i) {
        tk::Control* c = form.control(i);
        // Skips controls whose recorded false is only the fill value.
        if (c->prop(QStringLiteral("Visible")).isValid())
            setVisible(*c, SavedVisible[i]);
    }
    form.refresh();
    AllShown = false;
}

void ToggleHiddenControls(tk::Form& form)
{
    tk::doEvents();
    if (AllShown)
        RestoreControlVisibility(form);
    else
        ShowAllControls(form);
    if (InEditMode(form)) {
        form.setCapture();
        tk::doEvents();
    }
}

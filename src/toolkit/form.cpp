/*
 * Keeps a top-level window whose place and size are spoken of in twips, owns the controls on it
 * and runs its load, activate and unload events. Sizes asked for are outer sizes, so they pass
 * through one routine that takes off the window frame and stay pending until that frame is known.
 * Showing loads the form first, and a modal showing blocks in a nested event loop that hiding,
 * unloading or destroying the form ends. Properties can also be read and set by name, which leads
 * to the same setters. A file-level list of living forms and a pointer to the active one are
 * shared by all forms.
 */
#include "toolkit/form.h"

#include "toolkit/control.h"
#include "toolkit/controlkinds.h"
#include "toolkit/formwidget.h"
#include "toolkit/keyrouter.h"
#include "toolkit/platform.h"
#include "toolkit/propvalues.h"
#include "toolkit/timer.h"
#include "toolkit/twips.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace tk {

namespace {
// The form whose Form_Activate ran last. hide(), showModal() and the destructor clear it, so the
// next activation of that form raises the event again.
Form* s_activeForm = nullptr;
std::vector<Form*> s_forms; ///< every form alive, in creation order
// The smallest outer size of a window in twips: its title and a line of its content still show.
constexpr double kMinimumWidth = 1200;
constexpr double kMinimumHeight = 600;
} // namespace

// The widget must exist before setBackColor() runs, since that asks the widget for an update.
Form::Form(const QString& name) : m_name(name)
{
    KeyRouter::ensureInstalled();
    s_forms.push_back(this);
    m_widget = new FormWidget(this);
    m_widget->setObjectName(name);
    m_widget->setWindowTitle(name);
    m_widget->setFont(makeFont(QStringLiteral("MS Sans Serif"), 8.25));
    setBackColor(m_backColor);
}

Form::~Form()
{
    m_destroying = true;
    // dialogOwner() walks this list and reads the widget of the forms in it, so a form has to
    // leave the list before its widget is deleted.
    std::erase(s_forms, this);
    if (s_activeForm == this)
        s_activeForm = nullptr;
    // Ends the nested loop of a modal showing that is still running, as hide() does.
    if (m_modalLoop)
        m_modalLoop->quit();
    if (QWidget::mouseGrabber() == m_widget)
        m_widget->releaseMouse();
    // Controls go first, most recent first, so that frames outlive what they hold.
    while (!m_controls.empty())
        m_controls.pop_back();
    delete m_widget;
}

QWidget* Form::widget() const
{
    return m_widget;
}

QWidget* Form::dialogOwner()
{
    // While a modal window is open the other windows it blocks take no input, so a box must belong
    // to it even when it is not the active window.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // Another program's window is active: the box belongs to the window last used, else to the first
    // window shown (the main window).
    if (s_activeForm && s_activeForm->m_widget->isVisible())
        return s_activeForm->m_widget;
    for (Form* form : s_forms) {
        if (form->m_widget->isVisible())
            return form->m_widget;
    }
    return nullptr;
}

// Accepts a widget at any depth, since window() climbs to the top-level one. The result is null
// for null and for a window that is not a FormWidget.
Form* Form::ofWidget(const QWidget* w)
{
    if (!w)
        return nullptr;
    auto* fw = qobject_cast<FormWidget*>(w->window());
    return fw ? fw->form() : nullptr;
}

QVector<Form*> Form::loadedForms()
{
    QVector<Form*> forms;
    // Hidden forms are included as long as they are loaded. Prepending gives the reverse of the
    // order in which Qt lists its windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (Form* form = qobject_cast<FormWidget*>(w) ? ofWidget(w) : nullptr; form && form->isLoaded())
            forms.prepend(form);
    return forms;
}

Control* Form::control(int position) const
{
    // Positions count from 0 in the order of adoption: with three controls 0 to 2 are valid, and
    // -1 or 3 gives null.
    if (position < 0 || position >= int(m_controls.size()))
        return nullptr;
    return m_controls[size_t(position)].get();
}

// A negative index takes the first control of that name, whatever its own index is. Names are
// compared with case.
Control* Form::find(const QString& name, int index) const
{
    for (const auto& c : m_controls) {
        if (c->name() != name)
            continue;
        if (index < 0 || c->index() == index)
            return c.get();
    }
    return nullptr;
}

bool Form::isArray(const QString& name) const
{
    for (const auto& c : m_controls) {
        if (c->name() == name && c->hasIndex())
            return true;
    }
    return false;
}

// The form owns the control from here on and deletes it. The destructor removes controls from the
// end of the list, so a container has to be adopted before the controls it holds.
void Form::adopt(Control* control, Control* container)
{
    m_controls.emplace_back(control);
    if (container)
        control->setContainer(container);
}

// Adds a control to an existing array, modelled on the member with the lowest index. With members
// 2 and 5, asking for 7 copies member 2, while asking for 5 gives null. Null also results from a
// negative index, from a name without indexed members and from a kind that cannot make members.
Control* Form::loadArrayMember(const QString& arrayName, int index)
{
    if (index < 0)
        return nullptr;
    const Control* first = nullptr;
    // The loop runs to the end even after a model is found, because a later control may already
    // have the index asked for.
    for (const auto& c : m_controls) {
        if (c->name() != arrayName || !c->hasIndex())
            continue;
        if (c->index() == index)
            return nullptr; // already there
        if (!first || c->index() < first->index())
            first = c.get();
    }
    if (!first)
        return nullptr;
    const ControlKind& kind = ControlKinds::of(*first);
    // first points to the control itself and not to its place in m_controls, so it stays valid if
    // the list grows here.
    Control* made = kind.makeMember ? kind.makeMember(*this, *first, index) : nullptr;
    if (!made)
        return nullptr;
    if (first->container())
        made->setContainer(first->container());
    // A new member starts as a copy of the lowest one, hidden.
    static const char* const copied[] = {"Left",       "Top",         "Width",    "Height",   "X1",
                                         "Y1",         "X2",          "Y2",       "Caption",  "Text",
                                         "Alignment",  "BorderColor", "FontName", "FontSize", "FontBold",
                                         "FontItalic", "ToolTipText", "Tag",      "Enabled",  "Interval"};
    for (const char* p : copied) {
        // A property the model does not have comes back invalid and is passed over, so one list of
        // names serves different kinds of control.
        const QVariant v = first->prop(QLatin1String(p));
        if (v.isValid())
            made->setProp(QLatin1String(p), v);
    }
    // Colours are copied only if the model's widget carries them as a dynamic property; otherwise
    // the new member keeps the colours it was made with.
    if (first->widget() && first->widget()->property("tkBackColor").isValid())
        made->setBackColor(first->widget()->property("tkBackColor").toUInt());
    if (first->widget() && first->widget()->property("tkForeColor").isValid())
        made->setForeColor(first->widget()->property("tkForeColor").toUInt());
    if (made->widget())
        made->setVisible(false);
    return made;
}

QString Form::caption() const
{
    return m_widget->windowTitle();
}

void Form::setCaption(const QString& caption)
{
    m_widget->setWindowTitle(caption);
}

double Form::left() const
{
    return pixelsToTwips(m_widget->x());
}

double Form::top() const
{
    return pixelsToTwips(m_widget->y());
}

double Form::width() const
{
    // The outer width, frame included, matching what setWidth() takes; scaleWidth() gives the
    // client area alone.
    return pixelsToTwips(m_widget->frameGeometry().width());
}

double Form::height() const
{
    return pixelsToTwips(m_widget->frameGeometry().height());
}

void Form::setLeft(double twips)
{
    m_widget->move(twipsToPixels(twips), m_widget->y());
}

void Form::setTop(double twips)
{
    m_widget->move(m_widget->x(), twipsToPixels(twips));
}

void Form::setWidth(double twips)
{
    // Zero or more is a request that stays pending until applyOuterSize() has met it with a known
    // frame. A negative value means nothing is asked, and the present width stays.
    m_outerWidth = twips;
    applyOuterSize();
}

void Form::setHeight(double twips)
{
    m_outerHeight = twips;
    applyOuterSize();
}

// The frame's thickness on each side, in pixels, from the difference of the two rectangles: an
// outer left of 100 and a client left of 108 give 8. All four are 0 as long as the window has no
// known frame.
QMargins Form::frameMargins() const
{
    const QRect outer = m_widget->frameGeometry();
    const QRect inner = m_widget->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// Turns the outer size asked for into a client size, because Qt's resize() and size limits leave
// the frame out. A width worth 400 pixels with 8 pixels of frame on either side gives a client
// width of 384. A side with no request keeps its present client size.
void Form::applyOuterSize()
{
    const QMargins frame = frameMargins();
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    // Remembered so that frameMayHaveChanged() can tell a new frame from the one already allowed
    // for, and so that normalPlace() can frame a maximised window.
    m_frameApplied = frame;
    const int width =
        m_outerWidth >= 0 ? qMax(1, twipsToPixels(m_outerWidth) - frameWidth) : m_widget->width();
    const int height =
        m_outerHeight >= 0 ? qMax(1, twipsToPixels(m_outerHeight) - frameHeight) : m_widget->height();
    // The size is fixed only when the form has neither a control box nor a sizable border.
    if (m_controlBox || m_sizable) {
        m_widget->setMinimumSize(qMax(1, twipsToPixels(kMinimumWidth) - frameWidth),
                                 qMax(1, twipsToPixels(kMinimumHeight) - frameHeight));
        // Lifts the upper limit that an earlier setFixedSize() may have left; without this the
        // window could not grow again.
        m_widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_widget->resize(width, height);
    } else {
        // A fixed size leaves a window manager nothing to maximise. New size limits of a window on
        // show make Qt ask for its client area's place; the frame keeps the place it had.
        const QPoint place = m_widget->pos();
        m_widget->setFixedSize(width, height);
        if (m_widget->isVisible())
            m_widget->move(place);
    }
    // Until the window manager has framed the window, its frame is not known: the outer size asked for
    // is applied again once it is, so that the window's outer size is the one asked for.
    if (!frame.isNull())
        m_outerWidth = m_outerHeight = -1;
}

// Does something only while a size request is pending and the frame differs from the one last
// used. A request first applied with an empty frame is thus applied once more when the real frame
// appears, and is then dropped.
void Form::frameMayHaveChanged()
{
    if ((m_outerWidth >= 0 || m_outerHeight >= 0) && frameMargins() != m_frameApplied)
        applyOuterSize();
}

double Form::minimumWidth() const
{
    return kMinimumWidth;
}

double Form::minimumHeight() const
{
    return kMinimumHeight;
}

void Form::fitIntoScreen()
{
    // A minimised or maximised window has its place from the window manager, so only a normal one
    // is fitted.
    if (windowState() != WindowState::Normal)
        return;
    const QRect twips = Platform::current().availableScreenTwips();
    if (twips.isEmpty())
        return;
    const QRect area(twipsToPixels(twips.x()), twipsToPixels(twips.y()), twipsToPixels(twips.width()),
                     twipsToPixels(twips.height()));
    // Until the window is framed, the outer size asked for is the one it will have.
    auto outer = [](double asked, int actual) { return asked >= 0 ? twipsToPixels(asked) : actual; };
    const QRect frame = m_widget->frameGeometry();
    int width = outer(m_outerWidth, frame.width());
    int height = outer(m_outerHeight, frame.height());
    if (width > area.width()) {
        // The minimum size wins over the screen: an area narrower than the minimum leaves the
        // window wider than the area.
        width = std::max(area.width(), twipsToPixels(minimumWidth()));
        setWidth(pixelsToTwips(width));
    }
    if (height > area.height()) {
        height = std::max(area.height(), twipsToPixels(minimumHeight()));
        setHeight(pixelsToTwips(height));
    }
    // A window still larger than the area keeps its top left corner (and so its title bar) inside.
    const int x = std::max(area.left(), std::min(m_widget->x(), area.left() + area.width() - width));
    // The inner min pulls the window up, the outer max keeps it from leaving at the top. With an
    // area from 0 to 700, a window 500 high at 300 moves to 200; one 900 high would get -200 and
    // is put at 0.
    const int y = std::max(area.top(), std::min(m_widget->y(), area.top() + area.height() - height));
    if (x != m_widget->x() || y != m_widget->y())
        m_widget->move(x, y);
}

// The outer place and size the window has, or would return to, in its normal state, in twips. It
// stays usable while the window is minimised or maximised, when left() and width() describe
// something else.
QRectF Form::normalPlace() const
{
    if (windowState() == WindowState::Normal)
        return QRectF(left(), top(), width(), height());
    // The client area's normal geometry, framed as the window was when it last had its normal size.
    const QMargins frame = m_frameApplied.isNull() ? frameMargins() : m_frameApplied;
    const QRect outer = m_widget->normalGeometry().marginsAdded(frame);
    return QRectF(pixelsToTwips(outer.x()), pixelsToTwips(outer.y()), pixelsToTwips(outer.width()),
                  pixelsToTwips(outer.height()));
}

void Form::move(double left, double top, double width, double height)
{
    m_widget->move(twipsToPixels(left), twipsToPixels(top));
    // The size goes through the setters so that the frame is taken off; a negative width or height
    // keeps the present one.
    setWidth(width);
    setHeight(height);
}

double Form::scaleWidth() const
{
    return pixelsToTwips(m_widget->width());
}

double Form::scaleHeight() const
{
    return pixelsToTwips(m_widget->height());
}

quint32 Form::backColor() const
{
    return m_backColor;
}

void Form::setBackColor(quint32 bgr)
{
    m_backColor = bgr;
    m_widget->update();
}

void Form::setIcon(const QIcon& icon)
{
    m_widget->setWindowIcon(icon);
}

int Form::windowState() const
{
    const Qt::WindowStates s = m_widget->windowState();
    // Qt can report a window as minimised and maximised at once, so the minimised flag is tested
    // first. Full screen counts as maximised.
    if (s & Qt::WindowMinimized)
        return WindowState::Minimized;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return WindowState::Maximized;
    return WindowState::Normal;
}

void Form::setWindowState(int state)
{
    switch (state) {
    case WindowState::Minimized:
        m_widget->setWindowState(Qt::WindowMinimized);
        break;
    case WindowState::Maximized:
        m_widget->setWindowState(Qt::WindowMaximized);
        break;
    default:
        m_widget->setWindowState(Qt::WindowNoState);
        break;
    }
}

void Form::setControlBox(bool on)
{
    m_controlBox = on;
    const bool wasVisible = m_widget->isVisible();
    // The flags are built afresh, so a tool window type set earlier is replaced by a plain window.
    // setToolWindowOf() keeps the other flags and therefore belongs after this call.
    Qt::WindowFlags flags = Qt::Window;
    if (!on)
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    // New window flags hide the window for a moment; a modal showing goes on.
    m_reshowing = true;
    m_widget->setWindowFlags(flags);
    applyOuterSize();
    if (wasVisible)
        m_widget->show();
    m_reshowing = false;
}

void Form::setToolWindowOf(const Form* owner)
{
    const Qt::WindowFlags flags = m_widget->windowFlags();
    // Only the window type is exchanged; the hints that setControlBox() chose stay. A null owner
    // turns the form back into a plain window.
    const Qt::WindowFlags wanted = (flags & ~Qt::WindowType_Mask) | (owner ? Qt::Tool : Qt::Window);
    // Setting flags hides the window, so an unchanged type must not come this far or the window
    // would flicker.
    if (wanted != flags) {
        const bool wasVisible = m_widget->isVisible();
        m_reshowing = true;
        m_widget->setWindowFlags(wanted);
        applyOuterSize();
        if (wasVisible)
            m_widget->show();
        m_reshowing = false;
    }
    // The owner is the transient parent, not the parent widget, so that each window keeps its own
    // lifetime.
    m_widget->winId();
    // winId() just before forces the native window into being; until then windowHandle() may be
    // null. The owner gets the same treatment below.
    QWindow* window = m_widget->windowHandle();
    QWindow* ownerWindow = nullptr;
    // A form given as its own owner ends up with no transient parent, as with a null owner.
    if (owner && owner != this) {
        owner->m_widget->winId();
        ownerWindow = owner->m_widget->windowHandle();
    }
    if (window && window->transientParent() != ownerWindow)
        window->setTransientParent(ownerWindow);
}

void Form::setSizable(bool on)
{
    m_sizable = on;
    applyOuterSize();
}

void Form::setMousePointer(int pointer)
{
    // The number is kept even if it has no cursor of its own below, so that reading MousePointer
    // gives back what was set.
    m_mousePointer = pointer;
    switch (pointer) {
    case 7:
        m_widget->setCursor(Qt::SizeVerCursor);
        break;
    case 9:
        m_widget->setCursor(Qt::SizeHorCursor);
        break;
    case 11:
        m_widget->setCursor(Qt::WaitCursor);
        break;
    case 2:
        m_widget->setCursor(Qt::CrossCursor);
        break;
    case 5:
        m_widget->setCursor(Qt::SizeAllCursor);
        break;
    default:
        m_widget->unsetCursor();
        break;
    }
}

Control* Form::activeControl() const
{
    QWidget* f = QApplication::focusWidget();
    // When the focus lies in another window, the widget that would get it once this window is
    // active again stands in.
    if (!f || f->window() != m_widget)
        f = m_widget->focusWidget();
    Control* c = Control::ofWidget(f);
    return (c && c->form() == this) ? c : nullptr;
}

using PropValue::isName;

// Gives an invalid QVariant for a name it does not know. Name, ScaleWidth and ScaleHeight can be
// read here but are refused by setProp().
QVariant Form::prop(const QString& name) const
{
    if (isName(name, "Name"))
        return m_name;
    if (isName(name, "Caption"))
        return caption();
    if (isName(name, "Left"))
        return left();
    if (isName(name, "Top"))
        return top();
    if (isName(name, "Width"))
        return width();
    if (isName(name, "Height"))
        return height();
    if (isName(name, "ScaleWidth"))
        return scaleWidth();
    if (isName(name, "ScaleHeight"))
        return scaleHeight();
    if (isName(name, "BackColor"))
        return m_backColor;
    if (isName(name, "WindowState"))
        return windowState();
    if (isName(name, "Visible"))
        return visible();
    if (isName(name, "MousePointer"))
        return m_mousePointer;
    if (isName(name, "KeyPreview"))
        return m_keyPreview;
    if (isName(name, "Tag"))
        return m_tag;
    return QVariant();
}

// Returns false, with nothing changed, for an unknown name, a value that does not convert or one
// out of range.
bool Form::setProp(const QString& name, const QVariant& value)
{
    double d = 0;
    bool b = false;
    int i = 0;
    QString t;
    quint32 c = 0;
    if (isName(name, "Caption") || isName(name, "Tag")) {
        if (!PropValue::toText(value, &t))
            return false;
        isName(name, "Caption") ? setCaption(t) : setTag(t);
        return true;
    }
    if (isName(name, "Left") || isName(name, "Top") || isName(name, "Width") || isName(name, "Height")) {
        if (!PropValue::toNumber(value, &d))
            return false;
        // Left and Top are handled before the test for a negative number, since a window may lie
        // left of or above the screen's origin; a negative Width or Height is refused.
        if (isName(name, "Left"))
            setLeft(d);
        else if (isName(name, "Top"))
            setTop(d);
        else if (d < 0)
            return false;
        else if (isName(name, "Width"))
            setWidth(d);
        else
            setHeight(d);
        return true;
    }
    if (isName(name, "BackColor")) {
        if (!PropValue::toColor(value, &c))
            return false;
        setBackColor(c);
        return true;
    }
    if (isName(name, "WindowState")) {
        if (!PropValue::toInt(value, &i) || i < 0 || i > 2)
            return false;
        setWindowState(i);
        return true;
    }
    if (isName(name, "Visible")) {
        if (!PropValue::toBool(value, &b))
            return false;
        // Setting Visible to true goes through show(), so it loads the form if needed and can run
        // Form_Load.
        b ? show() : hide();
        return true;
    }
    if (isName(name, "MousePointer")) {
        if (!PropValue::toInt(value, &i) || i < 0 || i > 99)
            return false;
        setMousePointer(i);
        return true;
    }
    if (isName(name, "KeyPreview")) {
        if (!PropValue::toBool(value, &b))
            return false;
        setKeyPreview(b);
        return true;
    }
    return false;
}

void Form::syncTimers()
{
    for (const auto& c : m_controls) {
        if (auto* timer = dynamic_cast<Timer*>(c.get()))
            timer->sync();
    }
}

void Form::load()
{
    if (m_loaded)
        return;
    // Set before Form_Load so that a show() or load() called from inside that event does not start
    // it again. The event may also unload the form, hence the second look at m_loaded afterwards.
    m_loaded = true;
    Form_Load();
    // A place stored on a larger screen, or at another scale, would leave the window out of reach.
    if (m_loaded)
        fitIntoScreen();
    syncTimers();
}

void Form::activated()
{
    // Repeated activation of the same form raises no second event, and an unloaded form raises
    // none. show() calls this directly, so a later call for the same activation has no effect.
    if (s_activeForm == this || !m_loaded)
        return;
    s_activeForm = this;
    Form_Activate();
}

void Form::show(bool activate)
{
    load();
    // Form_Load may have unloaded the form, in which case it must not appear.
    if (!m_loaded)
        return;
    // A window holding the mouse would take every click meant for the one that opens over it.
    if (auto* grabber = qobject_cast<FormWidget*>(QWidget::mouseGrabber()); grabber && grabber != m_widget)
        grabber->form()->captureInterrupted();
    // Qt reads this attribute while showing the window, so it has to be set before show().
    m_widget->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    m_widget->show();
    frameMayHaveChanged();
    if (!activate)
        return;
    m_widget->activateWindow();
    activated();
}

// Returns only when the form is hidden, unloaded or destroyed; any of these quits the loop started
// here.
void Form::showModal()
{
    load();
    if (!m_loaded)
        return;
    // Qt applies a new modality only when a window is shown, so a visible one is hidden first. The
    // widget is hidden directly because hide() would also quit a modal loop of this form that is
    // already running.
    if (m_widget->isVisible())
        m_widget->hide();
    m_widget->setWindowModality(Qt::ApplicationModal);
    // Makes the show() below raise Form_Activate even if this form was the active one.
    if (s_activeForm == this)
        s_activeForm = nullptr;
    // Taken before show() changes the active window. The guarded pointer turns null if that window
    // is deleted while the loop runs.
    const QPointer<QWidget> caller = QApplication::activeWindow();
    show();
    // Form_Load or Form_Activate may have hidden or unloaded the form already. Starting the loop
    // then would wait for a hide() that has already happened.
    if (m_widget->isVisible()) {
        QEventLoop loop;
        // The previous loop pointer is kept and put back, so a nested modal showing of this form
        // does not lose the outer one.
        QEventLoop* outer = m_modalLoop;
        m_modalLoop = &loop;
        loop.exec(QEventLoop::DialogExec);
        m_modalLoop = outer;
    }
    if (!m_destroying && !m_widget->isVisible())
        m_widget->setWindowModality(Qt::NonModal);
    // Not every platform hands the activation back when a modal window closes; without it the keys
    // typed next would reach no window.
    if (caller && caller != m_widget && caller->isVisible() && !QApplication::activeWindow())
        caller->activateWindow();
}

bool Form::isModal() const
{
    return m_modalLoop != nullptr;
}

void Form::hide()
{
    m_widget->hide();
    if (s_activeForm == this)
        s_activeForm = nullptr;
    // Lets showModal() return to its caller once the event loop gets control back.
    if (m_modalLoop)
        m_modalLoop->quit();
}

bool Form::visible() const
{
    return m_widget->isVisible();
}

// Asks the form's two events for leave and then hides it. The object and its controls live on, so
// a later load() runs Form_Load again. A form that is not loaded is just hidden, without events.
bool Form::unload(int unloadMode)
{
    if (!m_loaded) {
        hide();
        return true;
    }
    // An unload() called from within one of the two events is refused, which stops them from
    // raising each other without end.
    if (m_inUnload)
        return false;
    m_inUnload = true;
    int cancel = 0;
    Form_QueryUnload(cancel, unloadMode);
    // Skipped when Form_QueryUnload has already cancelled. A value other than 0 from either event
    // keeps the form loaded and visible.
    if (cancel == 0)
        Form_Unload(cancel);
    if (cancel != 0) {
        m_inUnload = false;
        return false;
    }
    if (QWidget::mouseGrabber() == m_widget)
        m_widget->releaseMouse();
    // Cleared before the timers are synced and the window hidden, so that both steps meet an
    // unloaded form.
    m_loaded = false;
    syncTimers();
    hide();
    m_inUnload = false;
    return true;
}

void Form::refresh()
{
    // Paints at once, whereas the update() in setBackColor() waits for the event loop.
    m_widget->repaint();
}

void Form::setFocus()
{
    if (m_widget->isVisible())
        m_widget->activateWindow();
    m_widget->setFocus(Qt::OtherFocusReason);
}

void Form::setCapture()
{
    m_widget->grabMouse();
}

// show() calls this on the form that holds the mouse when another form is about to open.
void Form::captureInterrupted()
{
    releaseCapture();
}

void Form::releaseCapture()
{
    // Releases whichever widget holds the mouse, even one outside this form.
    if (QWidget* w = QWidget::mouseGrabber())
        w->releaseMouse();
}

} // namespace tk

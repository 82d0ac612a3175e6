/*
 * Ties Qt widgets to the controls a program works with, translating both properties and events
 * between them. A registry maps each control's widget to its Control; one shared event filter uses
 * it to turn mouse events into handler calls, and one focus listener uses it to raise GotFocus and
 * LostFocus. Position, size, visibility and enabled state are kept in the control and pushed to
 * the widget, so they can be read back as set and survive a change of widget or container. Access
 * by name is limited by the capability bits given at construction, and a control may have no
 * widget at all.
 */
#include "toolkit/control.h"

#include "toolkit/controlkinds.h"
#include "toolkit/form.h"
#include "toolkit/formwidget.h"
#include "toolkit/keys.h"
#include "toolkit/propvalues.h"
#include "toolkit/twips.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace tk {

namespace {

// Holds the main widget of each control, not its inner widgets; ofWidget() finds the control from
// those by walking up the parents. An entry must go before its widget is deleted, or a lookup
// could return a dead control.
QHash<const QWidget*, Control*>& registry()
{
    static QHash<const QWidget*, Control*> map;
    return map;
}

// The control that last had the keyboard focus inside a form.
Control* s_focusControl = nullptr;

/** Turns mouse events on the widgets of controls into the controls' mouse events. */
class ControlWatcher : public QObject
{
public:
    bool eventFilter(QObject* obj, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::MouseButtonDblClick:
            break;
        default:
            return false;
        }
        auto* w = qobject_cast<QWidget*>(obj);
        Control* c = Control::ofWidget(w);
        if (!c || !c->widget())
            return false;
        auto* me = static_cast<QMouseEvent*>(event);
        // While a capture takes the event, it goes no further: neither this control nor its widget
        // sees it.
        if (passToCapture(w, me))
            return true;
        // The event may come from an inner widget such as a scroll area's viewport. Its position
        // is then mapped to the control's main widget, so that handlers get twips from the
        // control's own corner.
        const QPoint p = (w == c->widget() || !c->widget()->isAncestorOf(w))
                             ? me->position().toPoint()
                             : w->mapTo(c->widget(), me->position().toPoint());
        const double x = pixelsToTwips(p.x());
        const double y = pixelsToTwips(p.y());
        const int shift = shiftFromModifiers(me->modifiers());
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (c->onMouseDown)
                c->onMouseDown(buttonFromQt(me->button()), shift, x, y);
            break;
        case QEvent::MouseButtonRelease:
            if (c->onMouseUp)
                c->onMouseUp(buttonFromQt(me->button()), shift, x, y);
            break;
        case QEvent::MouseMove:
            // A move has no button of its own in Qt, so the buttons held down are reported
            // instead.
            if (c->onMouseMove)
                c->onMouseMove(buttonFromQt(me->buttons()), shift, x, y);
            break;
        // Qt delivers the second press of a double click as this event in place of a press.
        // Raising MouseDown here gives each MouseUp its MouseDown; DblClick follows.
        case QEvent::MouseButtonDblClick:
            if (c->onMouseDown)
                c->onMouseDown(buttonFromQt(me->button()), shift, x, y);
            c->raiseDblClick();
            break;
        default:
            break;
        }
        // The widget still handles the event itself, so that buttons press and texts take the
        // cursor.
        return false;
    }
};

// Made on first use and shared by all watched widgets. It connects to qApp, so the QApplication
// must exist before the first control with a widget.
ControlWatcher* watcher()
{
    static ControlWatcher* w = nullptr;
    if (!w) {
        w = new ControlWatcher;
        // GotFocus and LostFocus follow the focus between controls of the program's windows; the
        // focus passing to a message box, a file dialog or a drop-down list and back changes nothing.
        QObject::connect(qApp, &QApplication::focusChanged, w, [](QWidget*, QWidget* now) {
            // No focus widget means that the application lost the focus; the control keeps its
            // place and gets no second GotFocus on return.
            if (!now)
                return;
            // A combo's drop-down list is a descendant of the combo, so it leads back to the same
            // control and nothing is raised. A button in a message box leads to no control and is
            // ignored below.
            Control* next = Control::ofWidget(now);
            if (!next && !now->isWindow())
                return;
            // Only a window marked with tkForm may take the focus away from a control without
            // giving it to another one.
            if (!next && now->window()->property("tkForm").isNull())
                return;
            if (next == s_focusControl)
                return;
            Control* old = s_focusControl;
            // Set before the handlers run, since a LostFocus handler may move the focus itself. If
            // focus goes from A to B and A's handler sends it on to C, the nested call makes C the
            // focus control, and the check below then skips GotFocus for B.
            s_focusControl = next;
            if (old)
                old->raiseLostFocus();
            if (next && next == s_focusControl)
                next->raiseGotFocus();
        });
    }
    return w;
}

} // namespace

Control::Control(Form* form, const QString& typeName, const QString& name, int index, QWidget* widget,
                 unsigned capabilities)
    : m_form(form), m_typeName(typeName), m_name(name), m_index(index), m_widget(widget), m_caps(capabilities)
{
    // A control without a widget skips all this and starts with the members' own defaults.
    if (m_widget) {
        if (m_widget->parentWidget() != form->widget())
            m_widget->setParent(form->widget());
        registry().insert(m_widget, this);
        watchWidget(m_widget);
        m_fontFace = QStringLiteral("MS Sans Serif");
        m_widget->setFont(makeFont(m_fontFace, 8.25));
        // The starting place and size come from the widget, so reading them before any are set
        // gives what Qt has.
        const QRect g = m_widget->geometry();
        m_left = pixelsToTwips(g.x());
        m_top = pixelsToTwips(g.y());
        m_width = pixelsToTwips(g.width());
        m_height = pixelsToTwips(g.height());
        // Setting a parent hides a widget, and one added to a form already on screen would stay
        // hidden without this call.
        m_widget->setVisible(true);
    }
}

Control::~Control()
{
    // Cleared first, because deleting a focused widget can move the focus, and the listener would
    // then call LostFocus on a control that is being destroyed. The registry entry goes before the
    // widget for the same reason.
    if (s_focusControl == this)
        s_focusControl = nullptr;
    if (m_widget) {
        registry().remove(m_widget);
        delete m_widget;
    }
}

// Returns the nearest control at or above the widget, or null. The walk goes on through a window
// that has a parent, which is how a popup finds the control it belongs to.
Control* Control::ofWidget(const QWidget* w)
{
    const auto& map = registry();
    while (w) {
        const auto it = map.constFind(w);
        if (it != map.constEnd())
            return it.value();
        if (w->isWindow() && !w->parentWidget())
            return nullptr;
        w = w->parentWidget();
    }
    return nullptr;
}

void Control::watchWidget(QWidget* w)
{
    if (!w)
        return;
    w->installEventFilter(watcher());
    // A scroll area gets its mouse events on its viewport, so a filter on the area alone would
    // miss those over its contents.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
        area->viewport()->installEventFilter(watcher());
}

// Swaps the Qt widget under a living control and carries over parent, font, tool tip, enabled
// state and palette. The new widget must not be null; the control owns it from here on.
void Control::replaceWidget(QWidget* widget)
{
    QWidget* old = m_widget;
    QWidget* parent = old ? old->parentWidget() : m_form->widget();
    widget->setParent(parent);
    if (old) {
        widget->setFont(old->font());
        widget->setToolTip(old->toolTip());
        widget->setEnabled(old->isEnabled());
        widget->setPalette(old->palette());
        widget->setAutoFillBackground(old->autoFillBackground());
        registry().remove(old);
    }
    m_widget = widget;
    // Must come before the focus is passed on: the listener then finds this same control behind
    // the new widget and raises no focus events.
    registry().insert(m_widget, this);
    watchWidget(m_widget);
    applyGeometry();
    m_widget->setVisible(m_visible);
    if (old) {
        if (s_focusControl == this && old->hasFocus())
            m_widget->setFocus();
        old->hide();
        // Deletion waits for the event loop, so the swap can be made from within one of the old
        // widget's own signals.
        old->deleteLater();
    }
}

// The name with its index, if there is one: "Text" with index 3 gives "Text(3)", with index -1
// just "Text".
QString Control::rowName() const
{
    if (m_index < 0)
        return m_name;
    return m_name + QLatin1Char('(') + QString::number(m_index) + QLatin1Char(')');
}

// Moves the control into a frame, or back onto the form when frame is null. The frame must be on
// the same form, be of a kind that holds controls and have a widget; otherwise nothing changes and
// the result is false.
bool Control::setContainer(Control* frame)
{
    if (frame == this)
        return false;
    if (frame && (frame->form() != m_form || !ControlKinds::of(*frame).holdsControls || !frame->widget()))
        return false;
    // A frame cannot go into a frame it holds.
    for (Control* up = frame; up; up = up->container()) {
        if (up == this)
            return false;
    }
    m_container = frame;
    if (m_widget) {
        // Left and Top keep their numbers but now count from the new parent's corner. setParent()
        // hides the widget, hence the call to show it again.
        m_widget->setParent(frame ? frame->widget() : m_form->widget());
        applyGeometry();
        m_widget->setVisible(m_visible);
    }
    return true;
}

double Control::left() const
{
    return m_left;
}
double Control::top() const
{
    return m_top;
}
double Control::width() const
{
    return m_width;
}
double Control::height() const
{
    return m_height;
}

void Control::setLeft(double twips)
{
    m_left = twips;
    applyGeometry();
}

void Control::setTop(double twips)
{
    m_top = twips;
    applyGeometry();
}

void Control::setWidth(double twips)
{
    m_width = twips;
    applyGeometry();
}

void Control::setHeight(double twips)
{
    m_height = twips;
    applyGeometry();
}

// Sets all four values with a single update of the widget, where the separate setters would pass
// through in-between places.
void Control::move(double left, double top, double width, double height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    applyGeometry();
}

// Twips are the master values and pixels are derived from them, so reading Left or Width returns
// what was set, free of pixel rounding. A negative size is stored as given but shown as 0.
void Control::applyGeometry()
{
    if (!m_widget)
        return;
    m_widget->setGeometry(twipsToPixels(m_left), twipsToPixels(m_top), qMax(0, twipsToPixels(m_width)),
                          qMax(0, twipsToPixels(m_height)));
}

bool Control::visible() const
{
    // Reports what the program set; the widget's own isVisible() would be false as long as its
    // form is hidden.
    return m_visible;
}

void Control::setVisible(bool visible)
{
    m_visible = visible;
    if (m_widget)
        m_widget->setVisible(visible);
}

bool Control::enabled() const
{
    return m_enabled;
}

void Control::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_widget)
        m_widget->setEnabled(enabled);
}

QString Control::toolTipText() const
{
    return m_widget ? m_widget->toolTip() : QString();
}

void Control::setToolTipText(const QString& text)
{
    if (m_widget)
        m_widget->setToolTip(text);
}

void Control::setFocus()
{
    if (!m_widget)
        return;
    if (QWidget* win = m_widget->window(); win->isVisible() && !win->isActiveWindow())
        win->activateWindow();
    // If Qt moves the focus at once, the listener has already raised the events by the next line
    // and s_focusControl is this control, so the block below does not raise them twice.
    m_widget->setFocus(Qt::OtherFocusReason);
    // Under a platform without window activation the focus is only remembered; the focus events
    // still follow the program's request.
    if (s_focusControl != this && !m_widget->hasFocus() && m_widget->window()->isVisible()) {
        Control* old = s_focusControl;
        s_focusControl = this;
        if (old)
            old->raiseLostFocus();
        raiseGotFocus();
    }
}

bool Control::hasFocus() const
{
    if (!m_widget)
        return false;
    const QWidget* f = QApplication::focusWidget();
    // The focus may sit on an inner widget, such as the text field of a combo box.
    return f && (f == m_widget || m_widget->isAncestorOf(f));
}

void Control::setFontOf(const QString& face, double pointSize, bool bold)
{
    if (!m_widget)
        return;
    // FontName reports this face as it was asked for, not the family of the font the widget ends
    // up with.
    m_fontFace = face;
    m_widget->setFont(makeFont(face, pointSize, bold));
}

void Control::raiseClick()
{
    if (onClick)
        onClick();
}

void Control::raiseChange()
{
    if (onChange)
        onChange();
}

void Control::raiseDblClick()
{
    if (onDblClick)
        onDblClick();
}

void Control::raiseGotFocus()
{
    if (onGotFocus)
        onGotFocus();
}

void Control::raiseLostFocus()
{
    if (onLostFocus)
        onLostFocus();
}

using PropValue::isName;

// Looks a property up by name; derived classes try their own names first and then call this. A
// property the control lacks the capability for gives an invalid QVariant, just as an unknown name
// does.
QVariant Control::prop(const QString& name, int sub) const
{
    Q_UNUSED(sub);
    if (isName(name, "Name"))
        return m_name;
    // A control that is not part of an array has no index, so the result is an invalid QVariant
    // rather than -1.
    if (isName(name, "Index"))
        return m_index >= 0 ? QVariant(m_index) : QVariant();
    if (isName(name, "Tag"))
        return m_tag;
    if (has(HasPlace)) {
        if (isName(name, "Left"))
            return left();
        if (isName(name, "Top"))
            return top();
    }
    if (has(HasSize)) {
        if (isName(name, "Width"))
            return width();
        if (isName(name, "Height"))
            return height();
    }
    if (has(HasVisible) && isName(name, "Visible"))
        return visible();
    if (has(HasEnabled) && isName(name, "Enabled"))
        return enabled();
    if (has(HasToolTip) && isName(name, "ToolTipText"))
        return toolTipText();
    if (has(HasFont) && m_widget) {
        const QFont f = m_widget->font();
        if (isName(name, "Font"))
            return f;
        if (isName(name, "FontName"))
            return m_fontFace;
        if (isName(name, "FontSize"))
            return f.pointSizeF();
        if (isName(name, "FontBold"))
            return f.bold();
        if (isName(name, "FontItalic"))
            return f.italic();
        if (isName(name, "FontUnderline"))
            return f.underline();
    }
    if (has(HasColors) && m_widget) {
        if (isName(name, "BackColor"))
            return m_widget->property("tkBackColor").isValid() ? m_widget->property("tkBackColor")
                                                               : QVariant(defaultBackColor());
        if (isName(name, "ForeColor"))
            return m_widget->property("tkForeColor").isValid() ? m_widget->property("tkForeColor")
                                                               : QVariant(quint32(0x80000012u));
    }
    if (isName(name, "Container"))
        return m_container ? m_container->rowName() : QVariant(m_form->name());
    return QVariant();
}

// False means that the name is unknown or cannot be set here, that the capability is missing, or
// that the value does not convert or is out of range. The conversion comes before the change, so a
// refused value alters nothing.
bool Control::setProp(const QString& name, const QVariant& value, int sub)
{
    Q_UNUSED(sub);
    double d = 0;
    bool b = false;
    QString t;
    if (isName(name, "Tag")) {
        if (!PropValue::toText(value, &t))
            return false;
        m_tag = t;
        return true;
    }
    if (has(HasPlace) && (isName(name, "Left") || isName(name, "Top"))) {
        if (!PropValue::toNumber(value, &d))
            return false;
        isName(name, "Left") ? setLeft(d) : setTop(d);
        return true;
    }
    if (has(HasSize) && (isName(name, "Width") || isName(name, "Height"))) {
        // A negative size is refused here, while Left and Top may be negative.
        if (!PropValue::toNumber(value, &d) || d < 0)
            return false;
        isName(name, "Width") ? setWidth(d) : setHeight(d);
        return true;
    }
    if (has(HasVisible) && isName(name, "Visible")) {
        if (!PropValue::toBool(value, &b))
            return false;
        setVisible(b);
        return true;
    }
    if (has(HasEnabled) && isName(name, "Enabled")) {
        if (!PropValue::toBool(value, &b))
            return false;
        setEnabled(b);
        return true;
    }
    if (has(HasToolTip) && isName(name, "ToolTipText"))
        return PropValue::applyText(this, &Control::setToolTipText, value);
    if (has(HasFont) && m_widget) {
        QFont f = m_widget->font();
        if (isName(name, "Font")) {
            // Takes either a whole QFont or just a face name; a name keeps the present size and
            // boldness.
            if (value.typeId() == QMetaType::QFont) {
                m_widget->setFont(value.value<QFont>());
                m_fontFace = value.value<QFont>().family();
                return true;
            }
            if (!PropValue::toText(value, &t) || t.trimmed().isEmpty())
                return false;
            setFontOf(t, f.pointSizeF(), f.bold());
            return true;
        }
        if (isName(name, "FontName")) {
            if (!PropValue::toText(value, &t) || t.trimmed().isEmpty())
                return false;
            setFontOf(t, f.pointSizeF(), f.bold());
            return true;
        }
        if (isName(name, "FontSize")) {
            // Sizes above 0 and up to 2048 points are accepted.
            if (!PropValue::toNumber(value, &d) || d <= 0 || d > 2048)
                return false;
            f.setPointSizeF(d);
            m_widget->setFont(f);
            return true;
        }
        if (isName(name, "FontBold") || isName(name, "FontItalic") || isName(name, "FontUnderline")) {
            if (!PropValue::toBool(value, &b))
                return false;
            if (isName(name, "FontBold"))
                f.setBold(b);
            else if (isName(name, "FontItalic"))
                f.setItalic(b);
            else
                f.setUnderline(b);
            m_widget->setFont(f);
            return true;
        }
    }
    if (has(HasColors) && m_widget && (isName(name, "BackColor") || isName(name, "ForeColor"))) {
        quint32 bgr = 0;
        if (!PropValue::toColor(value, &bgr))
            return false;
        isName(name, "BackColor") ? setBackColor(bgr) : setForeColor(bgr);
        return true;
    }
    return false;
}

quint32 Control::defaultBackColor() const
{
    return 0x8000000Fu;
}

quint32 Control::backColor() const
{
    // Goes through prop() and so includes the default; a control without colours gives 0.
    return prop(QStringLiteral("BackColor")).toUInt();
}

void Control::setBackColor(quint32 bgr)
{
    if (!m_widget)
        return;
    // The number is stored as given, so BackColor reads back the same value even where
    // colorFromBgr() turned it into a concrete colour.
    m_widget->setProperty("tkBackColor", bgr);
    QPalette pal = m_widget->palette();
    const QColor c = colorFromBgr(bgr);
    // Widgets paint their background from different palette roles: plain ones from Window, text
    // fields and lists from Base, buttons from Button. Setting all three lets one call serve each
    // of these kinds.
    pal.setColor(QPalette::Window, c);
    pal.setColor(QPalette::Base, c);
    pal.setColor(QPalette::Button, c);
    m_widget->setPalette(pal);
    // Without this a plain child widget would let its parent's background show through.
    m_widget->setAutoFillBackground(true);
}

void Control::setForeColor(quint32 bgr)
{
    if (!m_widget)
        return;
    m_widget->setProperty("tkForeColor", bgr);
    QPalette pal = m_widget->palette();
    const QColor c = colorFromBgr(bgr);
    // Three roles again, for labels, text fields and buttons in turn.
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Text, c);
    pal.setColor(QPalette::ButtonText, c);
    m_widget->setPalette(pal);
}

} // namespace tk

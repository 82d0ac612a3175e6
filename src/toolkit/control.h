#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace tk {

class Form;

/**
 * A control of a form: a name, an index when it is a member of a control array, a type name,
 * a container, a place in twips and properties readable and writable by name.
 * Kinds derive from it; each wraps one Qt widget (none for timers and file dialogs).
 */
class Control
{
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Form* form() const { return m_form; }
    QString name() const { return m_name; }
    int index() const { return m_index; } ///< -1 when not an array member
    bool hasIndex() const { return m_index >= 0; }
    QString typeName() const { return m_typeName; } ///< "TextBox", "CheckBox", ... "CommonDialog"
    /** "Name", or "Name(3)" for member 3 of an array. */
    QString rowName() const;
    QWidget* widget() const { return m_widget; }

    /** The frame holding this control; nullptr for the form itself. */
    Control* container() const { return m_container; }
    /** Moves the control into a frame (nullptr: onto the form), keeping its place inside. */
    virtual bool setContainer(Control* frame);

    // Place and size in twips, relative to the container.
    virtual double left() const;
    virtual double top() const;
    virtual double width() const;
    virtual double height() const;
    virtual void setLeft(double twips);
    virtual void setTop(double twips);
    virtual void setWidth(double twips);
    virtual void setHeight(double twips);
    void move(double left, double top, double width, double height);

    /** The control's own visibility (true even while its form is hidden). */
    virtual bool visible() const;
    virtual void setVisible(bool visible);
    virtual bool enabled() const;
    virtual void setEnabled(bool enabled);
    QString tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }
    virtual QString toolTipText() const;
    virtual void setToolTipText(const QString& text);
    virtual void setFocus();
    bool hasFocus() const;
    /** Colours in &H00BBGGRR& form; a kind's default is a system colour (&H8000000F& and the like). */
    quint32 backColor() const;
    void setBackColor(quint32 bgr);
    void setForeColor(quint32 bgr);

    /**
     * A property by name ("Left", "Caption", "ColWidth" with sub = the column, ...).
     * An invalid QVariant when this kind has no such property.
     */
    virtual QVariant prop(const QString& name, int sub = -1) const;
    /** Sets a property by name; false when this kind has no such property or refuses the value. */
    virtual bool setProp(const QString& name, const QVariant& value, int sub = -1);

    // Events, wired by the window that owns the control.
    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<void()> onChange;
    std::function<void()> onGotFocus;
    std::function<void()> onLostFocus;
    std::function<void(int& keyCode, int shift)> onKeyDown;
    std::function<void(int& keyAscii)> onKeyPress;
    std::function<void(int button, int shift, double x, double y)> onMouseDown;
    std::function<void(int button, int shift, double x, double y)> onMouseMove;
    std::function<void(int button, int shift, double x, double y)> onMouseUp;

    /** Raises the events (the toolkit calls these; tests may too). */
    void raiseClick();
    void raiseChange();
    void raiseDblClick();
    void raiseGotFocus();
    void raiseLostFocus();

    /** The control whose widget is w or holds w; nullptr for widgets of no control. */
    static Control* ofWidget(const QWidget* w);

protected:
    /** What a kind has beyond name, index and tag. */
    enum Capability : unsigned {
        HasPlace = 0x1, ///< Left and Top
        HasSize = 0x2,  ///< Width and Height
        HasToolTip = 0x4,
        HasFont = 0x8,
        HasColors = 0x10, ///< BackColor and ForeColor
        HasVisible = 0x20,
        HasEnabled = 0x40,
        Standard = HasPlace | HasSize | HasToolTip | HasFont | HasColors | HasVisible | HasEnabled,
    };

    Control(Form* form, const QString& typeName, const QString& name, int index, QWidget* widget,
            unsigned capabilities = Standard);
    /** Re-applies the twips geometry to the widget (after a DPI change or a container move). */
    virtual void applyGeometry();
    /** Replaces the control's widget (a text box turning multi-line), keeping place, container and state. */
    void replaceWidget(QWidget* widget);
    /** Hooks the toolkit's mouse and focus handling onto a widget of this control. */
    void watchWidget(QWidget* w);
    bool has(Capability c) const { return (m_caps & c) != 0; }
    virtual quint32 defaultBackColor() const;
    QString fontFace() const { return m_fontFace; }
    void setFontOf(const QString& face, double pointSize, bool bold);

    Form* m_form;
    QString m_typeName;
    QString m_name;
    int m_index;
    QWidget* m_widget;
    Control* m_container = nullptr;
    double m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    bool m_visible = true;
    bool m_enabled = true;
    unsigned m_caps;
    QString m_tag;
    QString m_fontFace;

    friend class Form;
};

} // namespace tk

#pragma once

#include <QIcon>
#include <QMargins>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QVector>

#include <memory>
#include <utility>

class QWidget;
class QEventLoop;

namespace tk {

class Control;
class FormWidget;

/** Reasons given to Form_QueryUnload. */
namespace UnloadMode {
constexpr int ControlMenu = 0, Code = 1, AppWindows = 2, TaskManager = 3, FormOwner = 5;
} // namespace UnloadMode

/** Window states. */
namespace WindowState {
constexpr int Normal = 0, Minimized = 1, Maximized = 2;
} // namespace WindowState

/**
 * A window with a fixed, ordered collection of controls. Windows of the program derive from it,
 * create their controls in their constructor (the designed state) and override the Form_ handlers.
 */
class Form
{
public:
    explicit Form(const QString& name);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    QString name() const { return m_name; }
    QWidget* widget() const; ///< the top-level Qt window

    // The collection of controls, in creation order.
    int controlCount() const { return int(m_controls.size()); }
    Control* control(int position) const;
    /** The first control of that name (and index, when given); nullptr when none. */
    Control* find(const QString& name, int index = -1) const;
    template <class T> T* findAs(const QString& name, int index = -1) const
    {
        return dynamic_cast<T*>(find(name, index));
    }
    /** Creates a control of kind T in the collection; T's constructor takes (Form*, name, index, extra...).
     */
    template <class T, class... Extra>
    T* add(const QString& name, int index = -1, Control* container = nullptr, Extra&&... extra)
    {
        auto* c = new T(this, name, index, std::forward<Extra>(extra)...);
        adopt(c, container);
        return c;
    }
    /** Creates member index of an existing control array, of the kind of its first member, hidden. */
    Control* loadArrayMember(const QString& arrayName, int index);
    bool isArray(const QString& name) const;

    // Window properties; places and sizes in twips, the outer size.
    QString caption() const;
    void setCaption(const QString& caption);
    double left() const;
    double top() const;
    double width() const;
    double height() const;
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    void setHeight(double twips);
    void move(double left, double top, double width, double height);
    /** The smallest outer size the window can be given, by the user or by a stored size. */
    double minimumWidth() const;
    double minimumHeight() const;
    /**
     * Moves the window into the screen area windows may take, and shrinks it (never below its smallest
     * size) only where it is larger than that area; a maximised or minimised window is left as it is.
     */
    void fitIntoScreen();
    /** The outer place and size in twips the window has when it is neither maximised nor minimised. */
    QRectF normalPlace() const;
    /** The client area's size in twips. */
    double scaleWidth() const;
    double scaleHeight() const;
    quint32 backColor() const;
    void setBackColor(quint32 bgr);
    void setIcon(const QIcon& icon);
    int windowState() const;
    void setWindowState(int state);
    bool keyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on) { m_keyPreview = on; }
    /**
     * Without a control box the window has a title bar only: no close, minimise or maximise button
     * and no sizing border; a window manager's request to close or minimise it is refused.
     */
    void setControlBox(bool on);
    /**
     * Makes the window a tool window of owner, which the window manager keeps above it (nullptr: an
     * ordinary window again).
     */
    void setToolWindowOf(const Form* owner);
    /** A window without a control box keeps a sizing border when sizable; one with a control box always has
     * one. */
    void setSizable(bool on);
    /** The pointer over the window. */
    void setMousePointer(int pointer); ///< 0 default, 7 up-down, 9 left-right
    int mousePointer() const { return m_mousePointer; }
    Control* activeControl() const;
    QString tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }
    /**
     * Marks a caption (a control's row name, or "Me" for the window) to be kept when the window closes:
     * one the user gave by hand, or one that carries a setting. Captions the program sets while running
     * are otherwise only shown.
     */
    void storeCaptionOnClose(const QString& rowName) { m_editedCaptions.insert(rowName); }
    bool captionStoredOnClose(const QString& rowName) const { return m_editedCaptions.contains(rowName); }
    /**
     * The window a message box or question belongs to: the modal or active window, else (while
     * another program is active) the program's window used last or its first window shown.
     */
    static QWidget* dialogOwner();
    /** The form whose window holds w; nullptr when none. */
    static Form* ofWidget(const QWidget* w);
    /** Every loaded form, the one shown last first. */
    static QVector<Form*> loadedForms();
    /** A property of the window itself by name ("Caption", "Left", ..., "BackColor"). */
    QVariant prop(const QString& name) const;
    bool setProp(const QString& name, const QVariant& value);

    // Life: load runs Form_Load once; unload runs Form_QueryUnload (may cancel), then Form_Unload.
    bool isLoaded() const { return m_loaded; }
    void load();
    /** Shows the window; without activate it leaves the active window and the focus where they are. */
    void show(bool activate = true);
    /** Shows the window modally and returns when it is hidden or unloaded. */
    void showModal();
    bool isModal() const;
    void hide();
    bool visible() const;
    /** Unloads the window; false when Form_QueryUnload or Form_Unload cancelled. */
    bool unload(int unloadMode = UnloadMode::Code);
    void refresh();
    void setFocus();

    /** Mouse capture: every mouse event goes to this window until released. */
    void setCapture();
    static void releaseCapture();

    // Event handlers the windows override.
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_GotFocus() {}
    virtual void Form_Paint() {}
    virtual void Form_Resize() {}
    virtual void Form_QueryUnload(int& cancel, int unloadMode)
    {
        (void)cancel;
        (void)unloadMode;
    }
    virtual void Form_Unload(int& cancel) { (void)cancel; }
    virtual void Form_KeyDown(int& keyCode, int shift)
    {
        (void)keyCode;
        (void)shift;
    }
    virtual void Form_KeyPress(int& keyAscii) { (void)keyAscii; }
    virtual void Form_MouseDown(int button, int shift, double x, double y)
    {
        (void)button;
        (void)shift;
        (void)x;
        (void)y;
    }
    virtual void Form_MouseMove(int button, int shift, double x, double y)
    {
        (void)button;
        (void)shift;
        (void)x;
        (void)y;
    }
    virtual void Form_MouseUp(int button, int shift, double x, double y)
    {
        (void)button;
        (void)shift;
        (void)x;
        (void)y;
    }
    /** The window manager's close was pressed on a window without a control box; it stays by default. */
    virtual void managerClosePressed() {}
    /**
     * Another window of the program opens while this one holds the mouse capture: the capture ends
     * (by default), so that the opening window gets its clicks.
     */
    virtual void captureInterrupted();

private:
    void adopt(Control* control, Control* container);
    void activated();
    void syncTimers();
    void applyOuterSize();
    void frameMayHaveChanged();
    QMargins frameMargins() const;
    friend class FormWidget;
    friend class Control;

    QString m_name;
    FormWidget* m_widget;
    std::vector<std::unique_ptr<Control>> m_controls;
    bool m_loaded = false;
    bool m_keyPreview = false;
    bool m_controlBox = true;
    bool m_sizable = false;
    int m_mousePointer = 0;
    QEventLoop* m_modalLoop = nullptr;
    bool m_inUnload = false;
    bool m_reshowing = false;
    double m_outerWidth = -1, m_outerHeight = -1; ///< asked for before the frame was known
    QMargins m_frameApplied;                      ///< the frame the outer size was last applied with
    bool m_destroying = false;
    quint32 m_backColor = 0x8000000Fu;
    QString m_tag;
    QSet<QString> m_editedCaptions;
};

} // namespace tk

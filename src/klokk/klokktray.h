#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class Session;
class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QWidget;

/** What the tray's menu does, as the main window does it. */
struct TrayActions
{
    std::function<void(int position)> chooseRecentJob; ///< klokk in on the recent job at position
    std::function<void()> klokkOut;
    std::function<void()> summary;
    std::function<QDateTime()> newestKlokkIn; ///< the open record's klokk-in time; invalid when none
};

/**
 * The main window's icon in the desktop's system tray, where the desktop has one: it shows the window's
 * icon, names the current job and the time klokked in, shows the window on a click, and offers the
 * session's recent jobs, "Klokk out", "Summary" and "Quit".
 */
class KlokkTray : public QObject
{
public:
    KlokkTray(Session& session, QWidget& window, TrayActions actions);
    ~KlokkTray() override;

    /** The menu the tray icon shows; kept up to date each time it opens. */
    QMenu* menu() const { return m_menu; }
    QSystemTrayIcon* trayIcon() const { return m_tray; }

    /** Fills the menu from the session's recent jobs and klokk state. */
    void FillMenu();
    /** Sets the icon's tool tip from the klokk state and the open record. */
    void UpdateToolTip();
    /** Shows the main window, out of the tray or the task bar, in front of the others. */
    void ShowMainWindow();
    /** Takes the icon off the tray, when the program ends. */
    void Hide();

private:
    void ShowWhenTrayAppears();

    Session& m_session;
    QWidget& m_window;
    TrayActions m_actions;
    QSystemTrayIcon* m_tray;
    QMenu* m_menu;
    QTimer* m_tipTimer;
    QTimer* m_trayWatch;
    bool m_hidden = false;
};

/**
 * The tray icon's tool tip: the job and the time klokked in (hours and minutes) while klokked in,
 * otherwise the window's klokked-out caption.
 */
QString TrayToolTip(bool klokkedIn, const QString& job, qint64 secondsIn, const QString& outCaption);

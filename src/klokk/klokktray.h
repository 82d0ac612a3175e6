#pragma once

#include <QObject>
#include <QString>

class KlokkWin;
class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

/**
 * The main window's icon in the desktop's system tray, where the desktop has one: it shows the window's
 * icon, names the current job and the time klokked in, shows the window on a click, and offers the
 * recent jobs, "Klokk out", "Summary" and "Quit" through the window's own controls.
 */
class KlokkTray : public QObject
{
public:
    explicit KlokkTray(KlokkWin& win);
    ~KlokkTray() override;

    /** The menu the tray icon shows; kept up to date each time it opens. */
    QMenu* menu() const { return m_menu; }
    QSystemTrayIcon* trayIcon() const { return m_tray; }

    /** Fills the menu from the window's recent jobs and klokk state. */
    void FillMenu();
    /** Sets the icon's tool tip from the klokk state and the open record. */
    void UpdateToolTip();
    /** Shows the main window, out of the tray or the task bar, in front of the others. */
    void ShowMainWindow();
    /** Takes the icon off the tray, when the program ends. */
    void Hide();

private:
    void ChooseRecentJob(int position);
    void ShowWhenTrayAppears();

    KlokkWin& m_win;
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

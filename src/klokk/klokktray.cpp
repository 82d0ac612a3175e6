/*
 * Keeps a system tray icon in step with the klokk session and turns clicks on it into actions of
 * the main window. The menu is rebuilt from the session each time it opens, while the tool tip
 * follows a timer and the window's title. Both read the session afresh and keep no copy of its
 * state. Choices go back through the TrayActions callbacks, so klokking in and out stays with the
 * window. Hide() is final: after it the icon is not shown again.
 */
#include "klokk/klokktray.h"

#include "core/session.h"
#include "startup/globals.h"
#include "toolkit/platform.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kTrayJobs = 12;
constexpr int kTipRefreshMs = 30 * 1000;
constexpr int kTrayWatchMs = 5 * 1000;

} // namespace

QString TrayToolTip(bool klokkedIn, const QString& job, qint64 secondsIn, const QString& outCaption)
{
    if (!klokkedIn)
        return outCaption;
    // A negative count means the klokk-in time is unknown, so the tip names the job without a
    // duration.
    if (secondsIn < 0)
        return job + QLatin1Char('\n') + QCoreApplication::translate("KlokkTray", "Klokked in");
    // Whole minutes, rounded down: 3900 seconds give 65 minutes, shown as "1 h 05 min", and 59
    // seconds give "0 min".
    const qint64 minutes = secondsIn / 60;
    const QString span = minutes < 60 ? QCoreApplication::translate("KlokkTray", "%1 min").arg(minutes)
                                      : QCoreApplication::translate("KlokkTray", "%1 h %2 min")
                                            .arg(minutes / 60)
                                            .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return job + QLatin1Char('\n') + QCoreApplication::translate("KlokkTray", "Klokked in for %1").arg(span);
}

KlokkTray::KlokkTray(Session& session, QWidget& window, TrayActions actions)
    : m_session(session), m_window(window), m_actions(std::move(actions)), m_tray(new QSystemTrayIcon(this)),
      m_menu(new QMenu()), m_tipTimer(new QTimer(this)), m_trayWatch(new QTimer(this))
{
    m_tray->setIcon(m_window.windowIcon());
    // The tray icon does not take ownership of the menu, and a QMenu cannot have this non-widget
    // object as its parent, so the destructor deletes it.
    m_tray->setContextMenu(m_menu);
    connect(&m_window, &QWidget::windowIconChanged, this,
            [this](const QIcon& icon) { m_tray->setIcon(icon); });
    connect(&m_window, &QWidget::windowTitleChanged, this, [this] { UpdateToolTip(); });
    connect(m_menu, &QMenu::aboutToShow, this, [this] { FillMenu(); });
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            ShowMainWindow();
    });
    m_tipTimer->setInterval(kTipRefreshMs);
    connect(m_tipTimer, &QTimer::timeout, this, [this] { UpdateToolTip(); });
    m_tipTimer->start();

    FillMenu();
    UpdateToolTip();
    // A desktop without a tray shows nothing; a panel started after the program still gets the icon.
    m_trayWatch->setInterval(kTrayWatchMs);
    connect(m_trayWatch, &QTimer::timeout, this, [this] { ShowWhenTrayAppears(); });
    ShowWhenTrayAppears();
    // The watch runs only if the first attempt found no tray; ShowWhenTrayAppears() stops it once
    // the icon is shown.
    if (!m_tray->isVisible() && !m_hidden)
        m_trayWatch->start();
}

KlokkTray::~KlokkTray()
{
    delete m_menu;
}

void KlokkTray::ShowWhenTrayAppears()
{
    if (m_hidden || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray->show();
    m_trayWatch->stop();
}

void KlokkTray::Hide()
{
    m_hidden = true;
    m_trayWatch->stop();
    m_tipTimer->stop();
    m_tray->hide();
}

void KlokkTray::FillMenu()
{
    // Clearing also deletes the old actions, which the menu owns, and their connections with them.
    m_menu->clear();
    // While a dialog is open the program waits for its answer; the tray cannot act past it.
    const bool free = m_session.startupDone() && !QApplication::activeModalWidget();
    const QStringList recent = m_session.recentJobEntries();
    const int jobs = std::min(int(recent.size()), kTrayJobs);
    for (int i = 0; i < jobs; ++i) {
        const QString job = recent[i];
        // An entry's text is the job's; a "&" in it is shown, not taken as a shortcut.
        QAction* action = m_menu->addAction(QString(job).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setCheckable(true);
        action->setChecked(m_session.klokkedIn() && job == m_session.klokkState().currentJob);
        action->setEnabled(free);
        // Only the position is passed on: FillMRUCombo() gives the session and the window's list
        // the same entries in the same order.
        connect(action, &QAction::triggered, this, [this, i] { m_actions.chooseRecentJob(i); });
    }
    if (jobs > 0)
        m_menu->addSeparator();
    QAction* out = m_menu->addAction(QCoreApplication::translate("KlokkTray", "Klokk out"));
    out->setEnabled(free && m_session.klokkedIn());
    connect(out, &QAction::triggered, this, [this] {
        // Asked again at the click, because the state may have changed since the menu was filled.
        // The callback toggles, so when already klokked out it would klokk in.
        if (m_session.klokkedIn())
            m_actions.klokkOut();
    });
    QAction* summary = m_menu->addAction(QCoreApplication::translate("KlokkTray", "Summary"));
    summary->setEnabled(free);
    connect(summary, &QAction::triggered, this, [this] {
        // The window comes first because the summary is modal and its callback returns only when
        // it is closed.
        ShowMainWindow();
        m_actions.summary();
    });
    m_menu->addSeparator();
    QAction* quit = m_menu->addAction(QCoreApplication::translate("KlokkTray", "Quit"));
    quit->setEnabled(free);
    connect(quit, &QAction::triggered, this, [this] { m_window.close(); });
}

void KlokkTray::UpdateToolTip()
{
    qint64 seconds = -1;
    if (m_session.klokkedIn()) {
        const QDateTime in = m_actions.newestKlokkIn();
        // A klokk-in time later than now, as after the clock is set back, counts as 0; left
        // negative, it would read as unknown.
        if (in.isValid())
            seconds = std::max<qint64>(0, in.secsTo(tk::Platform::current().now()));
    }
    m_tray->setToolTip(TrayToolTip(m_session.klokkedIn(), m_session.klokkState().currentJob, seconds,
                                   m_window.windowTitle()));
}

void KlokkTray::ShowMainWindow()
{
    QWidget* window = &m_window;
    // Clears only the minimized bit, so a maximized window comes back maximized.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    // An open dialog stays in front of the window it belongs to.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

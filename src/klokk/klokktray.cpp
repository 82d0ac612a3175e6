#include "klokk/klokktray.h"

#include "core/session.h"
#include "klokk/klokkrecords.h"
#include "klokk/klokkwin.h"
#include "startup/globals.h"
#include "toolkit/combobox.h"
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
    if (secondsIn < 0)
        return job + QLatin1Char('\n') + QCoreApplication::translate("KlokkTray", "Klokked in");
    const qint64 minutes = secondsIn / 60;
    const QString span = minutes < 60 ? QCoreApplication::translate("KlokkTray", "%1 min").arg(minutes)
                                      : QCoreApplication::translate("KlokkTray", "%1 h %2 min")
                                            .arg(minutes / 60)
                                            .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return job + QLatin1Char('\n') + QCoreApplication::translate("KlokkTray", "Klokked in for %1").arg(span);
}

KlokkTray::KlokkTray(KlokkWin& win)
    : m_win(win), m_tray(new QSystemTrayIcon(this)), m_menu(new QMenu()), m_tipTimer(new QTimer(this)),
      m_trayWatch(new QTimer(this))
{
    QWidget* window = m_win.widget();
    m_tray->setIcon(window->windowIcon());
    m_tray->setContextMenu(m_menu);
    connect(window, &QWidget::windowIconChanged, this, [this](const QIcon& icon) { m_tray->setIcon(icon); });
    connect(window, &QWidget::windowTitleChanged, this, [this] { UpdateToolTip(); });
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
    m_menu->clear();
    // While a dialog is open the program waits for its answer; the tray cannot act past it.
    const bool free = StartupDone && !QApplication::activeModalWidget();
    const int jobs = std::min(m_win.MRUCombo->listCount(), kTrayJobs);
    for (int i = 0; i < jobs; ++i) {
        const QString job = m_win.MRUCombo->list(i);
        // An entry's text is the job's; a "&" in it is shown, not taken as a shortcut.
        QAction* action = m_menu->addAction(QString(job).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setCheckable(true);
        action->setChecked(m_win.session().klokkedIn() && job == m_win.session().klokkState().currentJob);
        action->setEnabled(free);
        connect(action, &QAction::triggered, this, [this, i] { ChooseRecentJob(i); });
    }
    if (jobs > 0)
        m_menu->addSeparator();
    QAction* out = m_menu->addAction(QCoreApplication::translate("KlokkTray", "Klokk out"));
    out->setEnabled(free && m_win.session().klokkedIn());
    connect(out, &QAction::triggered, this, [this] {
        if (m_win.session().klokkedIn())
            m_win.InOutButton_Click();
    });
    QAction* summary = m_menu->addAction(QCoreApplication::translate("KlokkTray", "Summary"));
    summary->setEnabled(free);
    connect(summary, &QAction::triggered, this, [this] {
        ShowMainWindow();
        m_win.SummaryButton_Click();
    });
    m_menu->addSeparator();
    QAction* quit = m_menu->addAction(QCoreApplication::translate("KlokkTray", "Quit"));
    quit->setEnabled(free);
    connect(quit, &QAction::triggered, this, [this] { m_win.widget()->close(); });
}

void KlokkTray::ChooseRecentJob(int position)
{
    if (position >= m_win.MRUCombo->listCount())
        return;
    const QString job = m_win.MRUCombo->list(position);
    // Choosing an entry in the recent-jobs list klokks in on it, except on the current job, which
    // the In button klokks in on again.
    m_win.MRUCombo->setListIndex(position);
    if (!m_win.session().klokkedIn() && job == m_win.session().klokkState().currentJob &&
        m_win.MRUCombo->text() == job)
        m_win.InOutButton_Click();
}

void KlokkTray::UpdateToolTip()
{
    qint64 seconds = -1;
    if (m_win.session().klokkedIn()) {
        const QDateTime in = m_win.Records().newestKlokkInTime();
        if (in.isValid())
            seconds = std::max<qint64>(0, in.secsTo(tk::Platform::current().now()));
    }
    m_tray->setToolTip(TrayToolTip(m_win.session().klokkedIn(), m_win.session().klokkState().currentJob,
                                   seconds, m_win.caption()));
}

void KlokkTray::ShowMainWindow()
{
    QWidget* window = m_win.widget();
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

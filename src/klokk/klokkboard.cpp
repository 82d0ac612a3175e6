// The main window's presence and message board: the grid of users, the state writes, the poll and
// the blinking icon. The reading and writing of the shared tables is PresenceBoard's; this only shows it.
#include "klokk/klokkwin.h"

#include "company/message.h"
#include "company/status.h"
#include "core/joblists.h"
#include "core/session.h"
#include "klokk/idlewatch.h"
#include "klokk/klokkrecords.h"
#include "startup/globals.h"
#include "startup/module1.h"
#include "storage/database.h"
#include "storage/recordset.h"
#include "toolkit/combobox.h"
#include "toolkit/flexgrid.h"
#include "toolkit/platform.h"
#include "toolkit/printer.h"
#include "toolkit/simplecombo.h"
#include "toolkit/textbox.h"
#include "toolkit/timer.h"

#include <QLocale>
#include <QWidget>

#include <utility>

namespace {

constexpr quint32 kMessageColor = 0x0000FFFF;
// The header of a board that is not current: orange, a colour no state or message has.
constexpr quint32 kNotCurrentColor = 0x0000A5FF;

/** Puts the grid's current cell (Row, Col) back as it was when the guard goes out of scope. */
class KeepCurrentCell
{
public:
    explicit KeepCurrentCell(tk::FlexGrid& grid) : m_grid(grid), m_row(grid.row()), m_col(grid.col()) {}
    ~KeepCurrentCell()
    {
        m_grid.setRow(m_row);
        m_grid.setCol(m_col);
    }
    KeepCurrentCell(const KeepCurrentCell&) = delete;
    KeepCurrentCell& operator=(const KeepCurrentCell&) = delete;

private:
    tk::FlexGrid& m_grid;
    const int m_row;
    const int m_col;
};

QStringList UpperCased(const QStringList& names)
{
    QStringList upper;
    upper.reserve(names.size());
    for (const QString& name : names)
        upper << name.toUpper();
    return upper;
}

} // namespace

void KlokkWin::WireBoard()
{
    UserGrid->onClick = [this] { UserGrid_Click(); };
    RefreshTimer->onTimer = [this] { RefreshTimer_Timer(); };
    BlinkTimer->onTimer = [this] { BlinkTimer_Timer(); };
}

void KlokkWin::GrowBoardArrays(int size)
{
    while (m_msgShown.size() < size)
        m_msgShown.append(false);
}

void KlokkWin::Enterprise_Init()
{
    // The company database may just have been opened anew.
    m_companyJobs->invalidate();
    if (!EnterpriseOn && !CompanyLocal)
        return;
    FillJobCombo();
    // A company file that cannot be written has no board: nobody could see this user on it.
    if (!CompanyDb || CompanyDb->isReadOnly())
        return;
    const std::optional<QStringList> users = PresenceBoard::readUsers(*CompanyDb);
    if (!users)
        return; // the grid and the recipient list keep what they showed
    m_board.setMe(UserName);
    ForgetShownMessages();
    if (MessageWindow)
        MessageWindow->FillRecipients(*users);

    int i = 0;
    QStringList shown;
    for (const QString& user : *users) {
        ++i;
        if (i >= UserGrid->rows())
            UserGrid->setRows(i + 1);
        GrowBoardArrays(std::max(UserGrid->rows(), i + 1) + 1);
        shown << user.toUpper();
        UserGrid->setTextMatrix(i, 0, WithoutBidiControls(user));
        SetRowUser(i, user);
    }
    session().setBoardUsers(shown);
    UserGrid->fitColWidthToText(0);
    // The messages forgotten above are shown again at once, so the board is current before its next click.
    if (session().startupDone())
        Refresh_Enterprise();
}

void KlokkWin::SetRowUser(int row, const QString& user)
{
    while (m_rowUsers.size() <= row)
        m_rowUsers.append(QString());
    m_rowUsers[row] = user;
}

void KlokkWin::ForgetShownMessages()
{
    // They are still in the inbox, so a poll shows them again; until then no cell may look like one,
    // or a click on it would act as on a status text.
    m_board.forgetShown();
    const KeepCurrentCell keep(*UserGrid);
    for (int r = 1; r < UserGrid->rows() && r < m_msgShown.size(); ++r) {
        if (!std::exchange(m_msgShown[r], false))
            continue;
        UserGrid->setRow(r);
        UserGrid->setCol(1);
        UserGrid->setText(QString());
        UserGrid->setCellToolTip(QString());
        UserGrid->setCellBackColor(0);
    }
}

void KlokkWin::Set_In()
{
    WritePresence(Presence::In);
}

void KlokkWin::Set_Out()
{
    WritePresence(Presence::Out);
}

void KlokkWin::Set_OFF()
{
    WritePresence(Presence::Off);
}

void KlokkWin::WritePresence(Presence presence)
{
    if (!EnterpriseOn || !CompanyDb)
        return;
    m_board.setMe(UserName);
    if (m_board.setPresence(*CompanyDb, presence, &m_presenceError))
        m_unwrittenPresence.reset();
    else
        m_unwrittenPresence = presence; // the poll writes it once the file lets it
}

void KlokkWin::TellUnwrittenOff()
{
    if (m_unwrittenPresence != Presence::Off)
        return;
    QString text =
        tr("The company database could not be written, so your colleagues' boards do not show that "
           "you closed the program; they will once you start it again.");
    if (!m_presenceError.isEmpty())
        text += QStringLiteral("\n\n") + m_presenceError;
    tk::Platform::current().messageBox(text, tk::MessageIcon::Warning);
}

void KlokkWin::WriteComment(const QString& user, const QString& text)
{
    if (!CompanyDb)
        return;
    QString error;
    if (m_board.setComment(*CompanyDb, user, text, &error) || error.isEmpty()) {
        // Written, or the user has no Users row: there is nothing to write it into.
        m_unwrittenComment.reset();
        return;
    }
    if (EnterpriseOn)
        m_unwrittenComment = UnwrittenComment{user, text};
}

void KlokkWin::Refresh_Enterprise()
{
    if (!EnterpriseOn)
        return;
    RefreshTimer->setEnabled(false);
    RefreshTimer_Timer();
    RefreshTimer->setEnabled(true);
}

void KlokkWin::RefreshTimer_Timer()
{
    if (!EnterpriseOn || !session().startupDone() || !CompanyDb)
        return;
    m_board.setMe(UserName);
    if (m_unwrittenPresence)
        WritePresence(*m_unwrittenPresence);
    if (m_unwrittenComment)
        WriteComment(m_unwrittenComment->user, m_unwrittenComment->text);

    BoardPoll poll = m_board.poll(*CompanyDb, LocalDb.get());
    if (!poll.read) {
        // The shared file cannot be read now; the next poll tries again, and the board says meanwhile
        // that what it shows may be old.
        ShowBoardCurrent(false);
        return;
    }
    ShowBoardCurrent(true);
    // On a server the others' writes are told at once (asked again after each poll, in case the company
    // database was opened anew); the timer stays for a notice that is lost.
    if (!PresenceBoard::listen(*CompanyDb, widget(), [this] { Refresh_Enterprise(); })) {
        // A shared file, or a server that does not tell: the timer alone keeps the board current.
    }
    FollowCompanyJobs(poll.jobCount);
    FollowUsers(poll.users);
    ShowOwnKlokk(poll);
    ShowBoard(poll);
    if (poll.delivered > 0 && MessageWindow)
        MessageWindow->RefreshQueue();
}

void KlokkWin::ShowOwnKlokk(BoardPoll& poll)
{
    if (CompanyDb->isReadOnly())
        return;
    for (BoardUser& user : poll.users) {
        if (user.user.compare(UserName, Qt::CaseInsensitive) != 0)
            continue;
        QDateTime inSince = Records().newestKlokkInTime();
        if (!inSince.isValid())
            inSince = session().klokkState().lastKlokkInTime;
        const QDateTime away = AwayWatch ? AwayWatch->AwayStart() : QDateTime();
        const QString wanted =
            KlokkBoardText(session().klokkedIn(), inSince, session().klokkState().currentJobID, away);
        user.comment =
            m_board.showKlokk(*CompanyDb, user.comment, session().settings().showKlokkOnBoard, wanted);
        return;
    }
}

void KlokkWin::ShowBoardCurrent(bool current)
{
    if (current == !m_boardStaleSince.isValid())
        return;
    m_boardStaleSince = current ? QDateTime() : tk::Platform::current().now();
    const QString tip =
        current ? QString()
                : tr("Not current: the company database could not be read since %1. The board shows what it "
                     "read last, and what you do is written once it can be read.")
                      .arg(QLocale().toString(m_boardStaleSince.time(), QLocale::ShortFormat));
    const KeepCurrentCell keep(*UserGrid);
    UserGrid->setRow(0);
    for (int c = 0; c < UserGrid->cols(); ++c) {
        UserGrid->setCol(c);
        UserGrid->setCellBackColor(current ? 0 : kNotCurrentColor);
        UserGrid->setCellToolTip(tip);
    }
}

bool KlokkWin::BoardIsCurrent() const
{
    return !m_boardStaleSince.isValid();
}

void KlokkWin::FollowCompanyJobs(int jobCount)
{
    if (jobCount == KnownJobCount || !CompanyJobs)
        return;
    // Jobs that others added can then be found and are not added twice.
    if (!CompanyJobs->requery()) {
        // Skipped: the list keeps what it has and the next poll tries again.
    }
    m_companyJobs->invalidate();
    FillJobCombo();
}

void KlokkWin::FollowUsers(const QVector<BoardUser>& users)
{
    QStringList names;
    names.reserve(users.size());
    for (const BoardUser& user : users)
        names << user.user;
    const QStringList upper = UpperCased(names);
    if (upper == session().boardUsers())
        return;
    // A colleague who joined while the program runs can be written to at once.
    GrowBoardArrays(int(upper.size()) + 2);
    session().setBoardUsers(upper);
    if (MessageWindow)
        MessageWindow->FillRecipients(names);
}

void KlokkWin::ShowBoard(const BoardPoll& poll)
{
    NewMessage = false;
    bool namesChanged = false;
    const KeepCurrentCell keep(*UserGrid);
    int i = 0;
    for (const BoardUser& user : poll.users) {
        ++i;
        if (i >= UserGrid->rows())
            UserGrid->setRows(i + 1);
        GrowBoardArrays(UserGrid->rows() + 1);
        m_msgShown[i] = user.messageShown;
        if (m_msgShown[i])
            NewMessage = true;
        UserGrid->setRow(i);
        UserGrid->setCol(0);
        const QString shownName = WithoutBidiControls(user.user);
        namesChanged = namesChanged || UserGrid->text() != shownName;
        UserGrid->setText(shownName);
        SetRowUser(i, user.user);
        UserGrid->setCellBackColor(PresenceColor(user.presence));
        UserGrid->setCol(1);
        const QString text = WithoutBidiControls(user.messageShown ? user.message : user.comment);
        UserGrid->setText(text);
        // A message line is longer than the column is wide: the tip shows all of it.
        UserGrid->setCellToolTip(text);
        UserGrid->setCellBackColor(user.messageShown ? kMessageColor : 0);
    }
    if (namesChanged)
        UserGrid->fitColWidthToText(0);
    // Switched on only when off: enabling restarts the interval, and a poll faster than it would
    // hold every blink back.
    if (NewMessage && !BlinkTimer->enabled())
        BlinkTimer->setEnabled(true);
}

void KlokkWin::BlinkTimer_Timer()
{
    if (!NewMessage) {
        ShowKlokkIcon();
        BlinkTimer->setEnabled(false);
        return;
    }
    if (IconName != QLatin1String("Alert")) {
        setIcon(KlokkIcon(QStringLiteral("Alert")));
        IconName = QStringLiteral("Alert");
    } else {
        ShowKlokkIcon();
    }
}

void KlokkWin::UserGrid_Click()
{
    if (!EnterpriseOn && !CompanyLocal)
        return;
    const int c = UserGrid->col();
    const int r = UserGrid->row();
    if (r < UserGrid->fixedRows()) {
        // The header names no user, whatever language it is shown in: it writes to everyone.
        ComposeMessage(Message::tr("All"));
        ShowKlokkIcon();
        Refresh_Enterprise();
        return;
    }
    // The row's initials as stored: the cell shows them cleaned of direction controls.
    const QString n = r < m_rowUsers.size() ? m_rowUsers[r] : UserGrid->textMatrix(r, 0);
    const bool own = n.compare(UserName, Qt::CaseInsensitive) == 0;
    const bool shown = r >= 0 && r < m_msgShown.size() && m_msgShown[r];

    if (own && !shown && c == 1) {
        SetUserStatus(UserName);
        return;
    }
    bool compose = c != 1;
    if (c == 1) {
        if (shown) {
            m_msgShown[r] = false;
            if (CompanyDb)
                m_board.acknowledge(*CompanyDb, n);
        } else if (session().settings().canSetOthersStatus && EnterpriseOn) {
            SetUserStatus(n);
        } else {
            compose = true;
        }
    }
    if (compose)
        ComposeMessage(own ? Message::tr("All") : n);
    ShowKlokkIcon();
    Refresh_Enterprise();
}

void KlokkWin::ComposeMessage(const QString& to)
{
    if (!MessageWindow)
        return;
    MessageWindow->MessageTo->setText(to);
    MessageWindow->MessageText->setText(QString());
    RefreshTimer->setEnabled(false);
    MessageWindow->showModal();
}

void KlokkWin::SetUserStatus(const QString& user)
{
    bool changed = false;
    QString text;
    {
        Status window(session());
        window.load();
        window.setCaption(tr("%1 Status").arg(user));
        window.showModal();
        changed = window.StatusChanged;
        if (changed)
            text = window.StatusCombo->text();
        // Unloaded whichever button closed it, so that the next use reads the saved texts afresh.
        window.unload();
    }
    if (!changed)
        return;
    RefreshTimer->setEnabled(false);
    WriteComment(user, text);
    Refresh_Enterprise();
}

/*
 * Asks what to do with a stretch of idle time and keeps the answer for the caller to read once the
 * window has closed. The texts come from the two moments given to the constructor, so they do not
 * move on while the question is open. Form_Load() lays the stored properties over the built
 * controls, then writes the live texts, and each button sets the answer before it unloads the
 * window.
 */
#include "klokk/awayquery.h"

#include "core/session.h"
#include "formprops/formproperties.h"
#include "startup/module1.h"
#include "toolkit/commandbutton.h"
#include "toolkit/label.h"
#include "toolkit/printer.h"

QString MomentText(const QDateTime& moment, const QDateTime& now)
{
    const QString clock = moment.toString(QStringLiteral("HH:mm"));
    // Calendar days, not spans of 24 hours: 23:59 seen at 00:01 is already "yesterday". A moment
    // on a later date than now gives a negative count and falls through to the full date.
    const qint64 days = moment.date().daysTo(now.date());
    if (days == 0)
        return clock;
    if (days == 1)
        return AwayQuery::tr("%1 yesterday").arg(clock);
    return moment.toString(QStringLiteral("yyyy.MM.dd HH:mm"));
}

QString AwayText(const QDateTime& awayStart, const QDateTime& now)
{
    const QString since = MomentText(awayStart, now);
    // Real minutes: an hour the clocks skip or repeat is not time away.
    const qint64 minutes = std::max<qint64>(0, awayStart.secsTo(now) / 60);
    // Whole minutes, rounded down: 3599 seconds show as 59 min, 7500 seconds are 125 minutes and
    // show as "2 h 5 min".
    const QString length = minutes < 60 ? AwayQuery::tr("%1 min").arg(minutes)
                                        : AwayQuery::tr("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
    return AwayQuery::tr("Away since %1, %2").arg(since, length);
}

AwayQuery::AwayQuery(Session& session, const QDateTime& awayStart, const QDateTime& now, const QString& job)
    : PropertyForm(session, QStringLiteral("AwayQuery")), m_awayStart(awayStart), m_now(now), m_job(job)
{
    setCaption(QStringLiteral("You were away"));
    setControlBox(false);
    setKeyPreview(true);
    move(1830, 1635, 5745, 2415);

    AwayLabel = add<tk::Label>(QStringLiteral("AwayLabel"));
    AwayLabel->move(120, 120, 5400, 300);
    AwayLabel->setFont(QStringLiteral("MS Sans Serif"), 9.75, true);
    AwayLabel->setSingleLine(true);

    KeepButton = add<tk::CommandButton>(QStringLiteral("KeepButton"));
    KeepButton->move(120, 540, 5400, 375);
    KeepButton->setCaption(QStringLiteral("&Keep the time: I was working"));
    KeepButton->setDefault(true);

    DropButton = add<tk::CommandButton>(QStringLiteral("DropButton"));
    DropButton->move(120, 1020, 5400, 375);
    DropButton->setCaption(QStringLiteral("&Drop the time away and go on"));

    OutButton = add<tk::CommandButton>(QStringLiteral("OutButton"));
    OutButton->move(120, 1500, 5400, 375);
    OutButton->setCaption(QStringLiteral("Klokk &out when I left"));

    JobLabel = add<tk::Label>(QStringLiteral("JobLabel"));
    JobLabel->move(120, 1980, 5400, 300);
    JobLabel->setSingleLine(true);

    KeepButton->onClick = [this] { KeepButton_Click(); };
    DropButton->onClick = [this] { DropButton_Click(); };
    OutButton->onClick = [this] { OutButton_Click(); };
}

AwayQuery::~AwayQuery() = default;

void AwayQuery::Form_Load()
{
    // Comes before the captions below, so that a stored caption cannot replace the time away or
    // the job.
    LoadFormProperties(*this, PropertyTable, session().tipsShown());
    AwayLabel->setCaption(AwayText(m_awayStart, m_now));
    JobLabel->setCaption(m_job);
    setIcon(tk::loadIcon(AppFile(QStringLiteral("Alert.ico"))));
    // Set anew at each load, so that an earlier choice does not outlast a reload.
    answer = Answer::Keep;
}

void AwayQuery::Form_QueryUnload(int& cancel, int unloadMode)
{
    (void)cancel;
    (void)unloadMode;
    SaveFormProperties(*this, PropertyTable, session().tipsShown());
}

void AwayQuery::KeepButton_Click()
{
    answer = Answer::Keep;
    unload();
}

void AwayQuery::DropButton_Click()
{
    answer = Answer::DropAndGoOn;
    unload();
}

void AwayQuery::OutButton_Click()
{
    answer = Answer::KlokkOutAtStart;
    unload();
}

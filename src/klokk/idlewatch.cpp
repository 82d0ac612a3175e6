#include "klokk/idlewatch.h"

#include "company/idlesetting.h"
#include "core/lastactivity.h"
#include "core/session.h"
#include "klokk/awayquery.h"
#include "klokk/klokkrecords.h"
#include "klokk/klokkwin.h"
#include "startup/globals.h"
#include "storage/database.h"
#include "toolkit/platform.h"
#include "toolkit/textbox.h"

#include <QTimer>

namespace {

constexpr int kPollMs = 1000;

} // namespace

IdleWatch::IdleWatch(std::function<bool()> watchingNow, std::function<qint64()> limitMs,
                     std::function<void(const QDateTime&)> ask)
    : watching(std::move(watchingNow)), limit(std::move(limitMs)), m_ask(std::move(ask)),
      m_timer(new QTimer(this))
{
    m_timer->setInterval(kPollMs);
    connect(m_timer, &QTimer::timeout, this, [this] { Poll(); });
    m_timer->start();
}

IdleWatch::~IdleWatch() = default;

void IdleWatch::Stop()
{
    m_timer->stop();
    m_awayStart = QDateTime();
}

void IdleWatch::Poll()
{
    // While the question is open the user is plainly back; its answer settles this time away.
    if (m_asking)
        return;
    const qint64 limitMs = limit ? limit() : 0;
    const bool watchingNow = watching && watching();
    const std::optional<qint64> idle =
        watchingNow ? tk::Platform::current().idleMilliseconds() : std::nullopt;
    // The last input is kept whether or not the away question is on: it mends a forgotten klokk-out.
    if (idle && onInput)
        onInput(tk::Platform::current().now().addMSecs(-*idle));
    if (!idle || limitMs <= 0) {
        m_awayStart = QDateTime();
        return;
    }
    if (*idle >= limitMs) {
        const QDateTime start = tk::Platform::current().now().addMSecs(-*idle);
        if (!m_awayStart.isValid() || start < m_awayStart)
            m_awayStart = start;
        return;
    }
    if (!m_awayStart.isValid())
        return;
    const QDateTime start = m_awayStart;
    m_awayStart = QDateTime();
    m_asking = true;
    if (m_ask)
        m_ask(start);
    m_asking = false;
}

std::unique_ptr<IdleWatch> MakeAwayWatch(KlokkWin& win)
{
    auto watch = std::make_unique<IdleWatch>(
        [&win] { return StartupDone && win.session().klokkedIn(); },
        [&win] { return qint64(win.session().settings().idleMinutesValue()) * 60 * 1000; },
        [&win](const QDateTime& awayStart) {
            // Idle time from before this klokk-in is not this record's to lose.
            QDateTime start = awayStart;
            const QDateTime in = win.Records().newestKlokkInTime();
            if (in.isValid() && start < in)
                start = in;
            start = ToTheSecond(start);
            win.Records().showNewest();
            const QString job = win.session().klokkState().currentJob;
            AwayQuery question(win.session(), start, tk::Platform::current().now(), job);
            question.load();
            question.showModal();
            switch (question.answer) {
            case AwayQuery::Answer::Keep:
                break;
            case AwayQuery::Answer::KlokkOutAtStart:
                win.KlokkOutAt(start);
                break;
            case AwayQuery::Answer::DropAndGoOn:
                // Only a record closed at the start of the time away is followed by the new one.
                if (win.KlokkOutAt(start))
                    win.KlokkIn(job, false);
                break;
            }
            win.Refresh_Enterprise();
        });
    watch->onInput = [&win, activity = std::make_shared<LastActivity>()](const QDateTime& input) {
        if (LocalDb && !activity->note(*LocalDb, win.Records().newestKlokkInTime(), input)) {
            // Not kept this time: the next minute's input tries again, and the start falls back on now.
        }
    };
    return watch;
}

#include "klokk/idlewatch.h"

#include "toolkit/platform.h"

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

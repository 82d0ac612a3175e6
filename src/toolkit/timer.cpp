/*
 * Calls onTimer from a QTimer that runs only while the control is enabled, its interval is above
 * zero and its form is loaded. sync() weighs these three and has to be called when one of them
 * changes. setEnabled and setInterval stop the timer first, so sync() starts a full interval.
 */
#include "toolkit/timer.h"

#include "toolkit/form.h"
#include "toolkit/propvalues.h"

#include <QTimer>

#include <limits>

namespace tk {

using PropValue::isName;

Timer::Timer(Form* form, const QString& name, int index)
    : Control(form, QStringLiteral("Timer"), name, index, nullptr, HasPlace | HasEnabled), m_timer(new QTimer)
{
    m_timer->setTimerType(Qt::CoarseTimer);
    // onTimer is looked at on each tick, so it may be set or emptied while the timer runs.
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] {
        if (onTimer)
            onTimer();
    });
}

Timer::~Timer()
{
    // The QTimer has no parent that would free it.
    delete m_timer;
}

bool Timer::enabled() const
{
    return m_enabled;
}

void Timer::setEnabled(bool on)
{
    m_enabled = on;
    // Enabling again starts the interval anew.
    m_timer->stop();
    sync();
}

int Timer::interval() const
{
    return m_interval;
}

bool Timer::setInterval(int milliseconds)
{
    if (milliseconds < 0)
        return false;
    m_interval = milliseconds;
    m_timer->stop();
    sync();
    return true;
}

void Timer::sync()
{
    const bool run = m_enabled && m_interval > 0 && m_form->isLoaded();
    if (!run) {
        m_timer->stop();
        return;
    }
    // A timer already running at this interval is left alone, since start() would begin the wait
    // again.
    if (!m_timer->isActive() || m_timer->interval() != m_interval)
        m_timer->start(m_interval);
}

bool Timer::isRunning() const
{
    return m_timer->isActive();
}

QVariant Timer::prop(const QString& name, int sub) const
{
    if (isName(name, "Interval"))
        return m_interval;
    return Control::prop(name, sub);
}

bool Timer::setProp(const QString& name, const QVariant& value, int sub)
{
    if (isName(name, "Interval")) {
        double d = 0;
        // The range is checked before the cast, which drops any fraction: 99.9 becomes 99.
        if (!PropValue::toNumber(value, &d) || d < 0 || d > double(std::numeric_limits<int>::max()))
            return false;
        return setInterval(int(d));
    }
    return Control::setProp(name, value, sub);
}

} // namespace tk

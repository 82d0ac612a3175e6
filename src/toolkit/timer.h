#pragma once

#include "toolkit/control.h"

#include <functional>

class QTimer;
namespace tk {

/** "Timer": raises onTimer every Interval milliseconds on the window thread while enabled. */
class Timer : public Control
{
public:
    Timer(Form* form, const QString& name, int index = -1);
    ~Timer() override;
    bool enabled() const override;
    void setEnabled(bool on) override;
    int interval() const;
    /** Sets the interval; 0 stops the timer, a negative one is refused (false) and changes nothing. */
    bool setInterval(int milliseconds);
    /** Starts or stops the timer as Enabled, Interval and the form's being loaded say. */
    void sync();
    bool isRunning() const;
    std::function<void()> onTimer;
    QVariant prop(const QString& name, int sub = -1) const override;
    bool setProp(const QString& name, const QVariant& value, int sub = -1) override;

private:
    QTimer* m_timer;
    int m_interval = 0;
};

} // namespace tk

#pragma once

#include "toolkit/control.h"

#include <functional>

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
    /** Sets the interval; an interval outside 1 to 2^31-1 ms is refused (false) and changes nothing. */
    bool setInterval(int milliseconds);
    std::function<void()> onTimer;
    QVariant prop(const QString& name, int sub = -1) const override;
    bool setProp(const QString& name, const QVariant& value, int sub = -1) override;

private:
    class QTimer* m_timer;
};

} // namespace tk

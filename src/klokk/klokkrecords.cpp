#include "klokk/klokkrecords.h"

QDateTime ToTheSecond(const QDateTime& moment)
{
    if (!moment.isValid())
        return moment;
    const qint64 msecs = moment.toMSecsSinceEpoch();
    // Towards the past also before 1970, where % gives a negative remainder.
    const qint64 extra = ((msecs % 1000) + 1000) % 1000;
    return moment.addMSecs(-extra);
}

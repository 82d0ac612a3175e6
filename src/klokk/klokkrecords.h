#pragma once

#include <QDateTime>

/**
 * The moment cut to its whole second on the time line, keeping its offset from UTC: the records keep
 * whole seconds, and rebuilding the local time would pick the offset anew in the hour a daylight-saving
 * change repeats.
 */
QDateTime ToTheSecond(const QDateTime& moment);

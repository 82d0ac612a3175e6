#pragma once

#include <QtGlobal>

namespace db::cursor {

// The rules of a current row shared by a file's and a server's record sets: `pos` is the current row
// (-1 before the first, `count` after the last), and `deleted` says that row was just deleted, so
// `pos` already names the row after it.

inline bool eof(int pos, bool deleted, int count)
{
    return count == 0 || (!deleted && pos >= count);
}

inline bool bof(int pos, int count)
{
    return count == 0 || pos < 0;
}

inline bool hasCurrent(int pos, bool deleted, int count)
{
    return !deleted && pos >= 0 && pos < count;
}

inline bool canMoveNext(int pos, bool deleted, int count)
{
    return count > 0 && (!eof(pos, deleted, count) || deleted);
}

inline int nextRow(int pos, bool deleted, int count)
{
    return qMin(deleted ? pos : pos + 1, count);
}

inline int previousRow(int pos)
{
    return qMax(pos - 1, -1);
}

} // namespace db::cursor

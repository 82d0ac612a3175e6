// One poll of the presence board in a process of its own, so that a test can kill it at a chosen
// system call: board_deliver_helper <local database> <company database> <initials>
// Prints "delivered <n> queued <m>" and ends with 0, or "failed: <error>" and 1.
#include "company/presenceboard.h"
#include "storage/database.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: board_deliver_helper <local database> <company database> <initials>\n");
        return 2;
    }
    QString error;
    auto local = db::Database::open(QString::fromLocal8Bit(argv[1]), db::OpenMode::Exclusive, false, &error);
    auto company =
        local ? db::Database::open(QString::fromLocal8Bit(argv[2]), db::OpenMode::Shared, false, &error)
              : nullptr;
    if (!company) {
        std::printf("failed: %s\n", qPrintable(error));
        return 1;
    }
    PresenceBoard board(QString::fromLocal8Bit(argv[3]));
    const BoardPoll poll = board.poll(*company, local.get());
    if (!poll.read) {
        std::printf("failed: %s\n", qPrintable(poll.error));
        return 1;
    }
    std::printf("delivered %d queued %d\n", poll.delivered, poll.stillQueued);
    return 0;
}

// The main window's watch of the time away from the desktop.
#include "klokk/klokkwin.h"

#include "core/session.h"
#include "klokk/idlewatch.h"
#include "klokk/ioquery.h"
#include "klokk/klokkrecords.h"
#include "startup/globals.h"

std::unique_ptr<IdleWatch> KlokkWin::MakeAwayWatch()
{
    return std::make_unique<IdleWatch>(
        [this] { return session().startupDone() && session().klokkedIn(); },
        [this] { return qint64(session().settings().idleMinutesValue()) * 60 * 1000; },
        [this](const QDateTime& awayStart) {
            // Idle time from before this klokk-in is not this record's to lose.
            QDateTime start = awayStart;
            const QDateTime in = Records().newestKlokkInTime();
            if (in.isValid() && start < in)
                start = in;
            start = ToTheSecond(start);
            Records().showNewest();
            IOQuery question(*this, Records());
            question.KlokkOutProposal = start;
            question.load();
            question.showModal();
            Refresh_Enterprise();
        });
}

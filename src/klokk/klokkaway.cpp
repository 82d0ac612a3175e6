// The main window's watch of the time away from the desktop.
#include "klokk/klokkwin.h"

#include "core/lastactivity.h"
#include "core/session.h"
#include "klokk/awayquery.h"
#include "klokk/idlewatch.h"
#include "klokk/klokkrecords.h"
#include "startup/globals.h"
#include "storage/database.h"
#include "toolkit/platform.h"

std::unique_ptr<IdleWatch> KlokkWin::MakeAwayWatch()
{
    auto watch = std::make_unique<IdleWatch>(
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
            const QString job = session().klokkState().currentJob;
            AwayQuery question(session(), start, tk::Platform::current().now(), job);
            question.load();
            question.showModal();
            switch (question.answer) {
            case AwayQuery::Answer::Keep:
                break;
            case AwayQuery::Answer::KlokkOutAtStart:
                KlokkOutAt(start);
                break;
            case AwayQuery::Answer::DropAndGoOn:
                // Only a record closed at the start of the time away is followed by the new one.
                if (KlokkOutAt(start))
                    KlokkIn(job, false);
                break;
            }
            Refresh_Enterprise();
        });
    // The last input is kept while klokked in, whether or not the away question is on: at the next
    // start it mends a klokk-out forgotten with the program left running.
    watch->onInput = [this, activity = std::make_shared<LastActivity>()](const QDateTime& input) {
        if (LocalDb && !activity->note(*LocalDb, Records().newestKlokkInTime(), input)) {
            // Not kept this time: the next minute's input tries again, and the start falls back on now.
        }
    };
    return watch;
}

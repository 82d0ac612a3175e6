/*
 * Asks how an open klokk record shall end and carries the choice out while the dialog closes.
 * Form_Load() proposes a time and chooses option 2; a click on option 1 or 3 closes the dialog at
 * once, while option 2 waits for OK. Closing passes through Form_QueryUnload(), which notes
 * whether the program is ending, and then Form_Unload(), which acts on the chosen option or
 * refuses to close over an unusable time. FormReady keeps option clicks without effect outside the
 * time the dialog is in use.
 */
#include "klokk/ioquery.h"

#include "core/session.h"
#include "formprops/formproperties.h"
#include "klokk/klokkactions.h"
#include "klokk/klokkrecords.h"
#include "startup/globals.h"
#include "startup/module1.h"
#include "toolkit/commandbutton.h"
#include "toolkit/datetimetext.h"
#include "toolkit/label.h"
#include "toolkit/optionbutton.h"
#include "toolkit/platform.h"
#include "toolkit/printer.h"
#include "toolkit/textbox.h"

#include <QCoreApplication>

#include <algorithm>

IOQuery::IOQuery(KlokkOutActions& main, KlokkRecords& records)
    : PropertyForm(main.session(), QStringLiteral("IOQuery")), m_main(main), m_records(records)
{
    setCaption(QStringLiteral("You are klokked IN!"));
    setControlBox(false);
    setKeyPreview(true);
    move(1830, 1635, 5745, 1785);

    struct OptionDesign
    {
        const char* caption;
        double left, top, width, height;
    };
    const OptionDesign options[] = {
        {"Remain klokked in", 120, 60, 1995, 375},
        {"Klokk out at:", 120, 480, 1335, 435},
        {"Klokk out now", 120, 960, 2115, 435},
    };
    // Four places, so that a position equals the control's index; place 0 stays null and must not
    // be used.
    Options.resize(4, nullptr);
    for (int i = 1; i <= 3; ++i) {
        const OptionDesign& d = options[i - 1];
        tk::OptionButton* option = add<tk::OptionButton>(QStringLiteral("Options"), i);
        option->move(d.left, d.top, d.width, d.height);
        option->setCaption(QString::fromLatin1(d.caption));
        option->setValue(false);
        option->onClick = [this, i] { Options_Click(i); };
        Options[i] = option;
    }

    tk::TextBox* text = add<tk::TextBox>(QStringLiteral("Texts"), 0);
    text->move(1560, 525, 1590, 315);
    text->setText(QStringLiteral("Texts(0)"));
    Texts = {text};

    tk::CommandButton* ok = add<tk::CommandButton>(QStringLiteral("Commands"), 0);
    ok->move(3360, 570, 684, 252);
    ok->setCaption(QStringLiteral("OK"));
    Commands = {ok};

    tk::Label* label = add<tk::Label>(QStringLiteral("Labels"), 0);
    label->move(150, 1440, 5535, 345);
    label->setCaption(QStringLiteral("Labels(0)"));
    label->setFont(QStringLiteral("MS Sans Serif"), 9.75, true);
    label->setSingleLine(true);
    Labels = {label};

    ActivityLabel = add<tk::Label>(QStringLiteral("ActivityLabel"));
    ActivityLabel->move(2280, 120, 3345, 300);
    ActivityLabel->setSingleLine(true);

    // Connected only after the design text was set above, so that text does not run
    // Texts_Change().
    text->onChange = [this] { Texts_Change(0); };
    ok->onClick = [this] { Commands_Click(0); };
}

IOQuery::~IOQuery() = default;

void IOQuery::Form_Load()
{
    // Restoring the stored properties may choose option 1 or 3; with FormReady still true, a click
    // raised by that would unload the dialog in the middle of its load.
    FormReady = false;
    LoadFormProperties(*this, PropertyTable, session().tipsShown());
    Texts[0]->setText(
        tk::formatDateTime(KlokkOutProposal.isValid() ? KlokkOutProposal : tk::Platform::current().now()));
    // The question always proposes the klokk-out at that time, also when the restored text happens to be
    // the same and so raised no change: otherwise a restored "Remain klokked in" would stay chosen and
    // the first OK would only choose "Klokk out at:".
    Texts_Change(0);
    FitTimeBox();
    Labels[0]->setCaption(session().klokkState().currentJob);
    ActivityLabel->setCaption(ActivityNote);
    setIcon(tk::loadIcon(AppFile(QStringLiteral("In.ico"))));
    FormReady = true;
}

void IOQuery::Texts_Change(int index)
{
    (void)index;
    // A changed time makes "Klokk out at:" the choice. The other two are cleared here explicitly,
    // and Options_Click() ignores both option 2 and an option that is no longer chosen, so none of
    // this closes the dialog.
    Options[2]->setValue(true);
    Options[1]->setValue(false);
    Options[3]->setValue(false);
}

void IOQuery::Options_Click(int index)
{
    if (!FormReady)
        return;
    // The value is tested because clearing an option must not count as choosing it.
    if ((index == 1 || index == 3) && Options[index]->value())
        unload();
}

void IOQuery::Commands_Click(int index)
{
    (void)index;
    // OK confirms only the time in the box. With another option chosen, or none, it first moves
    // the choice to option 2, and a second OK is needed to close.
    if (Options[2]->value()) {
        unload();
        return;
    }
    Options[2]->setValue(true);
    Options[1]->setValue(false);
    Options[3]->setValue(false);
}

void IOQuery::Form_Resize()
{
    // Once a window manager's title bar takes its share of the window, the job line must still show.
    const double shortBy = Labels[0]->top() + Labels[0]->height() - scaleHeight();
    // The window grows by exactly what is missing: the label ends at 1440 + 345 = 1785, so an
    // inner height of 1500 adds 285. Once that height is there, shortBy is 0 and a further resize
    // changes nothing.
    if (Labels[0]->visible() && shortBy > 0 && windowState() == tk::WindowState::Normal)
        setHeight(height() + shortBy);
}

void IOQuery::FitTimeBox()
{
    // The user must see the whole time they confirm: the box grows within the window, and the OK
    // button beside it moves on where it would be covered.
    tk::TextBox& box = *Texts[0];
    const double needed = box.fittingWidth();
    if (box.width() >= needed)
        return;
    constexpr double margin = 60;
    // With the design sizes and an inner width of 5745, a needed width of 2000 fits under the
    // limit of 5745 - 1560 - 60 = 4125. The box then ends at 3560, and OK moves from 3360 to 3620.
    box.setWidth(std::min(needed, scaleWidth() - box.left() - margin));
    tk::CommandButton& ok = *Commands[0];
    const double boxRight = box.left() + box.width();
    const bool besideBox = ok.top() < box.top() + box.height() && ok.top() + ok.height() > box.top();
    // OK stays where it is when it stands clear of the box, or when moving it would push it past
    // the window's right edge.
    if (besideBox && ok.left() < boxRight + margin && ok.left() > box.left() &&
        boxRight + margin + ok.width() <= scaleWidth())
        ok.setLeft(boxRight + margin);
}

QDateTime IOQuery::OpenRecordKlokkInTime() const
{
    // The newest record's own time comes first; the session's last klokk-in stands in when the
    // records give no valid one.
    const QDateTime in = m_records.newestKlokkInTime();
    return in.isValid() ? in : session().klokkState().lastKlokkInTime;
}

void IOQuery::Form_QueryUnload(int& cancel, int unloadMode)
{
    (void)cancel;
    // Noted here because Form_Unload() is not given the unload mode.
    m_unanswered = unloadMode == tk::UnloadMode::AppWindows || unloadMode == tk::UnloadMode::TaskManager;
}

void IOQuery::Form_Unload(int& cancel)
{
    tk::Platform& platform = tk::Platform::current();
    if (m_unanswered) {
        // Left unanswered, the open record stays open, as "Remain klokked in" leaves it.
    } else if (Options[1]->value()) {
        session().setKlokkedIn(true);
        m_main.KlokkInLook();
    } else if (Options[2]->value()) {
        const tk::DateTimeReading reading = tk::readDateTimeText(Texts[0]->text());
        if (reading.kind == tk::DateTimeReading::Kind::NotDateTime ||
            reading.kind == tk::DateTimeReading::Kind::Skipped) {
            platform.messageBox(
                tr("%1 Please write the klokk-out time like this: %2")
                    .arg(tk::dateTimeProblem(reading, Texts[0]->text()), tk::formatDateTime(platform.now())),
                tk::MessageIcon::Warning);
            // The dialog stays open with the text as typed. Returning here also skips the end of
            // the method, so FormReady stays true and the options still answer clicks.
            cancel = 1;
            return;
        }
        QDateTime time = reading.moment;
        if (reading.kind == tk::DateTimeReading::Kind::Repeated) {
            // The text fits two moments, and the klokk-in time is handed over to settle which one
            // is meant; the user is then told the result.
            time = SettleRepeatedTime(reading.moment, reading.later, OpenRecordKlokkInTime(), true);
            platform.messageBox(tk::repeatedTimeNote(reading, time), tk::MessageIcon::Information);
        }
        // This notice and the next only inform: the klokk-out goes ahead with the time as given.
        if (time > ToTheSecond(platform.now()))
            platform.messageBox(tr("You are klokking out in the FUTURE! (but that's ok)"),
                                tk::MessageIcon::Information);
        const QDateTime in = OpenRecordKlokkInTime();
        // The klokk-in time is cut to the second, or a record begun at 09:00:00.400 would make a
        // typed 09:00:00 look earlier.
        if (in.isValid() && time < ToTheSecond(in))
            platform.messageBox(tr("You are klokking out EARLIER than IN! (if I could turn back time...)"),
                                tk::MessageIcon::Information);
        // The result is not needed here, as KlokkOutAt() tells the user itself when the record
        // could not be closed.
        m_main.KlokkOutAt(time);
    } else if (Options[3]->value()) {
        m_main.KlokkOutAt(ToTheSecond(platform.now()));
    }
    SaveFormProperties(*this, PropertyTable, session().tipsShown());
    FormReady = false;
}

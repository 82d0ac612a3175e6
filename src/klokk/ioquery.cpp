#include "klokk/ioquery.h"

#include "formprops/formproperties.h"
#include "klokk/klokkwin.h"
#include "klokk/regionaltime.h"
#include "startup/globals.h"
#include "startup/module1.h"
#include "storage/datacontrol.h"
#include "storage/recordset.h"
#include "toolkit/commandbutton.h"
#include "toolkit/datawidget.h"
#include "toolkit/label.h"
#include "toolkit/optionbutton.h"
#include "toolkit/platform.h"
#include "toolkit/printer.h"
#include "toolkit/textbox.h"

namespace {

QDateTime ToTheSecond(QDateTime moment)
{
    const QTime t = moment.time();
    moment.setTime(QTime(t.hour(), t.minute(), t.second()));
    return moment;
}

} // namespace

IOQuery::IOQuery(KlokkWin& main)
    : PropertyForm(QStringLiteral("IOQuery"))
    , m_main(main)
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
    Labels = {label};

    text->onChange = [this] { Texts_Change(0); };
    ok->onClick = [this] { Commands_Click(0); };
}

IOQuery::~IOQuery() = default;

void IOQuery::Form_Load()
{
    FormReady = false;
    LoadFormProperties(*this, PropertyTable);
    Texts[0]->setText(FormatRegionalDateTime(KlokkOutProposal.isValid() ? KlokkOutProposal
                                                                         : tk::Platform::current().now()));
    Labels[0]->setCaption(CurrentJob);
    setIcon(tk::loadIcon(AppFile(QStringLiteral("In.ico"))));
    FormReady = true;
}

void IOQuery::Texts_Change(int index)
{
    (void)index;
    Options[2]->setValue(true);
    Options[1]->setValue(false);
    Options[3]->setValue(false);
}

void IOQuery::Options_Click(int index)
{
    if (!FormReady)
        return;
    if ((index == 1 || index == 3) && Options[index]->value())
        unload();
}

void IOQuery::Commands_Click(int index)
{
    (void)index;
    if (Options[2]->value()) {
        unload();
        return;
    }
    Options[2]->setValue(true);
    Options[1]->setValue(false);
    Options[3]->setValue(false);
}

QDateTime IOQuery::OpenRecordKlokkInTime() const
{
    if (db::Recordset* records = m_main.KlokkList->recordset()) {
        if (m_main.KlokkList->data()->moveLast()) {
            const std::optional<QVariant> in = records->value(QStringLiteral("KlokkInTime"));
            if (in && in->toDateTime().isValid())
                return in->toDateTime();
        }
    }
    return LastKlokkInTime;
}

void IOQuery::Form_Unload(int& cancel)
{
    tk::Platform& platform = tk::Platform::current();
    if (Options[1]->value()) {
        m_main.KlokkInLook();
    } else if (Options[2]->value()) {
        const QDateTime time = ReadRegionalDateTime(Texts[0]->text());
        if (!time.isValid()) {
            platform.messageBox(QStringLiteral("\"%1\" is not a date and time. Please write the klokk-out time "
                                               "like this: %2")
                                    .arg(Texts[0]->text(), FormatRegionalDateTime(platform.now())),
                                tk::MessageIcon::Warning);
            cancel = 1;
            return;
        }
        if (time > ToTheSecond(platform.now()))
            platform.messageBox(QStringLiteral("You are klokking out in the FUTURE! (but that's ok)"),
                                tk::MessageIcon::Information);
        const QDateTime in = OpenRecordKlokkInTime();
        if (in.isValid() && time < ToTheSecond(in))
            platform.messageBox(QStringLiteral("You are klokking out EARLIER than IN! (if I could turn back time...)"),
                                tk::MessageIcon::Information);
        m_main.KlokkOutAt(time);
    } else if (Options[3]->value()) {
        m_main.KlokkOutAt(ToTheSecond(platform.now()));
    }
    SaveFormProperties(*this, PropertyTable);
    FormReady = false;
}

#include "company/adminform.h"

#include "company/idlesetting.h"
#include "company/settings.h"
#include "company/typedpassword.h"
#include "core/klokksettings.h"
#include "core/session.h"
#include "formprops/formproperties.h"
#include "startup/globals.h"
#include "startup/module1.h"
#include "storage/recordset.h"
#include "storage/serverconnection.h"
#include "toolkit/checkbox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/commondialog.h"
#include "toolkit/keys.h"
#include "toolkit/label.h"
#include "toolkit/platform.h"
#include "toolkit/textbox.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

AdminForm::AdminForm(Session& session) : PropertyForm(session, QStringLiteral("AdminForm"))
{
    setCaption(QStringLiteral("Klokk Administration"));
    setWidth(4680);
    setHeight(3405);
    setControlBox(false);
    setKeyPreview(true);

    UserLabel = add<tk::Label>(QStringLiteral("UserLabel"));
    UserLabel->move(120, 180, 1155, 315);
    UserLabel->setCaption(QStringLiteral("User Name:"));
    UserLabel->setAlignment(tk::Alignment::Right);

    UserName = add<tk::TextBox>(QStringLiteral("UserName"));
    UserName->move(1440, 120, 1515, 315);
    UserName->setEnabled(false);

    Counter = add<tk::Label>(QStringLiteral("Counter"));
    Counter->move(3120, 180, 1155, 255);
    Counter->setCaption(QString::number(Settings().counter));
    Counter->setAlignment(tk::Alignment::Right);
    Counter->setVisible(false);

    OKButton = add<tk::CommandButton>(QStringLiteral("OKButton"));
    OKButton->move(3960, 540, 615, 435);
    OKButton->setCaption(QStringLiteral("&OK"));
    OKButton->setDefault(true);

    TipsCheck = add<tk::CheckBox>(QStringLiteral("TipsCheck"));
    TipsCheck->move(1440, 600, 1815, 315);
    TipsCheck->setCaption(QStringLiteral("ToolTips"));

    EnterpriseMDBLabel = add<tk::Label>(QStringLiteral("EnterpriseMDBLabel"));
    EnterpriseMDBLabel->move(540, 1140, 3315, 255);
    EnterpriseMDBLabel->setCaption(QStringLiteral("Location of shared Company Job List"));
    EnterpriseMDBLabel->setAlignment(tk::Alignment::Center);

    EnterpriseMDBText = add<tk::TextBox>(QStringLiteral("EnterpriseMDBText"));
    EnterpriseMDBText->move(60, 1440, 4515, 315);

    AdminCheck = add<tk::CheckBox>(QStringLiteral("AdminCheck"));
    AdminCheck->move(180, 1980, 4215, 315);
    AdminCheck->setCaption(QStringLiteral("I can add &Jobs to the Company Data Base"));

    SuperCheck = add<tk::CheckBox>(QStringLiteral("SuperCheck"));
    SuperCheck->move(180, 2340, 4275, 255);
    SuperCheck->setCaption(QStringLiteral("I can change the &STATUS of others"));

    AutoCheck = add<tk::CheckBox>(QStringLiteral("AutoCheck"));
    AutoCheck->move(180, 2640, 4275, 255);
    AutoCheck->setCaption(QStringLiteral("Auto-&Update local copy of Company Job List"));

    PollDelay = add<tk::TextBox>(QStringLiteral("PollDelay"));
    PollDelay->move(180, 3000, 375, 315);
    PollDelay->setText(Settings().pollDelay);

    Label1 = add<tk::Label>(QStringLiteral("Label1"));
    Label1->move(780, 3060, 3735, 255);
    Label1->setCaption(QStringLiteral("Seconds between message updates"));

    EnterpriseMDBCommonDialog = add<tk::CommonDialog>(QStringLiteral("EnterpriseMDBCommonDialog"));
    EnterpriseMDBCommonDialog->defaultExt = QStringLiteral("mdb");
    EnterpriseMDBCommonDialog->dialogTitle = QStringLiteral("Locate Company Data Base");
    EnterpriseMDBCommonDialog->fileName = QStringLiteral("Jobs.mdb");
    EnterpriseMDBCommonDialog->filter = QStringLiteral("*.mdb");

    IdleMinutes = add<tk::TextBox>(QStringLiteral("IdleMinutes"));
    IdleMinutes->move(180, 3360, 375, 315);
    IdleMinutes->setText(Settings().idleMinutes);

    IdleLabel = add<tk::Label>(QStringLiteral("IdleLabel"));
    IdleLabel->move(780, 3420, 3735, 255);
    IdleLabel->setCaption(QStringLiteral("Minutes away before asking (0 = off)"));

    BoardCheck = add<tk::CheckBox>(QStringLiteral("BoardCheck"));
    BoardCheck->move(180, 3720, 4275, 255);
    BoardCheck->setCaption(QStringLiteral("Show my klokk on the &board"));

    // A text box reports a click as the release of the left button over it.
    EnterpriseMDBText->onMouseUp = [this](int button, int, double, double) {
        if (button == tk::MouseButton::Left)
            EnterpriseMDBText_Click();
    };
    EnterpriseMDBText->onChange = [this] { EnterpriseMDBText_Change(); };
    OKButton->onClick = [this] { OKButton_Click(); };
    // The counter goes on while the window is closed; the other settings change through the window.
    QObject::connect(&session, &Session::settingsChanged, widget(),
                     [this] { Counter->setCaption(QString::number(this->session().settings().counter)); });
}

AdminForm::~AdminForm() = default;

void AdminForm::Form_Load()
{
    // Without the local database there is no property table; the window keeps its designed state.
    if (LocalDb)
        LoadFormProperties(*this, PropertyTable, session().tipsShown());
    if (session().appOnNetwork())
        AutoCheck->setEnabled(false);
    ShowIdleSetting(*this, m_idleTipsAsLoaded);
}

void AdminForm::Form_QueryUnload(int& cancel, int unloadMode)
{
    (void)cancel;
    (void)unloadMode;
    RestoreIdleSettingTips(*this, m_idleTipsAsLoaded);
    if (db::isServerUrl(EnterpriseMDBText->text()))
        EnterpriseMDBText->setText(db::withoutPassword(EnterpriseMDBText->text()));
    if (!PropertyTable)
        return;
    // The settings are kept as the window holds them; the counter, which is no text of the window, as
    // the session counted it.
    const Settings kept = SettingsOfWindow();
    SaveFormProperties(*this, PropertyTable, session().tipsShown());
    if (LocalDb && !kept.write(*LocalDb, CapField)) {
        // Skipped: the window's own save has told the user when the file refused its rows.
    }
}

void AdminForm::ShowSettings(const Settings& settings)
{
    UserName->setText(settings.userName);
    Counter->setCaption(QString::number(settings.counter));
    TipsCheck->setValue(settings.showTips ? 1 : 0);
    EnterpriseMDBText->setText(settings.companyDbPath);
    AdminCheck->setValue(settings.canAddJobs ? 1 : 0);
    SuperCheck->setValue(settings.canSetOthersStatus ? 1 : 0);
    AutoCheck->setValue(settings.autoUpdateJobs ? 1 : 0);
    PollDelay->setText(settings.pollDelay);
    IdleMinutes->setText(settings.idleMinutes);
    BoardCheck->setValue(settings.showKlokkOnBoard ? 1 : 0);
}

Settings AdminForm::SettingsOfWindow() const
{
    Settings settings;
    settings.userName = UserName->text();
    settings.counter = session().settings().counter;
    settings.showTips = TipsCheck->value() != 0;
    settings.companyDbPath = EnterpriseMDBText->text();
    settings.canAddJobs = AdminCheck->value() != 0;
    settings.canSetOthersStatus = SuperCheck->value() != 0;
    settings.autoUpdateJobs = AutoCheck->value() != 0;
    settings.pollDelay = PollDelay->text();
    settings.idleMinutes = IdleMinutes->text();
    settings.showKlokkOnBoard = BoardCheck->value() != 0;
    return settings;
}

void AdminForm::EnterpriseMDBText_Change()
{
    // A password typed into the address would stand readable in the box: it is taken out at its first
    // letter, before the rest of it is typed, and the user is told where it belongs.
    const QString text = EnterpriseMDBText->text();
    const auto [start, end] = TypedPasswordRange(text);
    if (start == end)
        return;
    EnterpriseMDBText->setText(text.left(start) + text.mid(end));
    if (auto* edit = qobject_cast<QLineEdit*>(EnterpriseMDBText->widget()))
        edit->setCursorPosition(int(start));
    tk::Platform::current().messageBox(
        tr("A password does not go into the address: it would stand here for anyone to read, and "
           "KlokkTime never keeps one. Write the address without it (postgresql://user@host:port/database) "
           "and put the password into your ~/.pgpass file."),
        tk::MessageIcon::Warning);
}

void AdminForm::EnterpriseMDBText_Click()
{
    tk::CommonDialog& dialog = *EnterpriseMDBCommonDialog;
    dialog.flags = tk::FileFlags::FileMustExist | tk::FileFlags::HideReadOnly;
    dialog.dialogTitle = QStringLiteral("Locate Company Data Base");
    dialog.filter = QStringLiteral("*.mdb");
    dialog.fileName = QStringLiteral("Jobs.mdb");
    dialog.defaultExt = QStringLiteral("mdb");
    // Start where the present setting points, so that a neighbouring file is one click away.
    const QString current = EnterpriseMDBText->text().trimmed();
    const QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    dialog.initDir = (!folder.isEmpty() && QDir(folder).exists()) ? folder : QString();
    if (dialog.showOpen())
        EnterpriseMDBText->setText(dialog.fileName);
}

void AdminForm::OKButton_Click()
{
    Settings taken = SettingsOfWindow();
    // A password typed into a server address is never kept, not even for this run.
    if (db::isServerUrl(taken.companyDbPath))
        taken.companyDbPath = db::withoutPassword(taken.companyDbPath);
    session().setSettings(taken);

    const QString path = EnterpriseMDBText->text();
    if (db::isServerUrl(path) && !db::serverUrlProblem(path).isEmpty()) {
        // The window stays open, and a password typed into the address is gone before anything is stored.
        tk::Platform::current().messageBox(db::serverUrlProblem(path), tk::MessageIcon::Warning);
        EnterpriseMDBText->setText(db::withoutPassword(path));
        return;
    }
    // A company database that is not open is opened again even under the same path: after a file
    // that could not be opened, the good one chosen again must not count as unchanged.
    if (!CompanyDb || !SameFilePath(path, CompanyDbPath)) {
        if (FileExists(path) || db::isServerUrl(path)) {
            QString why;
            if (!OpenCompanyDatabase(path, &why) && !why.isEmpty())
                tk::Platform::current().messageBox(
                    tr("The company database \"%1\" cannot be opened:\n%2\n\n"
                       "The company job list is off until a company database is chosen that "
                       "can be opened.")
                        .arg(QDir::toNativeSeparators(path), why),
                    tk::MessageIcon::Warning);
        } else if (!path.trimmed().isEmpty()) {
            tk::Platform::current().messageBox(
                tr("The company database \"%1\" cannot be found.\n\n%2")
                    .arg(QDir::toNativeSeparators(path),
                         CompanyDb ? tr("The company job list stays the one of \"%1\".")
                                         .arg(QDir::toNativeSeparators(CompanyDbPath))
                                   : tr("The company job list stays off.")),
                tk::MessageIcon::Warning);
        }
        if (EnterpriseInit)
            EnterpriseInit();
    }
    hide();
}

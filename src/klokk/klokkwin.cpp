#include "klokk/klokkwin.h"

#include "company/adminform.h"
#include "company/message.h"
#include "company/settings.h"
#include "core/joblists.h"
#include "core/jobtext.h"
#include "core/session.h"
#include "formprops/formkeys.h"
#include "formprops/formproperties.h"
#include "formprops/grownextent.h"
#include "klokk/idlewatch.h"
#include "klokk/ioquery.h"
#include "klokk/klokkrecords.h"
#include "klokk/klokktray.h"
#include "notes/notes.h"
#include "reports/repgen.h"
#include "startup/globals.h"
#include "startup/module1.h"
#include "storage/database.h"
#include "storage/datacontrol.h"
#include "storage/datetimes.h"
#include "storage/recordset.h"
#include "toolkit/combobox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/datawidget.h"
#include "toolkit/dbgrid.h"
#include "toolkit/flexgrid.h"
#include "toolkit/keys.h"
#include "toolkit/listbox.h"
#include "toolkit/platform.h"
#include "toolkit/printer.h"
#include "toolkit/textbox.h"
#include "toolkit/timer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

constexpr quint32 kKlokkedInColor = 0x00008000;
constexpr quint32 kKlokkedOutColor = 0x000000FF;
constexpr int kMostRecentJobs = 12;

const QString kJobID = QStringLiteral("JobID");
const QString kJobName = QStringLiteral("JobName");
const QString kKlokkInTime = QStringLiteral("KlokkInTime");
const QString kKlokkOutTime = QStringLiteral("KlokkOutTime");

QDateTime NowToTheSecond()
{
    return ToTheSecond(tk::Platform::current().now());
}

QString FieldText(const db::Recordset& records, const QString& field, bool* ok = nullptr)
{
    const std::optional<QVariant> value = records.value(field);
    if (ok)
        *ok = value.has_value();
    return value ? value->toString() : QString();
}

} // namespace

KlokkWin::KlokkWin(Session& session)
    : PropertyForm(session, QStringLiteral("KlokkWin")), m_companyJobs(std::make_unique<CompanyJobList>())
{
    setCaption(QStringLiteral("Klokk"));
    setBackColor(kKlokkedInColor);
    setKeyPreview(true);
    move(765, 1575, 13845, 4335);

    TextUtil = add<tk::TextBox>(QStringLiteral("TextUtil"));
    TextUtil->move(60, 60, 4215, 315);

    JobCombo = add<tk::ListBox>(QStringLiteral("JobCombo"));
    JobCombo->move(60, 360, 4215, 3570);
    JobCombo->setVisible(false);
    JobCombo->setModel(m_companyJobs.get());
    // The arrows walk the company list without klokking in on every entry passed; Enter chooses.
    JobCombo->setPicksOnEnter(true);

    PersonalCombo = add<tk::ComboBox>(QStringLiteral("PersonalCombo"));
    PersonalCombo->move(60, 420, 4215, 315);
    PersonalCombo->setSorted(true);
    PersonalCombo->setText(QStringLiteral("PersonalCombo"));

    MRUCombo = add<tk::ComboBox>(QStringLiteral("MRUCombo"));
    MRUCombo->move(60, 780, 4215, 315);
    MRUCombo->setText(QStringLiteral("MRUCombo"));
    // A job is chosen by a click on an entry or by typed text; turning the wheel chooses none.
    PersonalCombo->setWheelPicks(false);
    MRUCombo->setWheelPicks(false);

    InOutButton = add<tk::CommandButton>(QStringLiteral("InOutButton"));
    InOutButton->move(4440, 60, 1155, 1035);
    InOutButton->setCaption(QStringLiteral("Klokk &In"));
    InOutButton->setFont(QStringLiteral("MS Sans Serif"), 12, true);

    SummaryButton = add<tk::CommandButton>(QStringLiteral("SummaryButton"));
    SummaryButton->move(5820, 60, 1200, 315);
    SummaryButton->setCaption(QStringLiteral("&Summary"));

    NotesButton = add<tk::CommandButton>(QStringLiteral("NotesButton"));
    NotesButton->move(5820, 420, 1215, 315);
    NotesButton->setCaption(QStringLiteral("&Notes"));

    AdmButton = add<tk::CommandButton>(QStringLiteral("AdmButton"));
    AdmButton->move(5820, 780, 1215, 315);
    AdmButton->setCaption(QStringLiteral("&Admin"));

    KlokkList = add<tk::DataWidget>(QStringLiteral("KlokkList"));
    KlokkList->move(4080, 3840, 3075, 345);
    KlokkList->setCaption(QStringLiteral("KlokkList"));
    // The grid shows the records; the data control's navigation bar would only cover its last rows.
    KlokkList->setVisible(false);
    KlokkList->data()->setExclusive(true);
    KlokkList->data()->setReadOnly(false);
    KlokkList->data()->setRecordSource(QStringLiteral("OneWeek"));
    m_records = std::make_unique<KlokkRecords>(*KlokkList->data());

    KlokkGrid = add<tk::DBGrid>(QStringLiteral("KlokkGrid"));
    KlokkGrid->move(60, 1140, 7215, 3135);
    KlokkGrid->setColumns({
        {QStringLiteral("Job"), kJobID, QString(), 1095, int(kMaxJobPartLength)},
        {QStringLiteral("KlokkInTime"), kKlokkInTime, QString(), 1980},
        {QStringLiteral("KlokkOutTime"), kKlokkOutTime, QString(), 1980},
        {QStringLiteral("Description"), kJobName, QString(), 1800, int(kMaxJobPartLength)},
    });
    KlokkGrid->setColumnHeaders(true);
    KlokkGrid->setAllowAddNew(false);
    KlokkGrid->setAllowDelete(true);
    KlokkGrid->setAllowUpdate(true);
    KlokkGrid->bind(KlokkList);
    KlokkGrid->setRepeatedTimeChooser(
        [this](int row, const QString& field, const QDateTime& earlier, const QDateTime& later) {
            const bool typedOut = field.compare(kKlokkOutTime, Qt::CaseInsensitive) == 0;
            if (!typedOut && field.compare(kKlokkInTime, Qt::CaseInsensitive) != 0)
                return earlier;
            const QVariant held = KlokkGrid->value(row, typedOut ? kKlokkInTime : kKlokkOutTime);
            const QDateTime other = held.typeId() == QMetaType::QDateTime
                                        ? held.toDateTime()
                                        : db::fromStoredDateTime(held.toString());
            return SettleRepeatedTime(earlier, later, other, typedOut);
        });

    UserGrid = add<tk::FlexGrid>(QStringLiteral("UserGrid"));
    UserGrid->move(7380, 60, 6375, 4215);
    UserGrid->setCols(2);
    UserGrid->setRows(2);
    UserGrid->setFormatString(
        QStringLiteral("User|Status and Messages                                        "));
    // A message is wider than the header made its column: the column takes the whole grid.
    UserGrid->setLastColumnFills(true);

    RefreshTimer = add<tk::Timer>(QStringLiteral("RefreshTimer"));
    RefreshTimer->setEnabled(false);
    RefreshTimer->setInterval(2000);

    BlinkTimer = add<tk::Timer>(QStringLiteral("BlinkTimer"));
    BlinkTimer->setEnabled(false);
    BlinkTimer->setInterval(500);

    // Tab order: InOutButton, KlokkGrid, MRUCombo, SummaryButton, UserGrid, PersonalCombo, AdmButton,
    // NotesButton, TextUtil, JobCombo.
    const QList<tk::Control*> tabOrder = {InOutButton,   KlokkGrid, MRUCombo,    SummaryButton, UserGrid,
                                          PersonalCombo, AdmButton, NotesButton, TextUtil,      JobCombo};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1]->widget(), tabOrder[i]->widget());

    InOutButton->onClick = [this] { InOutButton_Click(); };
    SummaryButton->onClick = [this] { SummaryButton_Click(); };
    NotesButton->onClick = [this] { NotesButton_Click(); };
    AdmButton->onClick = [this] { AdmButton_Click(); };
    JobCombo->onClick = [this] { JobCombo_Click(); };
    JobCombo->onLostFocus = [this] { JobCombo_LostFocus(); };
    PersonalCombo->onClick = [this] { PersonalCombo_Click(); };
    PersonalCombo->onGotFocus = [this] { PersonalCombo_GotFocus(); };
    PersonalCombo->onLostFocus = [this] { PersonalCombo_LostFocus(); };
    MRUCombo->onClick = [this] { MRUCombo_Click(); };
    MRUCombo->onGotFocus = [this] { MRUCombo_GotFocus(); };
    MRUCombo->onLostFocus = [this] { MRUCombo_LostFocus(); };
    TextUtil->onChange = [this] { TextUtil_Change(); };
    TextUtil->onGotFocus = [this] { TextUtil_GotFocus(); };
    TextUtil->onLostFocus = [this] { TextUtil_LostFocus(); };
    TextUtil->onKeyDown = [this](int& keyCode, int shift) { TextUtil_KeyDown(keyCode, shift); };
    TextUtil->onDblClick = [this] { TextUtil_DblClick(); };
    WireBoard();
}

KlokkWin::~KlokkWin() = default;

// ---------------------------------------------------------------------------------------------
// Klokk state and records

void KlokkWin::KlokkIn(const QString& job, bool addToPersonal)
{
    // One user action makes at most one record, whatever a list raises while this one is stored.
    if (m_klokkingIn)
        return;
    const QScopedValueRollback<bool> klokkingIn(m_klokkingIn, true);
    // The company list follows its filter: an emptied filter with the old list left standing would
    // show only the job searched before once the box is empty again.
    if (!SearchText.isEmpty()) {
        SearchText.clear();
        FillJobCombo();
    }
    // A new record while the old one cannot be closed would leave that one open for ever.
    if (session().klokkedIn() && !KlokkOut())
        return;
    if (job.isEmpty())
        return;

    const JobParts parts = SplitKlokkInText(job, addToPersonal);
    if (addToPersonal && LocalJobs) {
        const bool known = LocalJobs->seek(parts.id) && !LocalJobs->noMatch();
        if (!known) {
            QString error;
            if (LocalJobs->addNew() && LocalJobs->setValue(kJobID, parts.id) &&
                LocalJobs->setValue(kJobName, parts.name) && LocalJobs->update(&error)) {
                PersonalCombo->addItem(JobEntry(parts.id, parts.name));
            } else {
                LocalJobs->cancelUpdate();
            }
        }
    }

    if (!m_records->klokkIn(parts, NowToTheSecond())) {
        QString text =
            tr("The klokk record for \"%1\" could not be stored, so you are not klokked in.").arg(job);
        if (!m_records->lastError().isEmpty())
            text += QStringLiteral("\n\n") + m_records->lastError();
        tk::Platform::current().messageBox(text, tk::MessageIcon::Warning);
        return;
    }
    session().setCurrentJob(job, parts.id, parts.name);
    // The counter read from the settings may already stand at its largest: it stays there.
    session().countKlokkIn();
    CheckMRUCombo();
    ShowCurrentJob();
    session().setKlokkedIn(true);
    KlokkInLook();
    RefreshKlokkGrid();
    KlokkGrid->scroll(0, 9999);
    Set_In();
}

bool KlokkWin::KlokkOut()
{
    return KlokkOutAt(NowToTheSecond());
}

bool KlokkWin::KlokkOutAt(const QDateTime& time)
{
    if (m_records->klokkOutAt(time) == KlokkRecords::KlokkOut::Failed) {
        // The record stays open, so the user is still klokked in on it and must see that.
        session().setKlokkedIn(true);
        KlokkInLook();
        RefreshKlokkGrid();
        tk::Platform::current().messageBox(tr("The klokk-out time could not be stored in the last klokk "
                                              "record, so you are still klokked in.\n\n") +
                                               m_records->lastError(),
                                           tk::MessageIcon::Warning);
        return false;
    }
    // Shown only now: a program killed before the record is stored must not have shown a klokk-out.
    session().setKlokkedIn(false);
    KlokkOutLook();
    RefreshKlokkGrid();
    Set_Out();
    return true;
}

void KlokkWin::ShowCurrentJob()
{
    PersonalCombo->setText(session().klokkState().currentJob);
}

void KlokkWin::KlokkInLook()
{
    InOutButton->setCaption(tr("Klokk &OUT"));
    setBackColor(kKlokkedInColor);
    ShowKlokkIcon();
    setCaption(session().klokkState().currentJob);
}

void KlokkWin::KlokkOutLook()
{
    InOutButton->setCaption(tr("Klokk &IN"));
    setBackColor(kKlokkedOutColor);
    ShowKlokkIcon();
    setCaption(tr("%1 Klokked Out").arg(UserName));
}

void KlokkWin::ShowKlokkIcon()
{
    IconName = session().klokkedIn() ? QStringLiteral("In") : QStringLiteral("Out");
    setIcon(KlokkIcon(IconName));
}

QIcon KlokkWin::KlokkIcon(const QString& name)
{
    // The program directory may lie on a share that is away for a while: the window must not go blank.
    QIcon& icon = m_icons[name];
    if (icon.isNull())
        icon = tk::loadIcon(AppFile(name + QStringLiteral(".ico")));
    return icon;
}

void KlokkWin::RefreshKlokkGrid()
{
    KlokkGrid->refresh();
}

void KlokkWin::InOutButton_Click()
{
    if (session().klokkedIn())
        KlokkOut();
    else
        KlokkIn(MRUCombo->text(), false);
    Refresh_Enterprise();
}

// ---------------------------------------------------------------------------------------------
// Job lists

void KlokkWin::FillPersonalCombo()
{
    const QScopedValueRollback<bool> filling(m_fillingLists, true);
    PersonalCombo->clear();
    if (!LocalJobs)
        return;
    for (bool more = LocalJobs->moveFirst(); more && !LocalJobs->eof(); more = LocalJobs->moveNext()) {
        bool idOk = false;
        bool nameOk = false;
        const QString id = FieldText(*LocalJobs, kJobID, &idOk);
        const QString name = FieldText(*LocalJobs, kJobName, &nameOk);
        if (!idOk || !nameOk)
            break;
        PersonalCombo->addItem(JobEntry(id, name));
    }
}

void KlokkWin::FillMRUCombo()
{
    const QScopedValueRollback<bool> filling(m_fillingLists, true);
    MRUCombo->clear();
    const std::optional<KlokkRecord> newest = m_records->newest();
    if (!newest) {
        session().setRecentJobs({});
        return;
    }
    session().setCurrentJob(newest->entry(), newest->jobId, newest->jobName);

    QStringList entries = m_records->recentJobs(kMostRecentJobs);
    if (entries.isEmpty())
        entries = {session().klokkState().currentJob};
    for (const QString& entry : std::as_const(entries))
        MRUCombo->addItem(entry);
    session().setRecentJobs(entries);
    MRUCombo->setText(session().klokkState().currentJob);
    m_records->showNewest();
    MRUCombo->setListIndex(0);
}

void KlokkWin::ChooseRecentJob(int position)
{
    if (position >= MRUCombo->listCount())
        return;
    const QString job = MRUCombo->list(position);
    // Choosing an entry in the recent-jobs list klokks in on it, except on the current job, which
    // the In button klokks in on again.
    MRUCombo->setListIndex(position);
    if (!session().klokkedIn() && job == session().klokkState().currentJob && MRUCombo->text() == job)
        InOutButton_Click();
}

void KlokkWin::CheckMRUCombo()
{
    const QScopedValueRollback<bool> filling(m_fillingLists, true);
    const int positions = std::min(MRUCombo->listCount(), kMostRecentJobs + 1);
    for (int i = 0; i < positions; ++i) {
        if (MRUCombo->list(i) == session().klokkState().currentJob) {
            MRUCombo->setListIndex(i);
            return;
        }
    }
    FillMRUCombo();
}

void KlokkWin::FillJobCombo()
{
    const QScopedValueRollback<bool> filling(m_fillingLists, true);
    m_companyJobs->show(CompanyJobs.get(), SearchText.toUpper());
    if (CompanyJobs)
        KnownJobCount = CompanyJobs->recordCount();
}

bool KlokkWin::Check_Job(const QString& text, db::Recordset& table, tk::Control& list)
{
    const JobParts parts = SplitTypedJob(text);
    if (parts.id.isEmpty())
        return false;
    if (table.seek(parts.id) && !table.noMatch())
        return true;

    QString error;
    if (!(table.addNew() && table.setValue(kJobID, parts.id) && table.setValue(kJobName, parts.name) &&
          table.update(&error))) {
        if (error.isEmpty())
            error = table.lastError();
        table.cancelUpdate();
        tk::Platform::current().messageBox(
            tr("The job \"%1\" could not be added to the job list.\n\n%2").arg(parts.id, error),
            tk::MessageIcon::Warning);
        return false;
    }
    const QString entry = JobEntry(parts.id, parts.name);
    MRUCombo->setText(entry);
    if (&list == JobCombo) {
        // The company list shows the table, which holds the new job now; a filter that leaves it out
        // is dropped so that it can be picked.
        if (m_companyJobs->rowOf(entry) < 0)
            m_companyJobs->show(&table, QString());
        // Selecting the new entry counts as a click on it.
        JobCombo->setListIndex(m_companyJobs->rowOf(entry));
    } else if (auto* listBox = dynamic_cast<tk::ListBox*>(&list)) {
        listBox->addItem(entry);
        // Selecting the new entry counts as a click on it.
        listBox->setListIndex(listBox->listCount() - 1);
    } else if (auto* combo = dynamic_cast<tk::ComboBox*>(&list)) {
        combo->addItem(entry);
        combo->setText(entry);
    }
    return false;
}

void KlokkWin::JobCombo_Click()
{
    if (!session().startupDone() || m_fillingLists || JobCombo->listIndex() < 0)
        return;
    const QString entry = JobCombo->text();
    if (entry != session().klokkState().currentJob) {
        KlokkIn(entry, true);
        Refresh_Enterprise();
        TextUtil->setText(QString());
    }
    // The choice is made: the list closes, as it does when the search box is left.
    if (JobCombo->hasFocus()) {
        InOutButton->setFocus();
        JobCombo->setVisible(false);
    }
}

void KlokkWin::JobCombo_LostFocus()
{
    // Handled once the focus has arrived: back in the search box the list stays open.
    QTimer::singleShot(0, widget(), [this] {
        const tk::Control* active = activeControl();
        if (active != TextUtil && active != JobCombo)
            JobCombo->setVisible(false);
    });
}

void KlokkWin::PersonalCombo_Click()
{
    if (!session().startupDone() || m_fillingLists)
        return;
    PersonalTextOnFocus = PersonalCombo->text();
    if (PersonalTextOnFocus == session().klokkState().currentJob)
        return;
    KlokkIn(PersonalTextOnFocus, false);
    Refresh_Enterprise();
}

void KlokkWin::PersonalCombo_GotFocus()
{
    PersonalTextOnFocus = PersonalCombo->text();
}

void KlokkWin::PersonalCombo_LostFocus()
{
    const QString text = PersonalCombo->text();
    if (text == PersonalTextOnFocus)
        return;
    if (LocalJobs)
        Check_Job(text, *LocalJobs, *PersonalCombo);
    KlokkIn(PersonalCombo->text(), false);
    Refresh_Enterprise();
}

void KlokkWin::MRUCombo_Click()
{
    if (!session().startupDone() || m_fillingLists)
        return;
    const QString text = MRUCombo->text();
    if (text == session().klokkState().currentJob)
        return;
    KlokkIn(text, true);
    MRUTextOnFocus = MRUCombo->text();
    Refresh_Enterprise();
}

void KlokkWin::MRUCombo_GotFocus()
{
    MRUTextOnFocus = MRUCombo->text();
}

void KlokkWin::MRUCombo_LostFocus()
{
    const QString text = MRUCombo->text();
    if (text == MRUTextOnFocus)
        return;
    if (LocalJobs)
        Check_Job(text, *LocalJobs, *PersonalCombo);
    KlokkIn(MRUCombo->text(), true);
    Refresh_Enterprise();
}

void KlokkWin::TextUtil_Change()
{
    const QString text = TextUtil->text();
    // An emptied box shows every job again, also while there is no current job.
    if ((!text.isEmpty() && text == session().klokkState().currentJob) || text == SearchText)
        return;
    SearchText = SearchFilterOf(text);
    FillJobCombo();
}

void KlokkWin::TextUtil_GotFocus()
{
    m_searchBoxLeftPending = false;
    const double top = TextUtil->top() + TextUtil->height();
    // A window too low for the list still shows a line of it rather than none.
    const double listHeight = std::max(height() - top - 350, TextUtil->height());
    JobCombo->move(TextUtil->left(), top, TextUtil->width(), listHeight);
    JobCombo->setVisible(true);
    if (QWidget* list = JobCombo->widget())
        list->raise();
    // The user is about to type: the texts the filter searches are read now rather than at the first key.
    m_companyJobs->prepareSearch();
}

void KlokkWin::TextUtil_LostFocus()
{
    // Handled once the event that moved the focus is done, so that a click into the company list
    // picks its entry before the list is hidden.
    if (m_searchBoxLeftPending)
        return;
    m_searchBoxLeftPending = true;
    QTimer::singleShot(0, widget(), [this] {
        if (!m_searchBoxLeftPending)
            return;
        m_searchBoxLeftPending = false;
        HandleSearchBoxLeft();
    });
}

void KlokkWin::HandleSearchBoxLeft()
{
    // Into the list by keys (or by a click that chose nothing yet), the list stays open.
    if (activeControl() == JobCombo && JobCombo->visible())
        return;
    JobCombo->setVisible(false);
    const QString typed = TrimBlanks(TextUtil->text());
    if (JobCombo->listCount() != 0 || !typed.contains(QStringLiteral(" : ")))
        return;
    if (EnterpriseOn && !session().settings().canAddJobs) {
        tk::Platform::current().messageBox(tr("Use Admin button to get access to the Enterprise Job list"),
                                           tk::MessageIcon::Information);
        return;
    }
    if (CompanyLocal && CompanyDb && CompanyDb->isReadOnly()) {
        tk::Platform::current().messageBox(
            tr("The company database can be read but not written, so the job \"%1\" cannot be added to its "
               "job list.")
                .arg(SplitTypedJob(typed).id),
            tk::MessageIcon::Information);
        return;
    }
    if ((EnterpriseOn || CompanyLocal) && CompanyJobs) {
        if (!Check_Job(TextUtil->text(), *CompanyJobs, *JobCombo)) {
            TextUtil->setText(QString());
            SearchText.clear();
            FillJobCombo();
        }
    }
}

void KlokkWin::TextUtil_KeyDown(int& keyCode, int shift)
{
    switch (keyCode) {
    case tk::Vk::Escape:
        keyCode = 0;
        if (TextUtil->text().isEmpty())
            InOutButton->setFocus();
        TextUtil->setText(QString());
        break;
    case tk::Vk::Down:
        if (shift == 0 && JobCombo->visible() && JobCombo->enabled() && JobCombo->listCount() > 0) {
            keyCode = 0;
            JobCombo->setFocus();
        }
        break;
    default:
        break;
    }
}

void KlokkWin::TextUtil_DblClick()
{
    if (TextUtil->text().isEmpty())
        InOutButton->setFocus();
}

// ---------------------------------------------------------------------------------------------
// The window's life

void KlokkWin::Form_Load()
{
    session().setBoardUsers({});
    m_msgShown = QVector<bool>(UserGrid->rows() + 1, false);

    Admin = std::make_unique<AdminForm>(session());
    Admin->EnterpriseInit = [this] { Enterprise_Init(); };
    LoadSettings(*Admin);
    MessageWindow = std::make_unique<Message>(session());
    MessageWindow->load();
    for (const QString& icon : {QStringLiteral("In"), QStringLiteral("Out"), QStringLiteral("Alert")})
        KlokkIcon(icon);

    LoadFormProperties(*this, PropertyTable, session().tipsShown());

    if (m_records->open(RecordDbPath)) {
        KlokkGrid->refresh();
    } else if (!RecordDbPath.isEmpty()) {
        // The rest of the program works without the records, so the user is told and it goes on.
        tk::Platform::current().messageBox(tr("Your klokk records cannot be used: %1\n\nThe program goes "
                                              "on, but you cannot klokk in or out until the file is "
                                              "mended or moved away.")
                                               .arg(m_records->problem()),
                                           tk::MessageIcon::Warning);
    }

    session().setKlokkedIn(false);
    KlokkOutLook();
    Enterprise_Init();
    if (EnterpriseOn) {
        ApplyPollDelay(session().settings(), PollInterval, *RefreshTimer);
        RefreshTimer->setEnabled(true);
        JobCombo->setEnabled(true);
    } else {
        RefreshTimer->setEnabled(false);
        JobCombo->setEnabled(CompanyLocal);
    }
    SearchText.clear();
    InOutButton->setFocus();
    TrayActions actions;
    actions.chooseRecentJob = [this](int position) { ChooseRecentJob(position); };
    actions.klokkOut = [this] { InOutButton_Click(); };
    actions.summary = [this] { SummaryButton_Click(); };
    actions.newestKlokkIn = [this] { return Records().newestKlokkInTime(); };
    Tray = std::make_unique<KlokkTray>(session(), *widget(), std::move(actions));
    AwayWatch = MakeAwayWatch();
}

void KlokkWin::Form_Resize()
{
    if (const auto h = GrownGridExtent(height(), KlokkGrid->top(), 465))
        KlokkGrid->setHeight(*h);
    if (const auto h = GrownGridExtent(height(), UserGrid->top(), 465))
        UserGrid->setHeight(*h);
    if (const auto w = GrownGridExtent(width(), UserGrid->left(), 210))
        UserGrid->setWidth(*w);
    if (!EnterpriseOn)
        return;
    if (windowState() == tk::WindowState::Minimized) {
        RefreshTimer->setInterval(2 * PollInterval);
    } else {
        RefreshTimer->setInterval(PollInterval);
        Refresh_Enterprise();
    }
}

void KlokkWin::Form_Paint()
{
    // Only the first paint shows the newest record: later ones come from focus changes and closed
    // popups, and moving then would make the user's click into the grid edit another row.
    if (m_painted)
        return;
    m_painted = true;
    m_records->showNewest();
}

bool KlokkWin::IsJobList(const tk::Control* control) const
{
    return control == JobCombo || control == PersonalCombo || control == MRUCombo;
}

void KlokkWin::Form_KeyDown(int& keyCode, int shift)
{
    if (HandleFormKey(*this, PropertyTable.get(), keyCode, shift))
        return;
    const tk::Control* active = activeControl();
    if (active == KlokkGrid || active == TextUtil)
        return;
    if (active == JobCombo) {
        // The list's own keys walk and choose; Esc goes back to the search box.
        if (keyCode == tk::Vk::Escape) {
            keyCode = 0;
            TextUtil->setFocus();
        }
        return;
    }
    if (IsJobList(active)) {
        if (keyCode == tk::Vk::Enter)
            keyCode = tk::Vk::Tab;
        else if (keyCode >= tk::Vk::Left && keyCode <= tk::Vk::Down)
            keyCode = 0;
        return;
    }
    // Tab still moves the focus between the controls.
    if (keyCode == tk::Vk::Tab)
        return;
    keyCode = 0;
}

void KlokkWin::Form_KeyPress(int& keyAscii)
{
    static const QStringList typingControls = {QStringLiteral("KlokkGrid"), QStringLiteral("TextUtil"),
                                               QStringLiteral("JobCombo"), QStringLiteral("PersonalCombo"),
                                               QStringLiteral("MRUCombo")};
    const tk::Control* active = activeControl();
    if (keyAscii == tk::Vk::Tab)
        return;
    if (!active || !typingControls.contains(active->name()))
        keyAscii = 0;
}

void KlokkWin::SummaryButton_Click()
{
    RepGen rep(session());
    rep.showModal();
}

void KlokkWin::NotesButton_Click()
{
    if (!NotesWindow)
        NotesWindow = std::make_unique<Notes>(session());
    if (!NotesWindow->isLoaded())
        NotesWindow->load();
    NotesWindow->showModal();
}

void KlokkWin::AdmButton_Click()
{
    if (!Admin)
        return;
    if (!Admin->isLoaded())
        Admin->load();
    Admin->showModal();
    ApplyPollDelay(session().settings(), PollInterval, *RefreshTimer);
}

void KlokkWin::EndWithoutQuestions(int unloadMode)
{
    // Over a modal window the code that showed it would run on after its loop ends, with the files
    // closed: the program ends here instead, once everything is stored and closed.
    const bool overModal = QApplication::activeModalWidget() != nullptr;
    // No one may be at the screen any more (a logout): what the closing has to tell goes to the log.
    if (!dynamic_cast<tk::UnattendedPlatform*>(&tk::Platform::current()))
        tk::Platform::install(std::make_unique<tk::UnattendedPlatform>(
            tk::Platform::install(std::make_unique<tk::Platform>())));
    if (isLoaded() && !unload(unloadMode)) {
        // Already closing, at the exit question: that question is left unanswered and the closing goes on.
        for (tk::Form* form : tk::Form::loadedForms())
            if (form != this)
                form->unload(unloadMode);
        return;
    }
    if (overModal) {
        db::Database::closeAllFiles();
        std::fflush(nullptr);
        std::_Exit(EXIT_SUCCESS);
    }
}

void KlokkWin::Form_QueryUnload(int& cancel, int unloadMode)
{
    cancel = 0;
    // Every step below copes with what an earlier one could not do, so closing always ends the program.
    RefreshTimer->setEnabled(false);
    BlinkTimer->setEnabled(false);
    if (AwayWatch)
        AwayWatch->Stop();
    setWindowState(tk::WindowState::Normal);

    const bool asked = unloadMode != tk::UnloadMode::AppWindows && unloadMode != tk::UnloadMode::TaskManager;
    if (session().klokkedIn() && asked) {
        m_records->showNewest();
        IOQuery question(*this, *m_records);
        question.load();
        question.showModal();
    }

    if (NotesWindow && NotesWindow->isLoaded())
        NotesWindow->unload(unloadMode);
    if (MessageWindow && MessageWindow->isLoaded())
        MessageWindow->unload(unloadMode);
    if (Admin && Admin->isLoaded())
        Admin->unload(unloadMode);
    // Every other window open (help, summary, status, a question) stores its properties now, while the
    // local database is open: nothing may be stored after the files close.
    for (tk::Form* form : tk::Form::loadedForms())
        if (form != this)
            form->unload(unloadMode);
    Set_OFF();
    TellUnwrittenOff();
    SaveFormProperties(*this, PropertyTable, session().tipsShown());
    if (!session().appOnNetwork() && EnterpriseOn && session().settings().autoUpdateJobs)
        CopyCompanyJobsLocally();
    CloseDatabases();
    if (Tray)
        Tray->Hide();
    QCoreApplication::quit();
}

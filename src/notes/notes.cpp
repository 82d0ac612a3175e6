#include "notes/notes.h"

#include "core/session.h"
#include "formprops/formproperties.h"
#include "formprops/tableproblem.h"
#include "notes/composenote.h"
#include "startup/globals.h"
#include "storage/datacontrol.h"
#include "storage/recordset.h"
#include "toolkit/commandbutton.h"
#include "toolkit/datawidget.h"
#include "toolkit/dbgrid.h"
#include "toolkit/platform.h"
#include "toolkit/textbox.h"

namespace {

const QString NotesSource = QStringLiteral("NotesList");

} // namespace

Notes::Notes(Session& session) : PropertyForm(session, QStringLiteral("Notes"))
{
    setCaption(QStringLiteral("Notes"));
    setControlBox(false);
    // F1, Shift+F1 and Ctrl+E reach the window from the note box and the grid, as in every window.
    setKeyPreview(true);
    // The system places the window; only its size is designed.
    setWidth(9825);
    setHeight(3165);

    OKButton = add<tk::CommandButton>(QStringLiteral("OKButton"));
    OKButton->move(60, 60, 735, 315);
    OKButton->setCaption(QStringLiteral("&Exit"));

    SaveButton = add<tk::CommandButton>(QStringLiteral("SaveButton"));
    SaveButton->move(1020, 60, 735, 315);
    SaveButton->setCaption(QStringLiteral("&Save"));
    SaveButton->setToolTipText(QStringLiteral("Save textbox in table"));

    NoteText = add<tk::TextBox>(QStringLiteral("NoteText"));
    NoteText->setMultiLine(true);
    NoteText->move(1800, 0, 7995, 735);

    JobText = add<tk::TextBox>(QStringLiteral("JobText"));
    JobText->move(60, 420, 1695, 315);

    NotesData = add<tk::DataWidget>(QStringLiteral("NotesData"));
    NotesData->move(2640, 1860, 2475, 375);
    NotesData->setCaption(QStringLiteral("NotesData"));
    NotesData->data()->setExclusive(true);
    NotesData->data()->setReadOnly(false);
    NotesData->data()->setRecordSource(NotesSource);

    NotesGrid = add<tk::DBGrid>(QStringLiteral("NotesGrid"));
    NotesGrid->move(0, 780, 9795, 2415);
    NotesGrid->bind(NotesData);
    // The note column is as wide as the note box, so a row shows what the box showed.
    tk::GridColumn jobColumn;
    jobColumn.caption = QStringLiteral("JobID");
    jobColumn.dataField = QStringLiteral("JobID");
    jobColumn.width = 1500;
    tk::GridColumn noteColumn;
    noteColumn.caption = QStringLiteral("Note");
    noteColumn.dataField = QStringLiteral("Note");
    noteColumn.width = 7995;
    NotesGrid->setColumns({jobColumn, noteColumn});
    NotesGrid->setColumnHeaders(false);
    NotesGrid->setAllowAddNew(true);
    NotesGrid->setAllowDelete(true);
    NotesGrid->setAllowUpdate(true);

    OKButton->onClick = [this] { OKButton_Click(); };
    SaveButton->onClick = [this] { SaveButton_Click(); };
}

Notes::~Notes() = default;

void Notes::Form_Load()
{
    LoadFormProperties(*this, PropertyTable, session().tipsShown());
    NotesData->data()->setDatabaseName(FormDbPath);
    // A missing or locked NotesList leaves the grid empty; saving a note reports it.
    if (!NotesData->data()->refresh()) {
    }
}

void Notes::Form_Activate()
{
    NotesGrid->setRowHeight(NoteText->height());
    JobText->setText(session().klokkState().currentJobID);
    // The window opens for writing a note: what the user types goes into the note box.
    NoteText->setFocus();

    db::DataControl* data = NotesData->data();
    if (!data->recordset() && !data->refresh())
        return; // no notes to position on; the window still opens
    db::Recordset* notes = data->recordset();
    if (!notes->moveFirst())
        return;
    // The job is compared as a value, so whatever the job box holds cannot change the search.
    if (data->findFirst(QStringLiteral("JobID"), JobText->text()) && notes->hasCurrent())
        NotesGrid->setCurrentRow(notes->absolutePosition());
}

void Notes::SaveButton_Click()
{
    const QString job = TrimSpaces(JobText->text());
    const QString note = ComposeNote(tk::Platform::current().now().date(), NoteText->text());
    if (note.isEmpty())
        return;

    QString error;
    if (!StoreNote(job, note, &error)) {
        const QString problem =
            TableProblem(NotesData->data()->database(), FormDbPath, tr("local database"), NotesSource, error);
        tk::Platform::current().messageBox(
            tr("The note could not be saved.\n%1\n\nIt is still in the note box.").arg(problem),
            tk::MessageIcon::Warning);
        return;
    }
    NoteText->setText(QString());
}

bool Notes::StoreNote(const QString& job, const QString& note, QString* error)
{
    db::DataControl* data = NotesData->data();
    if (!data->recordset() && !data->refresh()) {
        *error = data->lastError();
        return false;
    }
    db::Recordset* notes = data->recordset();
    if (!notes->addNew()) {
        *error = notes->lastError();
        return false;
    }
    if (!notes->setValue(QStringLiteral("JobID"), job) || !notes->setValue(QStringLiteral("Note"), note)) {
        *error = notes->lastError();
        notes->cancelUpdate();
        return false;
    }
    if (!notes->update(error)) {
        notes->cancelUpdate();
        return false;
    }
    // The new note is the last row; showing it is a courtesy, so a failing move is let go.
    if (!data->moveLast()) {
    }
    return true;
}

void Notes::OKButton_Click()
{
    hide();
}

void Notes::Form_QueryUnload(int& cancel, int unloadMode)
{
    (void)cancel;
    (void)unloadMode;
    SaveFormProperties(*this, PropertyTable, session().tipsShown());
}

// The presence and message board of the main window, with the Message and Status windows, driven
// through the real windows on a company file the platform reports as shared.
#include "klokkfixture.h"
#include "sshfsmount.h"
#include "windowdriver.h"

#include "company/message.h"
#include "company/settings.h"
#include "company/status.h"
#include "klokk/klokkrecords.h"
#include "toolkit/combobox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/datawidget.h"
#include "toolkit/dbgrid.h"
#include "toolkit/flexgrid.h"
#include "toolkit/listbox.h"
#include "toolkit/simplecombo.h"
#include "toolkit/textbox.h"
#include "toolkit/timer.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QScopeGuard>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Cell colours are written blue first, as 0x00BBGGRR, the reverse of the usual web order. So
// 0x00FFFF00 is blue ff, green ff, red 00, which paints as QColor(0, 255, 255), and 0x000000FF is
// pure red. Zero stands for a cell without a colour of its own, so black cannot be told from
// normal here.
constexpr quint32 kNormal = 0;
constexpr quint32 kCyan = 0x00FFFF00;
constexpr quint32 kRed = 0x000000FF;
constexpr quint32 kYellow = 0x0000FFFF;

// The company file lies in the fixture's program directory under this fixed name. A test that
// opens its company file elsewhere, as the one with the full share does, has to build the path
// itself. The cast lets callers pass a const fixture.
QString CompanyPath(const KlokkFixture& f)
{
    return const_cast<KlokkFixture&>(f).dir.file(QStringLiteral("Jobs.mdb"));
}

// Works on the program's own open connection, so a row a colleague would write appears in the same
// database the next poll reads. Without an open company database it returns false instead of
// crashing, which is why callers wrap it in QVERIFY.
bool Sql(const QString& sql, const QVariantList& values = {})
{
    return CompanyDb && CompanyDb->execute(sql, values);
}

// Makes a colleague from two parts: a row in Users and a table named after the user, which is the
// inbox. State is -1 for in, 0 for out and 1 for closed down. An invalid QVariant as the comment
// stores NULL, which the row checks show as "<null>". Pass inbox as false when the table exists
// already or is not wanted.
bool AddUser(const QString& user, const QVariant& state, const QVariant& comment = QVariant(),
             bool inbox = true)
{
    if (!Sql(QStringLiteral("INSERT INTO \"Users\" (\"User\", \"State\", \"Comment\") VALUES (?, ?, ?)"),
             {user, state, comment}))
        return false;
    if (!inbox)
        return true;
    // The inbox has the two columns that Send fills. The 90 characters of Message are the line
    // length the tests of long and cut messages count on.
    db::FieldDef from{QStringLiteral("From"), db::FieldType::Text, 20, true, false};
    db::FieldDef message{QStringLiteral("Message"), db::FieldType::Text, 90, true, false};
    return CompanyDb->createTable(user, {from, message});
}

// Puts a message straight into the recipient's inbox table, past the MessageBuffer queue the
// Message window uses, so it looks like one a colleague's program has delivered. The table name
// cannot be bound as a value, so it is quoted into the statement; that also carries names with
// unusual characters.
bool Send(const QString& from, const QString& to, const QString& text)
{
    return Sql(
        QStringLiteral("INSERT INTO %1 (\"From\", \"Message\") VALUES (?, ?)").arg(db::quoteIdentifier(to)),
        {from, text});
}

// Gives the messages as "From|Message" in the order they were inserted. Comparing the whole list
// therefore catches a lost message, a second copy and a wrong order alike.
QStringList Inbox(const QString& user)
{
    return queryRows(
        CompanyDb.get(),
        QStringLiteral("SELECT \"From\", \"Message\" FROM %1 ORDER BY rowid").arg(db::quoteIdentifier(user)));
}

// Gives "State|Comment", for example "-1|Busy". A NULL comment reads "0|<null>" and an empty one
// "0|", a difference several tests depend on. An unknown user gives an empty string through
// value(0). The name is pasted into the statement, so it must not contain a single quote.
QString UserRow(const QString& user)
{
    return queryRows(
               CompanyDb.get(),
               QStringLiteral("SELECT \"State\", \"Comment\" FROM \"Users\" WHERE \"User\" = '%1'").arg(user))
        .value(0);
}

// What a cell of the grid shows: its text and its colour as &H00BBGGRR& (0: the grid's normal colour).
QString Cell(tk::FlexGrid* grid, int row, int col)
{
    // Text and colour are read from the grid's current cell, so the current cell has to move and
    // then go back. Without the way back, a check would change which cell counts as clicked. A
    // cyan CD comes out as "CD #ffff00".
    const int keepRow = grid->row();
    const int keepCol = grid->col();
    grid->setRow(row);
    grid->setCol(col);
    const QString shown = grid->text() + QStringLiteral(" #") + QString::number(grid->cellBackColor(), 16);
    grid->setRow(keepRow);
    grid->setCol(keepCol);
    return shown;
}

// Builds the expected value in exactly the format Cell returns, so one comparison covers both text
// and colour: Shows("AB", kNormal) is "AB #0".
QString Shows(const QString& text, quint32 color)
{
    return text + QStringLiteral(" #") + QString::number(color, 16);
}

// The Status window answered: text typed into its box (unless null), then the button named pressed.
ModalAnswers::Action AnswerStatus(const QString& text, const QString& button, QString* caption = nullptr,
                                  QStringList* offered = nullptr)
{
    // Everything is captured by value, pointers included, because the action runs later, from the
    // timer of ModalAnswers. What caption and offered point to must therefore outlive the
    // ModalAnswers object that holds this action.
    return [=](QWidget* window) {
        if (caption)
            *caption = window->windowTitle();
        auto* combo = controlIn(window, QStringLiteral("StatusCombo"));
        // The list is copied before anything is typed, so it holds what the window offered when it
        // opened.
        if (auto* box = dynamic_cast<tk::SimpleCombo*>(combo); offered && box) {
            for (int i = 0; i < box->listCount(); ++i)
                offered->append(box->list(i));
        }
        // Null and empty differ here: a null text leaves the box as the window filled it, while an
        // empty one is typed and so clears it.
        if (!text.isNull())
            typeInto(lineEditOf(combo), text);
        if (tk::Control* b = controlIn(window, button))
            Click(b->widget());
    };
}

// A shared company file with the users AB (in, "Busy"), CD (out) and EF (off) beside the tester.
struct BoardFixture
{
    KlokkFixture f;
    explicit BoardFixture(const KlokkSetup& setup = SharedSetup()) : f(setup)
    {
        // The chain stops at the first failure, so a false ok can also mean that later users were
        // never added. Tests must check ok before they trust any row number.
        ok = f.ok && EnterpriseOn && AddUser(QStringLiteral("AB"), -1, QStringLiteral("Busy")) &&
             AddUser(QStringLiteral("CD"), 0) && AddUser(QStringLiteral("EF"), 1);
        // The window was loaded inside KlokkFixture, before these three users existed, so the
        // board is set up again to take them in. Set_Out then gives the tester the state 0, and
        // the refresh brings it all into the grid.
        f.win->Enterprise_Init();
        // As the start does once the lists are filled.
        f.win->Set_Out();
        f.win->Refresh_Enterprise();
    }
    // Static, so that a test can start from this setup, change the locale or add jobs, and pass it
    // on, or use it with a bare KlokkFixture that has no AB, CD and EF.
    static KlokkSetup SharedSetup()
    {
        KlokkSetup setup;
        setup.company = KlokkSetup::Company::Shared;
        return setup;
    }
    tk::FlexGrid* grid() const { return f.win->UserGrid; }
    bool ok = false;
};

/** How many pixels of a cell, as painted, stand out from its background enough to be read. */
int ReadablePixels(QTableWidget* table, int row, int col)
{
    // The cell is cut by two pixels on each side to keep grid lines and frames out of the picture.
    // The pixel at (1, 1) of what is left is taken as the background, which holds as long as no
    // text reaches that corner.
    const QRect rect = table->visualRect(table->model()->index(row, col)).adjusted(2, 2, -2, -2);
    const QImage image = table->viewport()->grab(rect).toImage();
    const QColor back = image.pixelColor(1, 1);
    // This is the relative luminance of the web accessibility guidelines: each channel is made
    // linear first and then weighted, green the most. Pure cyan gives 0.7152 + 0.0722 = 0.7874 and
    // pure red 0.2126.
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    int readable = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const double a = luminance(image.pixelColor(x, y)), b = luminance(back);
            // The lighter value goes on top, so the ratio works for dark text on light and light
            // on dark, and 0.05 keeps black from dividing by zero. White on cyan gives 1.05 /
            // 0.8374, about 1.25, and does not count; black on cyan gives 0.8374 / 0.05, about
            // 16.7, and does.
            if ((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 3)
                ++readable;
        }
    }
    return readable;
}

} // namespace

// Qt Test runs the slots in the order declared and calls a slot ending in _data first to get the
// rows for its namesake. Each test builds its own fixture, so no board carries over to the next. A
// failing QVERIFY or QCOMPARE leaves the function at once, so clean-up has to come before the
// checks or sit in a destructor or scope guard.
class TestBoardWindows : public QObject
{
    Q_OBJECT

private slots:
    void gridShowsUsersByState();
    void stateFollowsKlokking();
    void klokkShownWhileNoStatusIsTyped();
    void messageShowsBlinksAndIsAcknowledged();
    void twoMessagesFromOneSender();
    void settingsOkLeavesTheBoardAsItWas();
    void iconBlinksBetweenPolls();
    void directionControlsDoNotReverseTheBoard();
    void iconsStayWhileTheFolderIsAway();
    void clickedCellKeepsItsColour_data();
    void clickedCellKeepsItsColour();
    void pollTimerDeliversAndFollowsOthers();
    void ownStatusCell_data();
    void ownStatusCell();
    void savedStatusTextsAreOffered();
    void otherUsersCell_data();
    void otherUsersCell();
    void headerWritesToAll_data();
    void headerWritesToAll();
    void unknownRecipientIsToldInTheUsersLanguage_data();
    void unknownRecipientIsToldInTheUsersLanguage();
    void messageWindowQueues_data();
    void messageWindowQueues();
    void usersDifferingInCaseGetOneCopy_data();
    void usersDifferingInCaseGetOneCopy();
    void messageThatCannotBeQueuedIsTold();
    void messageWindowGridFillsIt();
    void statusWindowTakesTypingAndResizing();
    void statusWindowResize_data();
    void statusWindowResize();
    void lockedCompanyFileDoesNoHarm();
    void boardSaysWhenItIsNotCurrent();
    void offThatCannotBeWrittenIsTold();
    void lockedCompanyFileNeverDelaysAKlokk();
    void stateRefusedByAFullShareIsWrittenByTheNextPoll_data();
    void stateRefusedByAFullShareIsWrittenByTheNextPoll();
    void userColumnShowsWholeNames_data();
    void userColumnShowsWholeNames();
    void cellsReadUnderADarkPalette();
};

// The rows vary which text is the widest in column 0: several short names with wide letters, a
// longer header over a very short name, and one name far wider than any header.
void TestBoardWindows::userColumnShowsWholeNames_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("users");
    QTest::newRow("four-letter initials") << "User" << QStringList{"ANNE", "ROOT", "WWWW"};
    QTest::newRow("Danish header") << "Bruger" << QStringList{"AH"};
    QTest::newRow("long initials") << "User" << QStringList{"MMMMMMMMMMMMMMMMMMMM"};
}

void TestBoardWindows::userColumnShowsWholeNames()
{
    QFETCH(QString, header);
    QFETCH(QStringList, users);
    // A bare KlokkFixture is used because the header and the users must be in place before the
    // board is set up; BoardFixture would already have filled it with AB, CD and EF.
    KlokkFixture f(BoardFixture::SharedSetup());
    QVERIFY(f.ok && EnterpriseOn);
    for (const QString& user : users)
        QVERIFY(AddUser(user, 0));
    f.win->UserGrid->setFormatString(header + QStringLiteral("|Status and Messages"));
    f.win->Enterprise_Init();
    f.win->Set_Out();
    f.win->Refresh_Enterprise();
    QTableWidget* table = f.win->UserGrid->table();
    const QFontMetrics fm(table->font());
    // Qt's item views leave the focus frame margin plus one pixel free on each side of a cell's
    // text, and shorten text that does not fit in the rest. With a frame margin of 2 the text
    // needs 2 * (2 + 1) = 6 pixels more than its own width.
    const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    // Starts at row 0, so the header has to fit as well as the names.
    for (int r = 0; r < table->rowCount(); ++r) {
        const QString text = f.win->UserGrid->textMatrix(r, 0);
        QVERIFY2(fm.horizontalAdvance(text) + margins <= table->columnWidth(0),
                 qPrintable(QStringLiteral("\"%1\" needs %2 pixels in a column of %3")
                                .arg(text)
                                .arg(fm.horizontalAdvance(text) + margins)
                                .arg(table->columnWidth(0))));
    }
    // The refresh must fill the rows without putting another header in place of the one set above.
    QCOMPARE(f.win->UserGrid->textMatrix(0, 0), header);
}

void TestBoardWindows::cellsReadUnderADarkPalette()
{
    const QPalette before = QApplication::palette();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, Qt::white);
    QApplication::setPalette(dark);
    // The palette belongs to the whole application, so it must go back even when a check fails.
    // The guard is declared before the fixture and therefore runs after the fixture's windows are
    // gone.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    // Built after the palette is set, so the windows are created under the dark colours, as on a
    // desktop that is dark from the start.
    BoardFixture b;
    QVERIFY(b.ok);
    QTableWidget* table = b.grid()->table();
    QVERIFY(QTest::qWaitForWindowExposed(table->window()));
    // The header, a klokked-out user's cyan cell and a shut-down user's red one can all be read.
    for (const auto& [row, col] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{2, 0}, std::pair{3, 0}})
        QVERIFY2(ReadablePixels(table, row, col) > 10,
                 qPrintable(QStringLiteral("row %1, column %2").arg(row).arg(col)));
    // Without this check the test could pass because the cell had lost its cyan and taken the
    // palette's own readable colours.
    QCOMPARE(Cell(b.grid(), 2, 0), Shows(QStringLiteral("CD"), kCyan));
}

void TestBoardWindows::gridShowsUsersByState()
{
    BoardFixture b;
    QVERIFY(b.ok);
    tk::FlexGrid* grid = b.grid();
    QCOMPARE(grid->textMatrix(0, 0), QStringLiteral("User"));
    // Only the initials carry the state: AB with -1 keeps the normal colour, CD with 0 is cyan and
    // EF with 1 is red. The status cell beside them stays normal until it shows a message.
    QCOMPARE(Cell(grid, 1, 0), Shows(QStringLiteral("AB"), kNormal));
    QCOMPARE(Cell(grid, 1, 1), Shows(QStringLiteral("Busy"), kNormal));
    QCOMPARE(Cell(grid, 2, 0), Shows(QStringLiteral("CD"), kCyan));
    // CD's comment is NULL in the table and has to appear as an empty text, not as a word for
    // null.
    QCOMPARE(Cell(grid, 2, 1), Shows(QString(), kNormal));
    QCOMPARE(Cell(grid, 3, 0), Shows(QStringLiteral("EF"), kRed));
    // The tester registered at start and is klokked out.
    QCOMPARE(Cell(grid, 4, 0), Shows(QStringLiteral("TESTER"), kCyan));
    QCOMPARE(b.f.dir.session.boardUsers(), QStringList({"AB", "CD", "EF", "TESTER"}));
    // The colour is the cell's own, as painted.
    QCOMPARE(grid->table()->item(2, 0)->background().color(), QColor(0, 255, 255));
    // The text column reaches the grid's right edge: a message uses all of its width.
    QTableWidget* table = grid->table();
    // The left edge of column 1 plus its width must equal the viewport's width: a column starting
    // at 60 in a viewport of 300 has to be 240 wide. One pixel more would bring a scroll bar, one
    // less a gap.
    QCOMPARE(table->columnViewportPosition(1) + table->columnWidth(1), table->viewport()->width());
}

void TestBoardWindows::stateFollowsKlokking()
{
    BoardFixture b;
    QVERIFY(b.ok);
    // The test calls no refresh between the steps, so the state in the company file has to be
    // written by the klokk itself and not by a later poll.
    b.f.win->KlokkIn(QStringLiteral("7 : Seven"), true);
    QCOMPARE(UserRow(QStringLiteral("TESTER")), QStringLiteral("-1|<null>"));
    Click(b.f.win->InOutButton->widget());
    QCOMPARE(UserRow(QStringLiteral("TESTER")), QStringLiteral("0|<null>"));
    QCOMPARE(Cell(b.grid(), 4, 0), Shows(QStringLiteral("TESTER"), kCyan));
    // Closing down keeps the user's row and sets its state to 1, so the user stays on the
    // colleagues' boards, in red.
    b.f.win->Set_OFF();
    QCOMPARE(UserRow(QStringLiteral("TESTER")), QStringLiteral("1|<null>"));
}

void TestBoardWindows::klokkShownWhileNoStatusIsTyped()
{
    BoardFixture b;
    QVERIFY(b.ok);
    // With the setting left as it starts, a klokk-in followed by a refresh must leave the comment
    // NULL; this is the base the later steps are compared with.
    b.f.win->KlokkIn(QStringLiteral("7 : Seven"), true);
    b.f.win->Refresh_Enterprise();
    QCOMPARE(UserRow(QStringLiteral("TESTER")), QStringLiteral("-1|<null>"));

    ChangeSettings(b.f.dir.session, [&](Settings& s) { s.showKlokkOnBoard = true; });
    b.f.win->Refresh_Enterprise();
    // The expected time comes from the newest klokk record instead of a fixed 09:00, so board and
    // record have to agree. Of the job "7 : Seven" just the part before the colon is shown, which
    // gives a text like "In since 09:00 on 7".
    const QString in = QStringLiteral("In since %1 on 7")
                           .arg(b.f.win->Records().newestKlokkInTime().toString(QStringLiteral("HH:mm")));
    QCOMPARE(UserRow(QStringLiteral("TESTER")), QStringLiteral("-1|") + in);
    QCOMPARE(Cell(b.grid(), 4, 1), Shows(in, kNormal));

    // A status the user typed wins over the klokk, and is never cleared by the program.
    QVERIFY(Sql(QStringLiteral("UPDATE \"Users\" SET \"Comment\" = 'Dentist' WHERE \"User\" = 'TESTER'")));
    b.f.win->Refresh_Enterprise();
    QCOMPARE(UserRow(QStringLiteral("TESTER")), QStringLiteral("-1|Dentist"));
    ChangeSettings(b.f.dir.session, [&](Settings& s) { s.showKlokkOnBoard = false; });
    b.f.win->Refresh_Enterprise();
    QCOMPARE(UserRow(QStringLiteral("TESTER")), QStringLiteral("-1|Dentist"));

    // Turned off, the program's own text goes.
    QVERIFY(Sql(QStringLiteral("UPDATE \"Users\" SET \"Comment\" = NULL WHERE \"User\" = 'TESTER'")));
    // With the comment NULL again the row counts as having no typed status, so turning the setting
    // on lets the program write its own text once more.
    ChangeSettings(b.f.dir.session, [&](Settings& s) { s.showKlokkOnBoard = true; });
    b.f.win->Refresh_Enterprise();
    QCOMPARE(UserRow(QStringLiteral("TESTER")), QStringLiteral("-1|") + in);
    ChangeSettings(b.f.dir.session, [&](Settings& s) { s.showKlokkOnBoard = false; });
    b.f.win->Refresh_Enterprise();
    // The program's text is replaced by an empty string and not by NULL, hence "-1|" here and not
    // "-1|<null>". Code that looks for "no status" has to accept both.
    QCOMPARE(UserRow(QStringLiteral("TESTER")), QStringLiteral("-1|"));
    QCOMPARE(Cell(b.grid(), 4, 1), Shows(QString(), kNormal));
    // The others' rows are not the program's to write.
    QCOMPARE(UserRow(QStringLiteral("AB")), QStringLiteral("-1|Busy"));
}

void TestBoardWindows::messageShowsBlinksAndIsAcknowledged()
{
    BoardFixture b;
    QVERIFY(b.ok);
    // The text before the x's is 19 characters long, and 19 + 71 makes the full line of 90.
    const QString line = QStringLiteral("Mon 09:00 - Lunch? ") + QString(71, QLatin1Char('x'));
    QVERIFY(Send(QStringLiteral("AB"), QStringLiteral("TESTER"), line));
    b.f.win->Refresh_Enterprise();
    // A waiting message takes the place of the sender's status: AB's cell shows the message in
    // yellow, and "Busy" comes back once it is acknowledged.
    QCOMPARE(Cell(b.grid(), 1, 1), Shows(line, kYellow));
    // The whole line of 90 characters, wider than the column, is in the cell's tip.
    QCOMPARE(b.grid()->table()->item(1, 1)->toolTip(), line);
    // Makes sure the tip is really needed: if the column were wide enough for the line, the tip
    // check above would prove little.
    QVERIFY(b.grid()->table()->visualItemRect(b.grid()->table()->item(1, 1)).width() <
            b.grid()->table()->fontMetrics().horizontalAdvance(line));
    QVERIFY(b.f.win->NewMessage);
    QVERIFY(b.f.win->BlinkTimer->enabled());
    QStringList icons;
    // A name is noted when it differs from the last one noted, so three entries mean two changes,
    // such as Out, Alert, Out. Looking at a single moment could not tell a blinking icon from a
    // fixed one.
    QVERIFY(waitFor([&] {
        if (icons.isEmpty() || icons.last() != b.f.win->IconName)
            icons << b.f.win->IconName;
        return icons.size() >= 3;
    }));
    QVERIFY(icons.contains(QStringLiteral("Alert")));
    QVERIFY(icons.contains(QStringLiteral("Out")));
    // Kept in the inbox while it is on show.
    QCOMPARE(Inbox(QStringLiteral("TESTER")), QStringList({"AB|" + line}));

    // The click is the acknowledgement: it deletes the row from the inbox and puts the sender's
    // status and its tip back, without the test calling a refresh.
    QVERIFY(clickGridCell(b.grid(), 1, 1));
    QCOMPARE(Inbox(QStringLiteral("TESTER")), QStringList());
    QCOMPARE(Cell(b.grid(), 1, 1), Shows(QStringLiteral("Busy"), kNormal));
    QCOMPARE(b.grid()->table()->item(1, 1)->toolTip(), QStringLiteral("Busy"));

    // A message of a megabyte, in an inbox made without a length limit as another program may make it,
    // has a tip of a readable length.
    QVERIFY(Sql(QStringLiteral("DROP TABLE \"TESTER\"")));
    QVERIFY(Sql(QStringLiteral("CREATE TABLE \"TESTER\" (\"From\" TEXT, \"Message\" TEXT)")));
    // Six characters plus 1 << 20 letters, so 1,048,582 in all, far beyond what an ordinary inbox
    // column holds.
    const QString huge = QStringLiteral("Start ") + QString(1 << 20, QLatin1Char('w'));
    QVERIFY(Send(QStringLiteral("AB"), QStringLiteral("TESTER"), huge));
    b.f.win->Refresh_Enterprise();
    const QString tip = b.grid()->table()->item(1, 1)->toolTip();
    // The tip is the first 300 characters and then one ellipsis character, 301 in total.
    QCOMPARE(tip, huge.left(300) + QChar(0x2026));
    QVERIFY(clickGridCell(b.grid(), 1, 1));
    QVERIFY(!b.f.win->NewMessage);
    // NewMessage goes false with the click itself, but the blink timer may stop at a later tick,
    // so that is waited for. After it the icon must be the one for the klokk state, not an Alert
    // left over from the last blink.
    QVERIFY(waitFor([&] { return !b.f.win->BlinkTimer->enabled(); }));
    QCOMPARE(b.f.win->IconName, QStringLiteral("Out"));
    QVERIFY(b.f.platform().messages.isEmpty());
}

void TestBoardWindows::twoMessagesFromOneSender()
{
    BoardFixture b;
    QVERIFY(b.ok);
    // Two rows from one sender share one cell, so they have to queue: the oldest is shown first,
    // and a further poll must not move on to "two" before "one" has been clicked.
    Send(QStringLiteral("CD"), QStringLiteral("TESTER"), QStringLiteral("one"));
    Send(QStringLiteral("CD"), QStringLiteral("TESTER"), QStringLiteral("two"));
    b.f.win->Refresh_Enterprise();
    QCOMPARE(Cell(b.grid(), 2, 1), Shows(QStringLiteral("one"), kYellow));
    b.f.win->Refresh_Enterprise();
    QCOMPARE(Cell(b.grid(), 2, 1), Shows(QStringLiteral("one"), kYellow));

    // The program ends with "one" on show: the next start shows it again.
    b.f.win->Enterprise_Init();
    b.f.win->Refresh_Enterprise();
    QCOMPARE(Cell(b.grid(), 2, 1), Shows(QStringLiteral("one"), kYellow));

    QVERIFY(clickGridCell(b.grid(), 2, 1));
    // The click removes "one" and brings up "two" at once, without waiting for a poll. The next
    // click finds nothing more from CD, and the cell falls back to CD's empty status.
    QCOMPARE(Cell(b.grid(), 2, 1), Shows(QStringLiteral("two"), kYellow));
    QVERIFY(clickGridCell(b.grid(), 2, 1));
    QCOMPARE(Cell(b.grid(), 2, 1), Shows(QString(), kNormal));
    QCOMPARE(Inbox(QStringLiteral("TESTER")), QStringList());
}

void TestBoardWindows::settingsOkLeavesTheBoardAsItWas()
{
    BoardFixture b;
    QVERIFY(b.ok);
    // The poll is stopped so that what happens to the cell is the doing of the settings window and
    // the click, not of a refresh that runs in between.
    b.f.win->RefreshTimer->setEnabled(false);
    QVERIFY(Send(QStringLiteral("CD"), QStringLiteral("TESTER"), QStringLiteral("Call me")));
    b.f.win->Refresh_Enterprise();
    QCOMPARE(Cell(b.grid(), 2, 1), Shows(QStringLiteral("Call me"), kYellow));
    // The settings window opened and closed with OK, its company path as it was.
    ModalAnswers settings(
        {[](QWidget* window) { Click(controlIn(window, QStringLiteral("OKButton"))->widget()); }});
    Click(b.f.win->AdmButton->widget());
    // Two conditions, because the action is counted before it runs: answered() is already 1 while
    // the window is still open.
    QVERIFY(waitFor([&] { return settings.answered() == 1 && !QApplication::activeModalWidget(); }));
    QCOMPARE(settings.titles(), QStringList({"Klokk Administration"}));
    QCOMPARE(Cell(b.grid(), 2, 1), Shows(QStringLiteral("Call me"), kYellow));
    // With this setting on, a click in CD's status cell would open the Status window if no message
    // were there. That makes the following check strict: the message has to win over the status.
    ChangeSettings(b.f.dir.session, [&](Settings& s) { s.canSetOthersStatus = true; });
    b.f.win->RefreshTimer->setEnabled(false);

    // A click on the message acknowledges it, as before: no Status window, nothing written into CD's row.
    ModalAnswers none({[](QWidget* window) { window->close(); }});
    // No window is expected. Should one open, the action above closes it, so the test fails on its
    // title instead of hanging in a modal loop.
    QVERIFY(clickGridCell(b.grid(), 2, 1));
    // ModalAnswers looks every 20 ms, so this gives a window that opens late about ten chances to
    // be seen.
    QTest::qWait(200);
    ChangeSettings(b.f.dir.session, [&](Settings& s) { s.canSetOthersStatus = false; });
    QCOMPARE(none.titles(), QStringList());
    QCOMPARE(Inbox(QStringLiteral("TESTER")), QStringList());
    QCOMPARE(Cell(b.grid(), 2, 1), Shows(QString(), kNormal));
    QCOMPARE(UserRow(QStringLiteral("CD")), QStringLiteral("0|<null>"));
}

void TestBoardWindows::directionControlsDoNotReverseTheBoard()
{
    BoardFixture b;
    QVERIFY(b.ok);
    // "GH" with a right-to-left override inside, which would show as "HG"; its message likewise.
    const QString hostile = QStringLiteral("G") + QChar(0x202E) + QStringLiteral("H");
    QVERIFY(AddUser(hostile, -1, QStringLiteral("in") + QChar(0x2067) + QStringLiteral("side")));
    b.f.win->Enterprise_Init();
    b.f.win->Refresh_Enterprise();
    // The row is found by its name without the control character, so the grid has to drop such
    // characters when it shows a name. Zero would be the header and a negative value no row.
    const int row = gridRowOf(b.grid(), QStringLiteral("GH"));
    QVERIFY(row > 0);
    QCOMPARE(Cell(b.grid(), row, 1), Shows(QStringLiteral("inside"), kNormal));
    // The sender is stored with the control character, while the grid shows "GH". The message
    // lands in the right cell just when senders are matched by the stored name.
    QVERIFY(
        Send(hostile, QStringLiteral("TESTER"), QStringLiteral("Mon 09:00 - ") + QChar(0x202E) + "olleh"));
    b.f.win->Refresh_Enterprise();
    QCOMPARE(Cell(b.grid(), row, 1), Shows(QStringLiteral("Mon 09:00 - olleh"), kYellow));
    // The row still is that user's: a click acknowledges the message, another sets the status.
    QVERIFY(clickGridCell(b.grid(), row, 1));
    QCOMPARE(Inbox(QStringLiteral("TESTER")), QStringList());
    ChangeSettings(b.f.dir.session, [&](Settings& s) { s.canSetOthersStatus = true; });
    ModalAnswers answers({AnswerStatus(QStringLiteral("Checked"), QStringLiteral("SendButton"))});
    QVERIFY(clickGridCell(b.grid(), row, 1));
    QVERIFY(waitFor([&] { return answers.answered() == 1 && !QApplication::activeModalWidget(); }));
    ChangeSettings(b.f.dir.session, [&](Settings& s) { s.canSetOthersStatus = false; });
    // The new status reached the row with the stored name, control character included, although
    // the click was on the cleaned name. The state -1 is untouched.
    QCOMPARE(UserRow(hostile), QStringLiteral("-1|Checked"));
}

void TestBoardWindows::iconBlinksBetweenPolls()
{
    BoardFixture b;
    QVERIFY(b.ok);
    QVERIFY(Send(QStringLiteral("AB"), QStringLiteral("TESTER"), QStringLiteral("Lunch?")));
    // A poll every second, the shortest delay the settings take.
    b.f.win->RefreshTimer->setInterval(1000);
    b.f.win->Refresh_Enterprise();
    QVERIFY(b.f.win->NewMessage);
    int changes = 0;
    int polls = 0;
    QObject::connect(b.f.win->widget(), &QWidget::windowIconChanged, b.f.win->widget(), [&] { ++changes; });
    // The timer's handler is wrapped so that the polls can be counted while the real one still
    // runs. The wrapper refers to this function's local variables, so the original must be put
    // back before they go out of scope.
    const auto poll = b.f.win->RefreshTimer->onTimer;
    b.f.win->RefreshTimer->onTimer = [&] {
        ++polls;
        poll();
    };
    QTest::qWait(3000);
    b.f.win->RefreshTimer->onTimer = poll;
    // Every 500 ms: about six changes in three seconds, whatever the polls in between do.
    QVERIFY2(polls >= 2, qPrintable(QString::number(polls)));
    // One change fewer than the expected six is allowed for a slow machine. If each poll started
    // the 500 ms period afresh or set the icon back, the count would fall below five.
    QVERIFY2(changes >= 5, qPrintable(QStringLiteral("%1 changes in 3 s").arg(changes)));
}

void TestBoardWindows::iconsStayWhileTheFolderIsAway()
{
    BoardFixture b;
    QVERIFY(b.ok);
    // The program directory's icon files cannot be read, as on a share that is away.
    for (const QString& icon :
         {QStringLiteral("In.ico"), QStringLiteral("Out.ico"), QStringLiteral("Alert.ico")})
        QVERIFY(QFile::remove(b.f.dir.file(icon)));
    // The files were removed after the window had loaded, so each icon from here on has to come
    // from what the program read earlier.
    QVERIFY(Send(QStringLiteral("AB"), QStringLiteral("TESTER"), QStringLiteral("Lunch?")));
    b.f.win->Refresh_Enterprise();
    QStringList seen;
    // Both names of the blink, Alert and Out, must turn up with an icon that is not empty. A name
    // alone would not do, since it can change while the picture is missing.
    QVERIFY(waitFor([&] {
        if (!b.f.win->widget()->windowIcon().isNull() && !seen.contains(b.f.win->IconName))
            seen << b.f.win->IconName;
        return seen.size() == 2;
    }));
    QVERIFY(clickGridCell(b.grid(), 1, 1));
    // The tester has been out until now, so this asks for an icon the steps above did not show: In
    // must have been kept in memory too.
    b.f.win->KlokkIn(QStringLiteral("7 : Seven"), true);
    QCOMPARE(b.f.win->IconName, QStringLiteral("In"));
    QVERIFY(!b.f.win->widget()->windowIcon().isNull());
}

void TestBoardWindows::clickedCellKeepsItsColour_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("change"); // what a colleague does after the click: "close" or "message"
    QTest::addColumn<QColor>("painted");
    QTest::newRow("a colleague who closes turns red") << 0 << "close" << QColor(255, 0, 0);
    QTest::newRow("a new message is yellow") << 1 << "message" << QColor(255, 255, 0);
}

void TestBoardWindows::clickedCellKeepsItsColour()
{
    QFETCH(int, col);
    QFETCH(QString, change);
    QFETCH(QColor, painted);
    BoardFixture b;
    QVERIFY(b.ok);
    b.f.win->RefreshTimer->setEnabled(false);
    // AB is in (the grid's normal colour); the click writes to AB and leaves the cell current.
    ModalAnswers answers(
        {[](QWidget* window) { Click(controlIn(window, QStringLiteral("CancelButton"))->widget()); }});
    // The click opens a window, which is cancelled, so nothing is written and the sole effect is
    // that this cell is now the current one.
    QVERIFY(clickGridCell(b.grid(), 1, col));
    QVERIFY(waitFor([&] { return answers.answered() == 1 && !QApplication::activeModalWidget(); }));
    QCOMPARE(b.grid()->row(), 1);
    QCOMPARE(b.grid()->col(), col);
    if (change == QLatin1String("close"))
        QVERIFY(Sql(QStringLiteral("UPDATE \"Users\" SET \"State\" = 1 WHERE \"User\" = 'AB'")));
    else
        QVERIFY(Send(QStringLiteral("AB"), QStringLiteral("TESTER"), QStringLiteral("Lunch?")));
    b.f.win->Refresh_Enterprise();
    QTableWidget* table = b.grid()->table();
    // The focus is elsewhere, as after any click on another control.
    b.f.win->InOutButton->widget()->setFocus();
    const QRect cell = table->visualItemRect(table->item(1, col));
    const QImage image = table->viewport()->grab().toImage();
    // A point of the cell clear of its text and of a frame round it.
    const QPoint inside(cell.right() - 4, cell.center().y());
    // The grabbed image is in device pixels, the cell's rectangle in logical ones. At a ratio of 2
    // the point (100, 10) is found at (200, 20).
    QCOMPARE(image.pixelColor(inside * image.devicePixelRatio()), painted);
}

void TestBoardWindows::pollTimerDeliversAndFollowsOthers()
{
    KlokkSetup setup = BoardFixture::SharedSetup();
    setup.companyJobs = {"1|One"};
    BoardFixture b(setup);
    QVERIFY(b.ok);
    QCOMPARE(b.f.win->JobCombo->listCount(), 1);
    // Goes directly into the queue, with recipient and text alone. The sender's name is added on
    // delivery, so it arrives as "TESTER|queued".
    LocalDb->execute(
        QStringLiteral("INSERT INTO \"MessageBuffer\" (\"To\", \"Message\") VALUES ('CD', 'queued')"));
    // Another user joins and another adds a company job while the program runs.
    QVERIFY(AddUser(QStringLiteral("GH"), -1, QStringLiteral("New here")));
    QVERIFY(Sql(QStringLiteral("INSERT INTO \"Projects\" (\"JobID\", \"JobName\") VALUES ('2', 'Two')")));

    // From here the test calls no refresh itself; the timer, sped up to 100 ms, has to do the
    // delivery, the job list and the new board row.
    b.f.win->RefreshTimer->setInterval(100);
    QVERIFY(waitFor([&] { return Inbox(QStringLiteral("CD")).size() == 1; }));
    QCOMPARE(Inbox(QStringLiteral("CD")), QStringList({"TESTER|queued"}));
    QVERIFY(waitFor([&] { return b.f.win->JobCombo->listCount() == 2; }));
    QCOMPARE(b.f.win->KnownJobCount, 2);
    // The rows are in order of name, so GH takes row 4 and the tester moves down to row 5. Row
    // numbers must not be kept across a poll.
    QCOMPARE(Cell(b.grid(), 4, 0), Shows(QStringLiteral("GH"), kNormal));
    QCOMPARE(Cell(b.grid(), 4, 1), Shows(QStringLiteral("New here"), kNormal));
    QCOMPARE(Cell(b.grid(), 5, 0), Shows(QStringLiteral("TESTER"), kCyan));
    // The newcomer can be written to at once.
    QVERIFY(b.f.dir.session.boardUsers().contains(QStringLiteral("GH")));
    // Five users are on the board now, AB, CD, EF, GH and TESTER, and the entry for everyone makes
    // six.
    QVERIFY(b.f.win->MessageWindow->MessageTo->listCount() == 6);
}

void TestBoardWindows::ownStatusCell_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("saved");
    QTest::newRow("OK") << QStringLiteral("At lunch") << QStringLiteral("SendButton")
                        << QStringLiteral("0|At lunch") << QStringList();
    // The typed text is null in this row, and the test turns it into an empty string before it is
    // used, because AnswerStatus would otherwise leave the old status standing in the box.
    QTest::newRow("OK with an empty box clears")
        << QString() << QStringLiteral("SendButton") << QStringLiteral("0|") << QStringList();
    QTest::newRow("Save keeps the text for later")
        << QStringLiteral("Home office") << QStringLiteral("SaveButton") << QStringLiteral("0|Home office")
        << QStringList({"Home office"});
    QTest::newRow("Cancel writes nothing") << QStringLiteral("Typed") << QStringLiteral("CancelButton")
                                           << QStringLiteral("0|Before") << QStringList();
}

void TestBoardWindows::ownStatusCell()
{
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(QString, stored);
    QFETCH(QStringList, saved);
    BoardFixture b;
    QVERIFY(b.ok);
    // A known status to start from: with it, "cleared" reads "0|" and "left alone" reads
    // "0|Before". With a NULL comment, a Cancel that wrote nothing would prove less.
    QVERIFY(Sql(QStringLiteral("UPDATE \"Users\" SET \"Comment\" = 'Before' WHERE \"User\" = 'TESTER'")));
    b.f.win->Refresh_Enterprise();
    QString caption;
    ModalAnswers answers({AnswerStatus(typed.isNull() ? QStringLiteral("") : typed, button, &caption)});
    QVERIFY(clickGridCell(b.grid(), 4, 1));
    QVERIFY(waitFor([&] { return answers.answered() == 1 && !QApplication::activeModalWidget(); }));
    QCOMPARE(caption, QStringLiteral("TESTER Status"));
    QCOMPARE(UserRow(QStringLiteral("TESTER")), stored);
    // The grid has to show the new status as soon as the window closes. The part after the bar is
    // the expected text: "0|At lunch" gives "At lunch".
    QCOMPARE(b.grid()->textMatrix(4, 1), stored.section(QLatin1Char('|'), 1));
    QCOMPARE(queryRows(LocalDb.get(), QStringLiteral("SELECT \"Status\" FROM \"PersonalStatus\"")), saved);
    // Polling must be running again after the window has closed, whichever button closed it, or
    // the board would stop following the others.
    QVERIFY(b.f.win->RefreshTimer->enabled());
}

void TestBoardWindows::savedStatusTextsAreOffered()
{
    BoardFixture b;
    QVERIFY(b.ok);
    QStringList offered;
    // The third time a saved text is picked from the list, which is always shown.
    auto pick = [](QWidget* window) {
        auto* box = dynamic_cast<tk::SimpleCombo*>(controlIn(window, QStringLiteral("StatusCombo")));
        // QVERIFY leaves just this lambda when it fails, so the window stays open and the failure
        // is reported from here first.
        QVERIFY(box && box->listWidget()->isVisible());
        const QList<QListWidgetItem*> zoo =
            box->listWidget()->findItems(QStringLiteral("Zoo visit"), Qt::MatchExactly);
        // Exactly one entry is expected, so a text saved once must not be listed twice.
        QCOMPARE(zoo.size(), 1);
        QTest::mouseClick(box->listWidget()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          box->listWidget()->visualItemRect(zoo.first()).center());
        QCOMPARE(box->text(), QStringLiteral("Zoo visit"));
        Click(controlIn(window, QStringLiteral("SendButton"))->widget());
    };
    // One action for each time the window opens: save a text, save a second one, read the list and
    // cancel, then pick the first text. The loop below waits for each window to close before the
    // next click, as the actions are handed out strictly in order.
    ModalAnswers answers({AnswerStatus(QStringLiteral("Zoo visit"), QStringLiteral("SaveButton")),
                          AnswerStatus(QStringLiteral("At the dentist"), QStringLiteral("SaveButton")),
                          AnswerStatus(QString(), QStringLiteral("CancelButton"), nullptr, &offered), pick});
    for (int i = 1; i <= 4; ++i) {
        QVERIFY(clickGridCell(b.grid(), 4, 1));
        QVERIFY(waitFor([&] { return answers.answered() == i && !QApplication::activeModalWidget(); }));
        if (i == 2)
            QCOMPARE(UserRow(QStringLiteral("TESTER")), QStringLiteral("0|At the dentist"));
    }
    // "Zoo visit" was saved first yet comes last, so the list is not in the order of saving. The
    // list was read before the fourth window, so picking an entry cannot have affected it.
    QCOMPARE(offered, QStringList({"At the dentist", "Zoo visit"}));
    QCOMPARE(UserRow(QStringLiteral("TESTER")), QStringLiteral("0|Zoo visit"));
}

void TestBoardWindows::otherUsersCell_data()
{
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("mayChangeOthers");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("opens");
    QTest::addColumn<QString>("addressed");
    // The Status window for a colleague needs all three: a shared file, the setting and a click on
    // the status cell. Each of the other rows drops one of them or clicks the tester's own
    // initials, and must end in the Message window. The Status window has no recipient, hence the
    // empty name.
    QTest::newRow("status cell, may change others") << true << true << 1 << "CD Status" << QString();
    QTest::newRow("status cell, may not") << true << false << 1 << "Message To"
                                          << "CD";
    QTest::newRow("status cell, may, but local") << false << true << 1 << "Message To"
                                                 << "CD";
    QTest::newRow("initials") << true << true << 0 << "Message To"
                              << "CD";
    // Column -1 marks the row of the tester's own initials. Writing to oneself makes no sense, so
    // the window opens addressed to everyone.
    QTest::newRow("own initials") << true << false << -1 << "Message To"
                                  << "All";
}

void TestBoardWindows::otherUsersCell()
{
    QFETCH(bool, shared);
    QFETCH(bool, mayChangeOthers);
    QFETCH(int, col);
    QFETCH(QString, opens);
    QFETCH(QString, addressed);
    KlokkSetup setup;
    setup.company = shared ? KlokkSetup::Company::Shared : KlokkSetup::Company::Local;
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    QCOMPARE(EnterpriseOn, shared);
    QVERIFY(AddUser(QStringLiteral("CD"), 0, QStringLiteral("Old")));
    // For the local file the test adds the tester's row itself, so that the board has one; no
    // inbox is needed, since nothing is delivered to the tester here.
    if (!shared)
        QVERIFY(AddUser(QStringLiteral("TESTER"), 0, QVariant(), false));
    f.win->Enterprise_Init();
    f.win->Refresh_Enterprise();
    ChangeSettings(f.dir.session, [&](Settings& s) { s.canSetOthersStatus = mayChangeOthers; });

    QString title;
    QString to;
    // The action notes which window opened and for whom, then cancels. The recipient box is looked
    // up by name, and its absence leaves the name empty.
    ModalAnswers answers({[&](QWidget* window) {
        title = window->windowTitle();
        if (auto* recipient = controlIn(window, QStringLiteral("MessageTo")))
            to = static_cast<tk::ComboBox*>(recipient)->text();
        if (tk::Control* cancel = controlIn(window, QStringLiteral("CancelButton")))
            Click(cancel->widget());
    }});
    const int row =
        col < 0 ? gridRowOf(f.win->UserGrid, QStringLiteral("TESTER")) : gridRowOf(f.win->UserGrid, "CD");
    // The -1 of the "own initials" row becomes column 0 here; the other values pass through
    // unchanged.
    QVERIFY(clickGridCell(f.win->UserGrid, row, std::max(col, 0)));
    QVERIFY(waitFor([&] { return answers.answered() == 1 && !QApplication::activeModalWidget(); }));
    QCOMPARE(title, opens);
    QCOMPARE(to, addressed);
    // The timer polls for a shared file alone; with a local one it must still be off after the
    // window has closed.
    QCOMPARE(f.win->RefreshTimer->enabled(), shared);
    QCOMPARE(UserRow(QStringLiteral("CD")), QStringLiteral("0|Old"));
}

void TestBoardWindows::headerWritesToAll_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("header");
    QTest::newRow("English, initials") << "en_GB.UTF-8" << 0 << "User";
    QTest::newRow("Danish, initials") << "da_DK.UTF-8" << 0 << "Bruger";
    QTest::newRow("Danish, status") << "da_DK.UTF-8" << 1 << "Status og beskeder";
}

void TestBoardWindows::headerWritesToAll()
{
    QFETCH(QString, locale);
    QFETCH(int, col);
    QFETCH(QString, header);
    KlokkSetup setup = BoardFixture::SharedSetup();
    setup.locale = locale;
    BoardFixture b(setup);
    QVERIFY(b.ok);
    QCOMPARE(b.grid()->textMatrix(0, col).trimmed(), header);
    // Even one who may set the others' status writes to everyone from the header.
    ChangeSettings(b.f.dir.session, [&](Settings& s) { s.canSetOthersStatus = true; });
    QString to;
    bool messageWindow = false;
    ModalAnswers answers({[&](QWidget* window) {
        messageWindow = window == b.f.win->MessageWindow->widget();
        auto* recipient = dynamic_cast<tk::ComboBox*>(controlIn(window, QStringLiteral("MessageTo")));
        // A window without a recipient box is the wrong one. It is cancelled so that the modal
        // loop ends and the check of messageWindow below can report the failure.
        if (!recipient) {
            Click(controlIn(window, QStringLiteral("CancelButton"))->widget());
            return;
        }
        to = recipient->text();
        typeInto(lineEditOf(controlIn(window, QStringLiteral("MessageText"))), QStringLiteral("Hej"));
        Click(controlIn(window, QStringLiteral("OKButton"))->widget());
    }});
    b.f.win->RefreshTimer->setEnabled(false);
    QVERIFY(clickGridCell(b.grid(), 0, col));
    QVERIFY(waitFor([&] { return answers.answered() == 1 && !QApplication::activeModalWidget(); }));
    // Put back before the checks, as a failing check leaves the function at once.
    ChangeSettings(b.f.dir.session, [&](Settings& s) { s.canSetOthersStatus = false; });
    QVERIFY(messageWindow);
    // The list's word for everyone, in the user's language.
    QCOMPARE(to, locale.startsWith(QLatin1String("da")) ? QStringLiteral("Alle") : QStringLiteral("All"));
    QVERIFY(b.f.platform().messages.isEmpty());
    // Queued for the three others, or already delivered by the poll that follows the click.
    QStringList reached;
    for (const QString& user : {QStringLiteral("AB"), QStringLiteral("CD"), QStringLiteral("EF")}) {
        // The inboxes are read, not the queue, so the message must have been delivered although
        // the test calls no refresh. Each inbox must hold exactly one message, so a double
        // delivery fails too.
        if (Inbox(user) == QStringList({QStringLiteral("TESTER|Mon 09:00 - Hej")}))
            reached << user;
    }
    QCOMPARE(reached, QStringList({"AB", "CD", "EF"}));
}

void TestBoardWindows::unknownRecipientIsToldInTheUsersLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("told");
    // "Bruger" is the Danish header for the user column and no user's name, so in neither language
    // may it be taken as a word for everyone.
    QTest::newRow("English") << "en_GB.UTF-8"
                             << "Bruger"
                             << "There is no other user \"Bruger\" on the board";
    QTest::newRow("Danish") << "da_DK.UTF-8"
                            << "Bruger"
                            << "Der er ingen anden bruger \"Bruger\" på tavlen";
    QTest::newRow("Danish, All with nobody else") << "da_DK.UTF-8"
                                                  << "All"
                                                  << "Der er ingen andre på tavlen";
}

void TestBoardWindows::unknownRecipientIsToldInTheUsersLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, to);
    QFETCH(QString, told);
    KlokkSetup setup = BoardFixture::SharedSetup();
    setup.locale = locale;
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    // For the "All" row nobody is added, so the tester is alone on the board and there is no one
    // to write to.
    if (to != QLatin1String("All"))
        QVERIFY(AddUser(QStringLiteral("CD"), 0));
    f.win->Enterprise_Init();
    f.win->RefreshTimer->setEnabled(false);
    Message& window = *f.win->MessageWindow;
    window.MessageTo->setText(to);
    window.MessageText->setText(QString());
    bool stayedOpen = false;
    // showModal does not return until the window closes, so the user's part is put into the event
    // queue first and runs inside the window's own loop. A call placed after showModal would come
    // too late.
    QTimer::singleShot(0, [&] {
        if (QTest::qWaitForWindowExposed(window.widget()))
            typeInto(window.MessageText->lineEdit(), QStringLiteral("Hej"));
        Click(window.OKButton->widget());
        stayedOpen = window.visible();
        // Ends the modal loop in every case. After the refused message the window is still open,
        // and showModal would otherwise never return.
        window.hide();
    });
    window.showModal();
    QVERIFY(stayedOpen);
    QCOMPARE(f.platform().messages.size(), 1);
    // Only the beginning is compared, since the text goes on after the part given in the table.
    QVERIFY2(f.platform().messages.first().startsWith(told), qPrintable(f.platform().messages.first()));
    QCOMPARE(queryRows(LocalDb.get(), QStringLiteral("SELECT \"To\" FROM \"MessageBuffer\"")), QStringList());
}

void TestBoardWindows::messageWindowQueues_data()
{
    QTest::addColumn<QString>("to");
    // Texts typed; "send", "ok", "cancel" press the buttons, "enter" types Enter where the focus is.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("queued");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QString>("told"); // a part of the one message the user is told, or empty for none
    // The fixture's clock stands at 2 March 2026, a Monday, at 09:00, which gives this
    // 12-character start of each message.
    const QString line = QStringLiteral("Mon 09:00 - ");
    const QString noOne = QStringLiteral("the message was not sent");
    QTest::newRow("All, not the sender")
        << "All" << QStringList({"Hi", "ok"})
        << QStringList({"AB|" + line + "Hi", "CD|" + line + "Hi", "EF|" + line + "Hi"}) << "Hi"
        << "";
    // The recipient is matched without regard to case, and the queue gets the name as the board
    // has it: "cd" is queued for CD.
    QTest::newRow("small letters") << "cd" << QStringList({"Hi", "ok"}) << QStringList({"CD|" + line + "Hi"})
                                   << "Hi"
                                   << "";
    QTest::newRow("User means All") << "User" << QStringList({"x", "ok"})
                                    << QStringList(
                                           {"AB|" + line + "x", "CD|" + line + "x", "EF|" + line + "x"})
                                    << "x"
                                    << "";
    QTest::newRow("the sender") << "TESTER" << QStringList({"me", "ok"}) << QStringList() << "me"
                                << "no other user \"TESTER\"";
    QTest::newRow("a name that is no user")
        << "Bruger" << QStringList({"Hej", "ok"}) << QStringList() << "Hej"
        << "no other user \"Bruger\" on the board: " + noOne;
    QTest::newRow("a name that is no user, by Send")
        << "XY" << QStringList({"Hej", "send"}) << QStringList() << "Hej" << noOne;
    // A message already queued by Send must not be queued again by OK, Enter or a second Send. It
    // counts as new once the text or the recipient differs, as the two rows with a change in
    // between show.
    QTest::newRow("Send then OK queues once")
        << "CD" << QStringList({"Hi", "send", "ok"}) << QStringList({"CD|" + line + "Hi"}) << "Hi"
        << "";
    QTest::newRow("Send then Enter queues once")
        << "CD" << QStringList({"Hi", "send", "enter", "enter", "enter"})
        << QStringList({"CD|" + line + "Hi"}) << "Hi"
        << "";
    QTest::newRow("Send twice queues once")
        << "CD" << QStringList({"Hi", "send", "send", "ok"}) << QStringList({"CD|" + line + "Hi"}) << "Hi"
        << "";
    QTest::newRow("Send, change, OK queues two")
        << "CD" << QStringList({"Hi", "send", "Ho", "ok"})
        << QStringList({"CD|" + line + "Hi", "CD|" + line + "Ho"}) << "Ho"
        << "";
    QTest::newRow("Send, other recipient, Send queues two")
        << "CD" << QStringList({"Hi", "send", "to AB", "send", "cancel"})
        << QStringList({"CD|" + line + "Hi", "AB|" + line + "Hi"}) << ""
        << "";
    // Cancel closes the window and empties the text, but does not take back what Send has queued.
    // After OK the text stays in the box, as the other rows expect.
    QTest::newRow("Cancel after Send keeps what was sent")
        << "CD" << QStringList({"Hi", "send", "cancel"}) << QStringList({"CD|" + line + "Hi"}) << ""
        << "";
    QTest::newRow("blank text queues nothing") << "CD" << QStringList({"   ", "ok"}) << QStringList() << "   "
                                               << "";
    // The box takes 80 characters, so "more" is dropped while typing. The start of the line takes
    // 12 of the 90, which leaves 78 for the text, so the final "yz" is cut in the queue but still
    // stands in the box.
    const QString eighty = QString(78, QLatin1Char('m')) + QStringLiteral("yz");
    QTest::newRow("80 characters are cut to a line of 90")
        << "CD" << QStringList({eighty + QStringLiteral("more"), "ok"})
        << QStringList({"CD|" + line + QString(78, QLatin1Char('m'))}) << eighty << "";
}

void TestBoardWindows::messageWindowQueues()
{
    QFETCH(QString, to);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, queued);
    QFETCH(QString, textAfter);
    QFETCH(QString, told);
    BoardFixture b;
    QVERIFY(b.ok);
    Message& window = *b.f.win->MessageWindow;
    // Held off so that the queue can be seen before a poll delivers it.
    b.f.win->RefreshTimer->setEnabled(false);
    window.MessageTo->setText(to);
    window.MessageText->setText(QString());
    QTimer::singleShot(0, [&] {
        QVERIFY(QTest::qWaitForWindowExposed(window.widget()));
        for (const QString& step : steps) {
            if (step == QLatin1String("send")) {
                Click(window.SendButton->widget());
            } else if (step == QLatin1String("ok")) {
                Click(window.OKButton->widget());
            } else if (step == QLatin1String("cancel")) {
                Click(window.CancelButton->widget());
            } else if (step == QLatin1String("enter")) {
                // An earlier Enter may already have closed the window. Keys sent after that would
                // go to another window's control or to none.
                if (window.visible())
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            } else if (step.startsWith(QLatin1String("to "))) {
                // Three characters are cut off, so "to AB" types "AB" into the recipient box.
                typeInto(lineEditOf(window.MessageTo), step.mid(3));
            } else {
                typeInto(window.MessageText->lineEdit(), step);
            }
        }
        // A message the user is told about leaves the window open to put it right.
        QCOMPARE(window.visible(), !told.isEmpty());
        if (window.visible())
            window.hide();
    });
    window.showModal();
    QVERIFY(!window.visible());
    QCOMPARE(b.f.platform().messages.size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty())
        QVERIFY2(b.f.platform().messages.first().contains(told), qPrintable(b.f.platform().messages.first()));
    QCOMPARE(queryRows(LocalDb.get(),
                       QStringLiteral("SELECT \"To\", \"Message\" FROM \"MessageBuffer\" ORDER BY rowid")),
             queued);
    QCOMPARE(window.MessageText->text(), textAfter);
    // With no recordset the value is -1, which no queue length equals, so a grid without data
    // fails even when the queue is meant to be empty.
    QCOMPARE(window.MessageData->recordset() ? window.MessageData->recordset()->recordCount() : -1,
             int(queued.size()));

    // The next poll delivers them and the window's grid follows.
    b.f.win->Refresh_Enterprise();
    QCOMPARE(queryRows(LocalDb.get(), QStringLiteral("SELECT \"To\" FROM \"MessageBuffer\"")), QStringList());
    for (const QString& row : std::as_const(queued)) {
        // "CD|Mon 09:00 - Hi" is split at its first bar into the inbox to look in and the text;
        // delivery puts the sender in front, giving "TESTER|Mon 09:00 - Hi".
        const QString user = row.section(QLatin1Char('|'), 0, 0);
        QVERIFY(Inbox(user).contains(QStringLiteral("TESTER|") + row.section(QLatin1Char('|'), 1)));
    }
    QCOMPARE(window.MessageData->recordset()->recordCount(), 0);
}

void TestBoardWindows::usersDifferingInCaseGetOneCopy_data()
{
    QTest::addColumn<QString>("to");
    QTest::newRow("All") << "All";
    QTest::newRow("the row in small letters") << "gh";
    QTest::newRow("the row in capitals") << "GH";
}

void TestBoardWindows::usersDifferingInCaseGetOneCopy()
{
    QFETCH(QString, to);
    BoardFixture b;
    QVERIFY(b.ok);
    // Two rows of one user, as an older program or a hand edit leaves them; the inbox is one table.
    QVERIFY(AddUser(QStringLiteral("GH"), 0));
    // No second inbox is made: SQLite compares table names without regard to case, so "gh" and
    // "GH" are one table and creating it twice would fail.
    QVERIFY(AddUser(QStringLiteral("gh"), 0, QVariant(), false));
    b.f.win->Enterprise_Init();
    Message& window = *b.f.win->MessageWindow;
    b.f.win->RefreshTimer->setEnabled(false);
    window.MessageTo->setText(to);
    window.MessageText->setText(QString());
    QTimer::singleShot(0, [&] {
        if (QTest::qWaitForWindowExposed(window.widget()))
            typeInto(window.MessageText->lineEdit(), QStringLiteral("Once"));
        Click(window.OKButton->widget());
        if (window.visible())
            window.hide();
    });
    window.showModal();
    b.f.win->Refresh_Enterprise();
    // Both rows lead to the same inbox, so writing once for each row would leave two copies here,
    // whether the recipient was All or one of the spellings.
    QCOMPARE(Inbox(QStringLiteral("GH")), QStringList({QStringLiteral("TESTER|Mon 09:00 - Once")}));
}

void TestBoardWindows::messageThatCannotBeQueuedIsTold()
{
    BoardFixture b;
    QVERIFY(b.ok);
    Message& window = *b.f.win->MessageWindow;
    // A queue row longer than the table takes is refused by the local file.
    QVERIFY(LocalDb->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"MessageBuffer\" "
                                            "BEGIN SELECT RAISE(ABORT, 'the queue is full'); END")));
    window.MessageTo->setText(QStringLiteral("CD"));
    window.MessageText->setText(QString());
    QTimer::singleShot(0, [&] {
        if (QTest::qWaitForWindowExposed(window.widget()))
            typeInto(window.MessageText->lineEdit(), QStringLiteral("Hello"));
        Click(window.OKButton->widget());
        if (window.visible())
            window.hide();
    });
    window.showModal();
    // The trigger makes every insert fail with its own text. The user gets one message box with
    // three things in it: that the queueing failed, for whom, and the database's reason.
    QCOMPARE(b.f.platform().messages.size(), 1);
    QVERIFY(b.f.platform().messages.first().contains(QStringLiteral("could not be queued")));
    QVERIFY(b.f.platform().messages.first().contains(QStringLiteral("CD")));
    QVERIFY(b.f.platform().messages.first().contains(QStringLiteral("the queue is full")));
    QCOMPARE(queryRows(LocalDb.get(), QStringLiteral("SELECT \"To\" FROM \"MessageBuffer\"")), QStringList());

    // Once the queue takes rows again, OK with the very same text queues it: it was never queued.
    QVERIFY(LocalDb->execute(QStringLiteral("DROP TRIGGER refuse")));
    // Nothing is typed this time; the window still holds the recipient and the text of the failed
    // try. If the failed try had been remembered as sent, this OK would be skipped as a repeat.
    QTimer::singleShot(0, [&] {
        Click(window.OKButton->widget());
        if (window.visible())
            window.hide();
    });
    window.showModal();
    QCOMPARE(queryRows(LocalDb.get(), QStringLiteral("SELECT \"To\", \"Message\" FROM \"MessageBuffer\"")),
             QStringList({"CD|Mon 09:00 - Hello"}));
    QCOMPARE(b.f.platform().messages.size(), 1);
}

void TestBoardWindows::messageWindowGridFillsIt()
{
    BoardFixture b;
    QVERIFY(b.ok);
    Message& window = *b.f.win->MessageWindow;
    QRect shown;
    QRect grown;
    QTimer::singleShot(0, [&] {
        if (QTest::qWaitForWindowExposed(window.widget())) {
            shown = window.MessageGrid->widget()->geometry();
            // The user drags the window's lower edge down.
            window.widget()->resize(window.widget()->width(), window.widget()->height() + 150);
            // The layout follows the new window size a little later, so the test waits for the
            // grid to grow before it measures.
            waitFor([&] { return window.MessageGrid->widget()->height() > shown.height(); }, 10000);
            grown = window.MessageGrid->widget()->geometry();
        }
        window.hide();
    });
    window.showModal();
    // Every row of the grid lies inside the window, and a taller window shows more of the queue.
    QVERIFY(shown.isValid());
    // The window is still 150 pixels taller than when the first rectangle was taken, so that much
    // is subtracted to compare with its height back then.
    QVERIFY2(shown.bottom() < window.widget()->height() - 150, qPrintable(QString::number(shown.bottom())));
    QCOMPARE(grown.height(), shown.height() + 150);
}

void TestBoardWindows::statusWindowTakesTypingAndResizing()
{
    BoardFixture b;
    QVERIFY(b.ok);
    QSize before;
    QSize after;
    ModalAnswers answers({[&](QWidget* window) {
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto* box = controlIn(window, QStringLiteral("StatusCombo"));
        before = box->widget()->size();
        window->resize(window->width() + 90, window->height() + 60);
        waitFor([&] { return box->widget()->size() != before; }, 10000);
        after = box->widget()->size();
        // Typed at once, without a click into the box first; Enter is OK.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Away"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }});
    QVERIFY(clickGridCell(b.grid(), 4, 1));
    QVERIFY(waitFor([&] { return answers.answered() == 1 && !QApplication::activeModalWidget(); }));
    QCOMPARE(UserRow(QStringLiteral("TESTER")), QStringLiteral("0|Away"));
    QCOMPARE(after, before + QSize(90, 60));
}

void TestBoardWindows::statusWindowResize_data()
{
    // The box follows the window by fixed differences taken from the designed size: 2550 - 1930 =
    // 620 in height and 3615 - 2175 = 1440 in width. So a height of 1995 gives 1375, and a width
    // of 5010 gives 3570.
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("boxHeight");
    QTest::addColumn<double>("boxWidth");
    // The box stands at left 1200, top 120, 2292 x 2325 as designed; shown at its designed 3615 x 2550
    // the window made it 2175 x 1930. Sizes are whole pixels of 15 twips.
    QTest::newRow("lower") << 1995.0 << 3615.0 << 1375.0 << 2175.0;
    // 1005 - 620 would leave just 385, so the height stays at 1930. The width is handled on its
    // own and still follows.
    QTest::newRow("too low for the height rule") << 1005.0 << 5010.0 << 1930.0 << 3570.0;
    // 1800 - 1440 would leave 360, so the width stays at 2175 while the height becomes 3000 - 620
    // = 2380.
    QTest::newRow("too narrow for the width rule") << 3000.0 << 1800.0 << 2380.0 << 2175.0;
}

void TestBoardWindows::statusWindowResize()
{
    QFETCH(double, height);
    QFETCH(double, width);
    QFETCH(double, boxHeight);
    QFETCH(double, boxWidth);
    BoardFixture b;
    QVERIFY(b.ok);
    Status window(b.f.dir.session);
    window.load();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(window.widget()));
    window.setHeight(height);
    window.setWidth(width);
    // The result is not checked here; if the time runs out, the comparisons below fail and show
    // the actual sizes.
    waitFor(
        [&] { return window.StatusCombo->width() == boxWidth && window.StatusCombo->height() == boxHeight; },
        2000);
    QCOMPARE(window.height(), height);
    QCOMPARE(window.width(), width);
    QCOMPARE(window.StatusCombo->height(), boxHeight);
    QCOMPARE(window.StatusCombo->width(), boxWidth);
    window.unload();
}

void TestBoardWindows::lockedCompanyFileDoesNoHarm()
{
    BoardFixture b;
    QVERIFY(b.ok);
    LocalDb->execute(
        QStringLiteral("INSERT INTO \"MessageBuffer\" (\"To\", \"Message\") VALUES ('CD', 'waits')"));
    QProcess holder;
    holder.start(QStringLiteral(KLOKK_LOCK_HELPER), {CompanyPath(b.f), QStringLiteral("exclusive"),
                                                     QStringLiteral("rw"), QStringLiteral("hold")});
    // The helper reports once it has the file. Going on earlier could let the klokk-in through
    // before the lock is there.
    QVERIFY(holder.waitForReadyRead(10000));
    QVERIFY(holder.readLine().startsWith("opened"));
    // A klokk-in whose state cannot be written, and a poll that cannot read: nothing is lost.
    b.f.win->KlokkIn(QStringLiteral("7 : Seven"), true);
    b.f.win->Refresh_Enterprise();
    QVERIFY(b.f.dir.session.klokkState().klokkedIn);
    QCOMPARE(Cell(b.grid(), 1, 1), Shows(QStringLiteral("Busy"), kNormal));
    QCOMPARE(queryRows(LocalDb.get(), QStringLiteral("SELECT \"To\" FROM \"MessageBuffer\"")),
             QStringList({"CD"}));
    QVERIFY(b.f.platform().messages.isEmpty());
    holder.write("\n");
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
    // The file still has the old state after the lock is gone, which proves that the klokk-in
    // really was refused and that the poll below is what repairs it.
    QCOMPARE(UserRow(QStringLiteral("TESTER")), QStringLiteral("0|<null>"));
    b.f.win->Refresh_Enterprise();
    QCOMPARE(Inbox(QStringLiteral("CD")), QStringList({"TESTER|waits"}));
    // The state the klokk-in could not write is written by the poll.
    QCOMPARE(UserRow(QStringLiteral("TESTER")), QStringLiteral("-1|<null>"));
    QCOMPARE(Cell(b.grid(), 4, 0), Shows(QStringLiteral("TESTER"), kNormal));
}

// Another program that holds the company file alone until its input is closed.
class FileHolder
{
public:
    explicit FileHolder(const QString& path)
    {
        m_process.start(QStringLiteral(KLOKK_LOCK_HELPER),
                        {path, QStringLiteral("exclusive"), QStringLiteral("rw"), QStringLiteral("hold")});
        // The constructor waits until the helper reports the file as opened, so the lock stands
        // when it returns. Callers must check held(), or the test would run against a free file.
        m_held = m_process.waitForReadyRead(10000) && m_process.readLine().startsWith("opened");
    }
    // Frees the file when a failing check leaves the test early. As the holder is declared after
    // the fixture, this happens before the fixture closes its windows.
    ~FileHolder() { release(); }
    bool held() const { return m_held; }
    bool release()
    {
        // Makes a second call harmless: a test may release the file itself, and the destructor
        // then finds the helper ended.
        if (m_process.state() == QProcess::NotRunning)
            return true;
        m_process.write("\n");
        m_process.closeWriteChannel();
        return m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
    bool m_held = false;
};

void TestBoardWindows::boardSaysWhenItIsNotCurrent()
{
    BoardFixture b;
    QVERIFY(b.ok);
    QVERIFY(b.f.win->BoardIsCurrent());
    // Kept with its colour, so the comparison at the end shows that the warning colour is gone as
    // well as that the text is the same.
    const QString header = Cell(b.grid(), 0, 1);
    {
        FileHolder holder(CompanyPath(b.f));
        QVERIFY(holder.held());
        b.f.win->Refresh_Enterprise();
        QVERIFY(!b.f.win->BoardIsCurrent());
        // The header turns orange with a tip that says why; the rows keep what was read last.
        for (int col = 0; col < 2; ++col) {
            // Colour and tip are read from the current cell, so each header cell has to be made
            // current first. The colour expected below is red ff, green a5, blue 00.
            b.grid()->setRow(0);
            b.grid()->setCol(col);
            QCOMPARE(b.grid()->cellBackColor(), 0x0000A5FFu);
            QVERIFY2(b.grid()->cellToolTip().startsWith(QLatin1String("Not current")),
                     qPrintable(b.grid()->cellToolTip()));
        }
        QCOMPARE(Cell(b.grid(), 1, 1), Shows(QStringLiteral("Busy"), kNormal));
        QVERIFY(b.f.platform().messages.isEmpty());
        QVERIFY(holder.release());
    }
    b.f.win->Refresh_Enterprise();
    QVERIFY(b.f.win->BoardIsCurrent());
    QCOMPARE(Cell(b.grid(), 0, 1), header);
    b.grid()->setRow(0);
    QCOMPARE(b.grid()->cellToolTip(), QString());
}

void TestBoardWindows::offThatCannotBeWrittenIsTold()
{
    BoardFixture b;
    QVERIFY(b.ok);
    QCOMPARE(UserRow(QStringLiteral("TESTER")), QStringLiteral("0|<null>"));
    const QString path = CompanyPath(b.f);
    FileHolder holder(path);
    QVERIFY(holder.held());
    // Unloading the window tries to write the state 1. With the file held by the other program
    // that fails, and since no later poll will make up for it, the user has to be told.
    b.f.win->unload();
    QCOMPARE(b.f.platform().messages.size(), 1);
    QVERIFY2(b.f.platform().messages[0].contains(QLatin1String("do not show that you closed the program")),
             qPrintable(b.f.platform().messages[0]));
    QVERIFY(holder.release());
    // Read through a new connection, so the check does not depend on the program's own one after
    // the window has been unloaded. The state is still 0: colleagues see the tester as out, not as
    // closed down.
    auto file = db::Database::open(path, db::OpenMode::Shared);
    QVERIFY(file);
    QCOMPARE(
        queryRows(file.get(), QStringLiteral("SELECT \"State\" FROM \"Users\" WHERE \"User\" = 'TESTER'")),
        QStringList({"0"}));
}

void TestBoardWindows::lockedCompanyFileNeverDelaysAKlokk()
{
    BoardFixture b;
    QVERIFY(b.ok);
    // The other tests run on the fixed clock; here the time the clicks take is measured, so the
    // platform has to give the real time.
    b.f.platform().clockReal = true;
    b.f.win->MRUCombo->setText(QStringLiteral("7 : Seven"));
    FileHolder holder(CompanyPath(b.f));
    QVERIFY(holder.held());
    // Both clicks take effect, and store their moments, at once; the states follow once the file is free.
    const QDateTime inClicked = b.f.platform().now();
    Click(b.f.win->InOutButton->widget());
    QVERIFY(b.f.dir.session.klokkState().klokkedIn);
    QCOMPARE(b.f.win->InOutButton->caption(), QStringLiteral("Klokk &OUT"));
    const QDateTime outClicked = b.f.platform().now();
    Click(b.f.win->InOutButton->widget());
    const QDateTime outDone = b.f.platform().now();
    QVERIFY(!b.f.dir.session.klokkState().klokkedIn);
    // Covers both clicks together. A klokk that waited for the locked company file would go past
    // this limit.
    QVERIFY2(inClicked.msecsTo(outDone) < 2000, qPrintable(QString::number(inClicked.msecsTo(outDone))));
    const QList<StoredRecord> records = KlokkFixture::Records();
    QCOMPARE(records.size(), 1);
    // The stored moment must be that of the click, with a second's tolerance, and not the time at
    // which the company file became free.
    QVERIFY2(qAbs(records[0].in.secsTo(inClicked)) <= 1, qPrintable(records[0].in.toString()));
    QVERIFY2(qAbs(records[0].out.secsTo(outClicked)) <= 1, qPrintable(records[0].out.toString()));
    QVERIFY(b.f.platform().messages.isEmpty());
}

void TestBoardWindows::stateRefusedByAFullShareIsWrittenByTheNextPoll_data()
{
    QTest::addColumn<bool>("sshfs");
    QTest::addColumn<int>("roomKb");
    // Two amounts of free space, because a write can fail at its start or after part of it has
    // fitted. Both must leave the old state readable and be made good by the poll.
    QTest::newRow("sshfs, full") << true << 0;
    QTest::newRow("sshfs, 4 KB left") << true << 4;
    QTest::newRow("disk, full") << false << 0;
    QTest::newRow("disk, 4 KB left") << false << 4;
}

// A share that fills up (a 200 KB file system under the sshfs export, or a small disk the platform
// reports as shared) refuses the klokk-in's state; the first poll after there is room again writes it,
// so colleagues see the user in.
void TestBoardWindows::stateRefusedByAFullShareIsWrittenByTheNextPoll()
{
    QFETCH(bool, sshfs);
    QFETCH(int, roomKb);
    // Declared first so that it is removed last: the small file system is mounted on this
    // directory and has to be unmounted before the directory can go.
    QTemporaryDir local;
    SshfsMount mount;
    QString small = local.path();
    QString folder = small;
    if (sshfs) {
        if (!SshfsMount::fuseAvailable())
            QSKIP("FUSE is not available on this machine");
        QString error;
        QVERIFY2(mount.start(&error), qPrintable(error));
        // The same directory by two paths: small is how the server sees it, folder how the program
        // sees it through the mount. Without sshfs both are the one local directory.
        small = mount.exportDir() + QStringLiteral("/small");
        folder = mount.mountPoint() + QStringLiteral("/small");
        QVERIFY(QDir().mkpath(small));
    }
    // A file system of 200 KB can be filled within the test. Mounting needs the rights for it;
    // without them the command's result is not 0 and the test fails here.
    QCOMPARE(QProcess::execute(QStringLiteral("mount"),
                               {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                QStringLiteral("size=200k"), QStringLiteral("tmpfs"), small}),
             0);
    // The databases are closed before unmounting, because an open file keeps the file system in
    // use; the lazy option covers whatever is still open. The guard is declared before the window
    // fixture, so it runs after that has been destroyed.
    auto unmount = qScopeGuard([&] {
        CloseDatabases();
        QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), small});
    });
    KlokkFixture f;
    QVERIFY(f.ok);
    const QString company = folder + QStringLiteral("/Jobs.mdb");
    QVERIFY(QFile::copy(TestProgramDir::buildProgramDir() + QStringLiteral("/Blank Jobs.mdb"), company));
    // Must come before the company file is opened: the folder counts as shared through this
    // prefix, and the check of EnterpriseOn below depends on it.
    f.platform().networkPrefixes << folder;
    QVERIFY(OpenCompanyDatabase(company));
    QVERIFY(EnterpriseOn);
    f.win->Enterprise_Init();
    f.win->Set_Out();
    f.win->Refresh_Enterprise();
    // The file as the share's server holds it, read by a connection of its own.
    auto onServer = db::Database::open(small + QStringLiteral("/Jobs.mdb"), db::OpenMode::Shared, true);
    QVERIFY(onServer);
    const QString state = QStringLiteral("SELECT \"State\" FROM \"Users\" WHERE \"User\" = 'TESTER'");
    QCOMPARE(queryRows(onServer.get(), state), QStringList({"0"}));

    QFile filler(small + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(1024, 'x');
    // The flush is needed because QFile collects writes in memory, so a write can succeed although
    // the disk is full. The loop ends at the first block that cannot be stored.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    // Shortening the filler gives back exactly the room wanted: nothing for 0, and 4 * 1024 = 4096
    // bytes for 4.
    QVERIFY(filler.resize(filler.size() - roomKb * 1024));
    f.win->MRUCombo->setText(QStringLiteral("7 : Seven"));
    Click(f.win->InOutButton->widget());
    QVERIFY(f.dir.session.klokkState().klokkedIn);
    // A poll while the share is still full must fail without harm too: the server keeps the old
    // state 0, and the klokk-in stays in force on this machine.
    f.win->Refresh_Enterprise();
    QCOMPARE(queryRows(onServer.get(), state), QStringList({"0"}));

    QVERIFY(QFile::remove(small + QStringLiteral("/filler")));
    f.win->Refresh_Enterprise();
    QCOMPARE(queryRows(onServer.get(), state), QStringList({"-1"}));
    // The program's own connection must agree with the server's file; otherwise the new state
    // could exist in the client's view alone.
    QCOMPARE(queryRows(CompanyDb.get(), state), QStringList({"-1"}));
    QCOMPARE(f.platform().messages, QStringList());
    onServer.reset();
}

// Creates the application object the widgets need and runs the slots. The include after it is
// required because the class with Q_OBJECT is defined in a source file, so its generated code has
// to be compiled in here.
QTEST_MAIN(TestBoardWindows)
#include "test_board.moc"

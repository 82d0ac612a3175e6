/*
 * Checks how a window's captions, texts, positions, tips and widths pass between its controls and
 * a database table that holds one row for the window and one per control. PropsWin is the window
 * under test: load() runs its Form_Load, which reads the table, and unload() runs its
 * Form_QueryUnload, which writes it. A typical test opens a database in a fresh TestProgramDir,
 * lets makeDesignedTable() fill the table, alters cells by SQL, then loads a new window and
 * compares. The helpers reach the table through the global LocalDb, and language and developer
 * mode are globals as well, so a test must set them before the load they are meant to affect, and
 * cleanup() resets the globals between runs.
 */
#include "testenv.h"

#include "formprops/formproperties.h"
#include "formprops/propertyform.h"
#include "startup/globals.h"
#include "storage/database.h"
#include "storage/recordset.h"
#include "toolkit/checkbox.h"
#include "toolkit/combobox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/commondialog.h"
#include "toolkit/datawidget.h"
#include "toolkit/dbgrid.h"
#include "toolkit/flexgrid.h"
#include "toolkit/form.h"
#include "toolkit/frame.h"
#include "toolkit/label.h"
#include "toolkit/line.h"
#include "toolkit/listbox.h"
#include "toolkit/optionbutton.h"
#include "toolkit/textbox.h"
#include "toolkit/timer.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// The table name handed to PropertyForm and to the SQL helpers. Several tests spell "PropsWin"
// directly in their SQL, in the trigger and in the expected questions, so a new name here has to
// be carried into those texts too.
const QString Table = QStringLiteral("PropsWin");

/**
 * A small window with one control of each kind and a few control arrays, loading and saving its
 * property table as every window of the program does.
 */
class PropsWin : public PropertyForm
{
public:
    // Adds 24 controls by default, and their order matters because rowNamesOf() and the position
    // checks go by it. Without frames the option buttons have no group to move into; the extra
    // control stands for one added to the program after its table was made.
    explicit PropsWin(Session& session, bool withFrames = true, bool extraControl = false)
        : PropertyForm(session, Table)
    {
        setCaption(QStringLiteral("Properties test"));
        // Place and size are multiples of 15 twips, the size of one pixel on the test screen
        // (19200 / 1280). They come to 80, 60, 600 and 467 pixels, so a shown window can report
        // exactly these numbers again.
        move(1200, 900, 9000, 7005);
        if (withFrames) {
            for (int i : {0, 1}) {
                auto* frame = add<tk::Frame>(QStringLiteral("Frames"), i);
                frame->setCaption(QStringLiteral("Group %1").arg(i));
                frame->move(120, 120 + i * 1500, 3000, 1400);
            }
        }
        // The indexes have a gap, so the vertical place is counted separately: the four buttons
        // get the tops 120, 520, 920 and 1320.
        int row = 0;
        // The indexes are chosen for the move into frames at load: 0 and 1 end up in Frames(0), 10
        // and 11 in Frames(1). Other indexes would change what the frame tests see.
        for (int i : {0, 1, 10, 11}) {
            auto* option = add<tk::OptionButton>(QStringLiteral("Options"), i);
            option->setCaption(QStringLiteral("Option %1").arg(i));
            option->move(3300, 120 + 400 * row++, 1500, 300);
        }
        // One button starts set, so that the table holds both a "True" and a "False" among the
        // options. Setting Options(1) later must clear this one while both share a group, which
        // the round trip checks.
        find(QStringLiteral("Options"), 0)->setProp(QStringLiteral("Value"), true);

        NameText = add<tk::TextBox>(QStringLiteral("NameText"));
        NameText->move(5000, 120, 2000, 300);
        // The text and the tip are known values that many tests compare with, either to see that
        // nothing was applied or to see that a stored value replaced them.
        NameText->setText(QStringLiteral("designed text"));
        NameText->setToolTipText(QStringLiteral("designed tip"));
        auto* memo = add<tk::TextBox>(QStringLiteral("Texts"), 0);
        // A multi-line box is needed for the round trip of a text with line breaks.
        memo->setMultiLine(true);
        memo->move(5000, 500, 2000, 900);

        AgreeCheck = add<tk::CheckBox>(QStringLiteral("AgreeCheck"));
        AgreeCheck->setCaption(QStringLiteral("Agree"));
        AgreeCheck->move(5000, 1500, 2000, 300);
        // Starts at 1, so that the stored values 0 and 2 both show as a change. The round trip to
        // 1 uses Checks(0) instead, whose value is left alone here.
        AgreeCheck->setValue(1);
        add<tk::CheckBox>(QStringLiteral("Checks"), 0)->move(5000, 1900, 2000, 300);

        PickCombo = add<tk::ComboBox>(QStringLiteral("PickCombo"));
        PickCombo->move(5000, 2300, 2000, 315);
        PickCombo->addItem(QStringLiteral("A : first"));
        PickCombo->addItem(QStringLiteral("B : second"));
        PickCombo->setText(QStringLiteral("B : second"));
        add<tk::ComboBox>(QStringLiteral("Combos"), 0)->move(5000, 2700, 2000, 315);

        PickList = add<tk::ListBox>(QStringLiteral("PickList"));
        PickList->move(5000, 3100, 2000, 900);

        TitleLabel = add<tk::Label>(QStringLiteral("TitleLabel"));
        TitleLabel->setCaption(QStringLiteral("Title"));
        TitleLabel->move(120, 3200, 3000, 300);
        for (int i : {0, 1}) {
            auto* label = add<tk::Label>(QStringLiteral("Labels"), i);
            label->setCaption(i == 0 ? QStringLiteral("First") : QStringLiteral("Second"));
            label->move(120, 3600 + 400 * i, 1500, 300);
        }

        OkButton = add<tk::CommandButton>(QStringLiteral("OkButton"));
        OkButton->setCaption(QStringLiteral("&OK"));
        OkButton->move(7200, 120, 1200, 400);
        auto* command = add<tk::CommandButton>(QStringLiteral("Commands"), 0);
        command->setCaption(QStringLiteral("Go"));
        command->move(7200, 600, 1200, 400);

        auto* line = add<tk::Line>(QStringLiteral("Lines"), 0);
        // Start point, then end point. The table keeps them in Left, Top, Width and Height in this
        // order, so Width holds the end X of 3000 and not the length of 2900.
        line->setPoints(100, 4500, 3000, 4500);
        line->setBorderColor(0x808080);

        UserGrid = add<tk::FlexGrid>(QStringLiteral("UserGrid"));
        UserGrid->move(120, 4700, 4000, 1200);
        UserGrid->setRows(2);
        UserGrid->setCols(3);
        // The format has to come before the widths: setting it sizes the columns to their headers
        // and would overwrite widths given earlier. The load follows the same order.
        UserGrid->setFormatString(QStringLiteral("Name|State|Comment"));
        UserGrid->setColWidth(0, 1005);
        UserGrid->setColWidth(1, 810);
        UserGrid->setColWidth(2, 1995);

        KlokkGrid = add<tk::DBGrid>(QStringLiteral("KlokkGrid"));
        KlokkGrid->move(4300, 4700, 4500, 1200);
        // The first text of each entry is the header and the last number the width. The table
        // keeps them as two lists, "Job|Hours|Description|" and " 1500; 600; 3000;".
        KlokkGrid->setColumns(
            {{QStringLiteral("Job"), QStringLiteral("JobID"), QString(), 1500},
             {QStringLiteral("Hours"), QStringLiteral("Hours"), QStringLiteral("Fixed"), 600},
             {QStringLiteral("Description"), QStringLiteral("JobName"), QString(), 3000}});

        KlokkData = add<tk::DataWidget>(QStringLiteral("KlokkData"));
        KlokkData->setCaption(QStringLiteral("Records"));
        KlokkData->move(120, 6000, 3000, 300);

        RefreshTimer = add<tk::Timer>(QStringLiteral("RefreshTimer"));
        RefreshTimer->setInterval(1000);
        FileDialog = add<tk::CommonDialog>(QStringLiteral("FileDialog"));

        // Added last, so the positions of the other controls are the same with and without it.
        if (extraControl) {
            auto* extra = add<tk::CheckBox>(QStringLiteral("ExtraCheck"));
            extra->setCaption(QStringLiteral("Extra"));
            extra->move(5000, 6000, 2000, 300);
        }
    }

    // PropertyTable is filled in here and stays open while the window lives, because the save on
    // closing works on the same recordset. Whether tips are shown is read at this moment, so a
    // test must call setTipsShown() before load().
    void Form_Load() override { LoadFormProperties(*this, PropertyTable, session().tipsShown()); }
    // Saves on every way of closing, whatever the unload mode, and leaves cancel as it came, so
    // the save by itself does not hold the window open.
    void Form_QueryUnload(int& cancel, int unloadMode) override
    {
        (void)cancel;
        (void)unloadMode;
        SaveFormProperties(*this, PropertyTable, session().tipsShown());
    }

    // These pointers have no initialisers and are valid only because the constructor sets each
    // one. Members of control arrays and the extra check box have no pointer here; tests reach
    // them through controlOf() or find().
    tk::TextBox* NameText;
    tk::CheckBox* AgreeCheck;
    tk::ComboBox* PickCombo;
    tk::ListBox* PickList;
    tk::Label* TitleLabel;
    tk::CommandButton* OkButton;
    tk::FlexGrid* UserGrid;
    tk::DBGrid* KlokkGrid;
    tk::DataWidget* KlokkData;
    tk::Timer* RefreshTimer;
    tk::CommonDialog* FileDialog;
};

/** The row names a PropsWin writes, in the order of its controls. */
QStringList rowNamesOf(const tk::Form& form)
{
    // The window's own row comes first under the name "Me", so the size of this list is the number
    // of rows expected in a full table: one more than the controls. Callers that compare names
    // sort both lists first.
    QStringList names{QStringLiteral("Me")};
    for (int i = 0; i < form.controlCount(); ++i)
        names << form.control(i)->rowName();
    return names;
}

/** A control named "Name" or "Name(3)", found without the code under test. */
tk::Control* controlOf(const tk::Form& form, const QString& rowName)
{
    // Only digits are allowed between the brackets, and the whole name must match. "Options(10)"
    // gives the name "Options" and the index 10; anything else, such as "Labels( 7)", is looked up
    // as a plain name. Being static, the pattern is compiled once.
    static const QRegularExpression member(QStringLiteral("^(\\w+)\\((\\d+)\\)$"));
    const QRegularExpressionMatch m = member.match(rowName);
    return m.hasMatch() ? form.find(m.captured(1), m.captured(2).toInt()) : form.find(rowName);
}

/**
 * What a test looks at on a control: a property by name, "ColWidth:1" for an indexed one,
 * "Column:1" and "ColumnWidth:1" for a column of a data-bound grid, "Container" for the holding
 * frame's row name; the window itself is "Me".
 */
QString probe(const tk::Form& form, const QString& rowName, const QString& what)
{
    // The window takes the property name as it stands, without splitting off a ":1" part, so
    // indexed properties must not be asked of "Me".
    if (rowName == QLatin1String("Me"))
        return form.prop(what).toString();
    // A missing control gives a marker text in angle brackets, which differs from the empty text
    // of a control that is there with an empty property.
    tk::Control* c = controlOf(form, rowName);
    if (!c)
        return QStringLiteral("<no control>");
    // "ColWidth:1" splits into the property "ColWidth" and the sub-index 1. A name without a colon
    // gets the sub-index -1, which is passed on to prop() as "no index".
    const QString property = what.section(QLatin1Char(':'), 0, 0);
    const int sub = what.contains(QLatin1Char(':')) ? what.section(QLatin1Char(':'), 1).toInt() : -1;
    // A control that lies directly on the window gives an empty text here, which equals the
    // QString() the tests compare with.
    if (property == QLatin1String("Container"))
        return c->container() ? c->container()->rowName() : QString();
    // Columns of a data-bound grid are read from the grid object and not through prop(), which is
    // why the control must really be a DBGrid.
    if (property == QLatin1String("Column") || property == QLatin1String("ColumnWidth")) {
        auto* grid = dynamic_cast<tk::DBGrid*>(c);
        if (!grid)
            return QStringLiteral("<no grid>");
        const tk::GridColumn column = grid->column(sub);
        return property == QLatin1String("Column") ? column.caption : QString::number(column.width);
    }
    // The tag is read through its own method, and setOn() writes it the same way.
    if (property == QLatin1String("Tag"))
        return c->tag();
    // Values are compared as text, so the expected texts follow QVariant's forms: 6000.0 reads
    // "6000", -120.5 reads "-120.5" and a true value reads "true". An invalid value gets its own
    // marker to keep it apart from an empty text.
    const QVariant v = c->prop(property, sub);
    return v.isValid() ? v.toString() : QStringLiteral("<invalid>");
}

/** Sets what probe() looks at; true when the control took it. */
bool setOn(tk::Form& form, const QString& rowName, const QString& what, const QVariant& value)
{
    // Takes the same names as probe(), so that a test can set a value and read it back with one
    // pair of row and property. For the window, too, the property name is not split.
    if (rowName == QLatin1String("Me"))
        return form.setProp(what, value);
    tk::Control* c = controlOf(form, rowName);
    if (!c)
        return false;
    const QString property = what.section(QLatin1Char(':'), 0, 0);
    const int sub = what.contains(QLatin1Char(':')) ? what.section(QLatin1Char(':'), 1).toInt() : -1;
    if (property == QLatin1String("Column") || property == QLatin1String("ColumnWidth")) {
        // The result is true as soon as the control is a data-bound grid; the column number itself
        // is not checked here. Tests that depend on the change read it back with probe().
        auto* grid = dynamic_cast<tk::DBGrid*>(c);
        if (!grid)
            return false;
        if (property == QLatin1String("Column"))
            grid->setColumnCaption(sub, value.toString());
        else
            grid->setColumnWidth(sub, value.toDouble());
        return true;
    }
    if (property == QLatin1String("Tag")) {
        c->setTag(value.toString());
        return true;
    }
    // Passes on the control's own answer, so a property it does not take makes the QVERIFY around
    // the call fail at once and not later as a puzzling stored value.
    return c->setProp(property, value, sub);
}

/** Changes one stored value as a hand edit of the table would (a text where a number belongs, too). */
bool storeCell(const QString& rowName, const QString& column, const QVariant& value)
{
    // Table and column names cannot be bound as parameters, so they are quoted into the statement,
    // while the value and the row name are bound. An UPDATE that matches no row is no SQL error,
    // so the row must exist beforehand; makeDesignedTable() sees to that.
    return LocalDb->execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE \"Name\" = ?")
                                .arg(db::quoteIdentifier(Table), db::quoteIdentifier(column)),
                            {value, rowName});
}

/** A stored value; nullopt when the row is missing, an invalid QVariant when the value is null. */
std::optional<QVariant> storedCell(const QString& rowName, const QString& column)
{
    // The column is renamed to v in the query, so the value is read under one fixed name whichever
    // column was asked for.
    auto rs = LocalDb->openQuery(QStringLiteral("SELECT %1 AS v FROM %2 WHERE \"Name\" = ?")
                                     .arg(db::quoteIdentifier(column), db::quoteIdentifier(Table)),
                                 {rowName});
    // The missing row is told apart from the null value because tests need both: a control without
    // a row is a different result from a row whose cell was never written. Callers that use ->
    // directly on the result rely on the row being there.
    if (!rs || !rs->moveFirst() || rs->eof())
        return std::nullopt;
    const std::optional<QVariant> v = rs->value(QStringLiteral("v"));
    // A null from the database may come as a variant that has a type but no value. It is turned
    // into a plain invalid QVariant, so that isValid() alone tells null from an empty text.
    if (!v || v->isNull())
        return QVariant();
    return v;
}

// The first field of the first row as a number. A query that fails or gives no row returns -1,
// which no COUNT can give, so a broken query cannot pass for a count of 0.
int scalar(const QString& sql, const QVariantList& params = {})
{
    auto rs = LocalDb->openQuery(sql, params);
    if (!rs || !rs->moveFirst())
        return -1;
    return rs->value(rs->fieldNames().value(0)).value_or(QVariant(-1)).toInt();
}

// Gives -1 when the table cannot be read, so an expected 0 means a table that exists and is empty.
int rowCount()
{
    return scalar(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(db::quoteIdentifier(Table)));
}

// The name is bound and not built into the statement, so names with quotes, brackets or SQL text
// in them are compared letter for letter.
int rowsNamed(const QString& rowName)
{
    return scalar(
        QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE \"Name\" = ?").arg(db::quoteIdentifier(Table)),
        {rowName});
}

/** Every row of the table as "column=value" texts, to see that nothing changed. */
QStringList tableDump()
{
    // Rows are sorted by name so that two dumps can be compared as lists. A row reads like
    // "Name=Me;Value=<null>;CapEnglish=Properties test;...", with the fields in the table's own
    // order, so an added column shows up as a difference as well.
    QStringList dump;
    auto rs = LocalDb->openQuery(
        QStringLiteral("SELECT * FROM %1 ORDER BY \"Name\"").arg(db::quoteIdentifier(Table)));
    if (!rs)
        return {QStringLiteral("<no table>")};
    const QStringList fields = rs->fieldNames();
    // Both the move's result and eof() are tested, so the loop ends on an empty table and after
    // the last row alike.
    for (bool more = rs->moveFirst(); more && !rs->eof(); more = rs->moveNext()) {
        QStringList row;
        for (const QString& f : fields) {
            const std::optional<QVariant> v = rs->value(f);
            // Null and empty text are written differently, since a save that turned one into the
            // other would be a change to the table.
            row << f + QLatin1Char('=') + (v && !v->isNull() ? v->toString() : QStringLiteral("<null>"));
        }
        dump << row.join(QLatin1Char(';'));
    }
    return dump;
}

/** Loads a window and closes it again, so that its table holds its designed state. */
void makeDesignedTable(Session& session)
{
    // The load creates and fills the table, the unload saves once more. Both use the language,
    // tips and developer mode in force at the call, so tests call this first and switch those
    // settings afterwards; in developer mode the load and the close would also ask questions.
    PropsWin win(session);
    win.load();
    win.unload();
}

/** A stored true/false value; false when there is none. */
bool flagOf(const std::optional<QVariant>& v)
{
    // A null or missing value counts as false. Otherwise the text "true" in any case or any number
    // other than 0 counts as true, because a Boolean column may be read back in either form: "1"
    // and "True" give true, "0" and "false" give false.
    if (!v || !v->isValid())
        return false;
    const QString t = v->toString();
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || (t.toInt() != 0);
}

// A marker for the expected value in the data tables. loadAppliesStoredValues() replaces it with
// what an unloaded window shows for the same property, so the design values are not repeated in
// the rows.
const QString Designed = QStringLiteral("<designed>");

/** Runs the program's windows in a language, as the start-up does from the locale. */
void useLanguage(const QString& language)
{
    // The four globals have to change together, since the field names are derived from the
    // language: "Danish" gives CapDanish, TipDanish and HelpDanish. cleanup() runs after the test,
    // so the change does not reach the next one.
    LanguageName = language;
    CapField = QStringLiteral("Cap") + language;
    TipField = QStringLiteral("Tip") + language;
    HelpField = QStringLiteral("Help") + language;
}

} // namespace

// Qt Test finds the tests through the private slots: each one runs as a test, and a slot with the
// same name plus "_data" supplies its rows. The pair is matched by name only, so both must be
// renamed together. A test with data runs once per row, each time with its own directory and
// windows.
class TestFormProperties : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void firstLoadCreatesTable();
    void firstLoadKeepsDesign();
    void createdColumnsRefuseAndAllowEmptyText_data();
    void createdColumnsRefuseAndAllowEmptyText();
    void designedRowsHoldColumnsByKind_data();
    void designedRowsHoldColumnsByKind();
    void emptyTableAppliesNothingAndIsFilledOnClose();

    void loadAppliesStoredValues_data();
    void loadAppliesStoredValues();
    void windowIsKeptOnScreen_data();
    void windowIsKeptOnScreen();
    void maximisedWindowStoresItsNormalPlace();
    void rowsCreateMembersOfLoadableArrays_data();
    void rowsCreateMembersOfLoadableArrays();
    void rowsAreReadInNameOrder();
    void toolTips_data();
    void toolTips();
    void optionButtonsMoveIntoFramesAndKeepTheirValues();
    void optionButtonsWithoutFramesStayWhereTheyAre();
    void languageColumns_data();
    void languageColumns();
    void otherLanguagesAndHelpSurviveSaves();
    void captionsAreStoredOnlyWhenGivenByHand_data();
    void captionsAreStoredOnlyWhenGivenByHand();
    void newTableInAnotherLanguage();

    void saveFindsRowsByName();
    void refusedRowKeepsTheOthers();
    void saveAddsRowsForNewControlsAndKeepsVanishedOnes_data();
    void saveAddsRowsForNewControlsAndKeepsVanishedOnes();
    void saveWritesTipsOnlyWhileTipsAreOn_data();
    void saveWritesTipsOnlyWhileTipsAreOn();
    void newTableHoldsDesignedTips_data();
    void newTableHoldsDesignedTips();
    void visibleColumn_data();
    void visibleColumn();
    void roundTrip_data();
    void roundTrip();
    void devModeQuestions_data();
    void devModeQuestions();
    void devModeSaveQuestion_data();
    void devModeSaveQuestion();
    void tableWithoutNameIndex_data();
    void tableWithoutNameIndex();
    void noLocalDatabase();

    void findControlIndex_data();
    void findControlIndex();
};

// Qt Test calls this after every test function and every data row, also after a failed one. By
// then the test's windows and directory are gone, as they are its local variables.
void TestFormProperties::cleanup()
{
    // The tests change the language, its field names, developer mode and the open database, which
    // are shared by the whole process. Without the reset one test's language or DevMode would
    // decide the result of the next.
    ResetGlobals();
}

void TestFormProperties::firstLoadCreatesTable()
{
    // The directory is declared before the windows here and in the other tests, because it owns
    // the session they refer to. Locals are destroyed in reverse order, so the windows go first.
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    // Makes sure the table found after the load was created by that load.
    QVERIFY(!LocalDb->tableExists(Table));

    PropsWin win(dir.session);
    win.load();
    QVERIFY(LocalDb->tableExists(Table));
    // The order counts as well as the names: the type checks further down address the columns by
    // their position in this list.
    QCOMPARE(LocalDb->fieldNames(Table),
             (QStringList{"Name", "Value", "CapEnglish", "CapDanish", "TipEnglish", "TipDanish",
                          "HelpEnglish", "HelpDanish", "Left", "Top", "Width", "Height", "Tag"}));
    QVERIFY(LocalDb->indexExists(Table, QStringLiteral("NameIndex")));
    // The recordset stays open on the name index after the load, because the save on closing looks
    // up its rows by name.
    QVERIFY(win.PropertyTable);
    QVERIFY(win.PropertyTable->isOpen());
    QCOMPARE(win.PropertyTable->index(), QStringLiteral("NameIndex"));

    QStringList stored;
    // The names are read with plain SQL and not through the window's recordset. The query has no
    // ORDER BY, so both lists are sorted before they are compared.
    auto rs = LocalDb->openQuery(QStringLiteral("SELECT \"Name\" FROM \"PropsWin\""));
    QVERIFY(rs);
    for (bool more = rs->moveFirst(); more && !rs->eof(); more = rs->moveNext())
        stored << rs->value(QStringLiteral("Name"))->toString();
    QStringList expected = rowNamesOf(win);
    stored.sort();
    expected.sort();
    QCOMPARE(stored, expected);
    // A member of a control array is stored under its name with the index in brackets.
    QCOMPARE(rowsNamed(QStringLiteral("Options(10)")), 1);

    // The declared types: text without a width for short text, a long text for memo, a real for single.
    QStringList types;
    auto info =
        LocalDb->openQuery(QStringLiteral("SELECT type FROM pragma_table_info('PropsWin') ORDER BY cid"));
    QVERIFY(info);
    for (bool more = info->moveFirst(); more && !info->eof(); more = info->moveNext())
        types << info->value(QStringLiteral("type"))->toString().toUpper();
    QCOMPARE(types.size(), 13);
    // Positions 0 to 5 are Name, Value and the caption and tip columns, 12 is Tag. The four
    // numbers at 8 to 11 are Left, Top, Width and Height.
    for (int i : {0, 1, 2, 3, 4, 5, 12})
        QCOMPARE(types[i], QStringLiteral("TEXT"));
    for (int i : {8, 9, 10, 11})
        QCOMPARE(types[i], QStringLiteral("REAL"));
    // The two help columns have to be a text type without a width in brackets and alike; which
    // name the long text type has is left open.
    QVERIFY(types[6] != QLatin1String("REAL") && !types[6].contains(QLatin1Char('(')));
    QCOMPARE(types[7], types[6]);
}

void TestFormProperties::firstLoadKeepsDesign()
{
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    // This window is never loaded, so it keeps what the constructor gave it and serves as the
    // reference. The other one has been through creating the table and reading it back, which must
    // not change anything visible.
    PropsWin designed(dir.session);
    PropsWin win(dir.session);
    win.load();
    for (const QString& row : rowNamesOf(designed)) {
        // The same list is asked of every control. One that lacks a property answers alike in both
        // windows, so no list per kind of control is needed.
        for (const char* what : {"Left", "Top", "Width", "Height", "Caption", "Text", "Value", "X1", "Y2",
                                 "BorderColor", "ColWidth:1", "Column:2", "ColumnWidth:0", "Tag"}) {
            // The window's properties are not split at the colon, so the indexed ones are left out
            // for it.
            if (row == QLatin1String("Me") && QByteArray(what).contains(':'))
                continue;
            QCOMPARE(probe(win, row, QLatin1String(what)), probe(designed, row, QLatin1String(what)));
        }
    }
    // Tips are off: the designed tip is cleared.
    QCOMPARE(win.NameText->toolTipText(), QString());
}

void TestFormProperties::createdColumnsRefuseAndAllowEmptyText_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("emptyAllowed");
    // The name is the key by which rows are found again, so it is the one text column that must
    // refuse an empty text. In the others an empty text is a real value, for instance a caption
    // cleared on purpose.
    QTest::newRow("Name") << "Name" << false;
    for (const char* column :
         {"Value", "CapEnglish", "CapDanish", "TipEnglish", "TipDanish", "HelpEnglish", "HelpDanish", "Tag"})
        QTest::newRow(column) << QString::fromLatin1(column) << true;
}

void TestFormProperties::createdColumnsRefuseAndAllowEmptyText()
{
    QFETCH(QString, column);
    QFETCH(bool, emptyAllowed);
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    makeDesignedTable(dir.session);

    // Works on the table itself and not on a window, to test only what the created columns accept.
    auto table = LocalDb->openTable(Table);
    QVERIFY(table);
    QVERIFY(table->addNew());
    // The other columns are tried on a row with a proper name, so that a refusal can only come
    // from the column under test.
    if (column != QLatin1String("Name"))
        QVERIFY(table->setValue(QStringLiteral("Name"), QStringLiteral("EmptyTextRow")));
    // QString(QLatin1String("")) is empty but not null; a plain QString() would be bound as null
    // and test something else. The refusal may come when the value is set or when the row is
    // written, and either counts.
    const bool stored = table->setValue(column, QString(QLatin1String(""))) && table->update();
    // Gives up the row begun with addNew(), so that no half-made row is pending when the test
    // ends.
    if (!stored)
        table->cancelUpdate();
    QCOMPARE(stored, emptyAllowed);
}

void TestFormProperties::designedRowsHoldColumnsByKind_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("expected"); // an invalid QVariant: no value stored

    // Stands for "this cell is null". The test compares isValid() first, so a cell that holds an
    // empty text does not match it.
    const QVariant none;
    QTest::newRow("window caption") << "Me"
                                    << "CapEnglish" << QVariant("Properties test");
    QTest::newRow("window left") << "Me"
                                 << "Left" << QVariant(1200.0);
    QTest::newRow("window width") << "Me"
                                  << "Width" << QVariant(9000.0);
    QTest::newRow("window has no value") << "Me"
                                         << "Value" << none;
    // The window's row gets no tag, while a control's row gets its empty one as an empty text, as
    // "tag written empty" shows below.
    QTest::newRow("window has no tag") << "Me"
                                       << "Tag" << none;
    QTest::newRow("text box text") << "NameText"
                                   << "Value" << QVariant("designed text");
    QTest::newRow("text box has no caption") << "NameText"
                                             << "CapEnglish" << none;
    QTest::newRow("text box place") << "NameText"
                                    << "Left" << QVariant(5000.0);
    QTest::newRow("tag written empty") << "NameText"
                                       << "Tag" << QVariant("");
    // Tips are off in this test, yet the tip from the design is stored. If it were not, it would
    // be lost, because a load with tips off clears it from the control.
    QTest::newRow("designed tips also while tips are off") << "NameText"
                                                           << "TipEnglish" << QVariant("designed tip");
    QTest::newRow("help never written") << "NameText"
                                        << "HelpEnglish" << none;
    QTest::newRow("other language never written") << "TitleLabel"
                                                  << "CapDanish" << none;
    QTest::newRow("check caption") << "AgreeCheck"
                                   << "CapEnglish" << QVariant("Agree");
    QTest::newRow("check value") << "AgreeCheck"
                                 << "Value" << QVariant("1");
    // An option button is stored as the words "True" and "False", a check box as its number.
    QTest::newRow("option set") << "Options(0)"
                                << "Value" << QVariant("True");
    QTest::newRow("option clear") << "Options(11)"
                                  << "Value" << QVariant("False");
    QTest::newRow("option caption") << "Options(10)"
                                    << "CapEnglish" << QVariant("Option 10");
    QTest::newRow("combo text") << "PickCombo"
                                << "Value" << QVariant("B : second");
    QTest::newRow("combo has no caption") << "PickCombo"
                                          << "CapEnglish" << none;
    QTest::newRow("list box has no caption") << "PickList"
                                             << "CapEnglish" << none;
    QTest::newRow("list box has no value") << "PickList"
                                           << "Value" << none;
    QTest::newRow("label caption") << "TitleLabel"
                                   << "CapEnglish" << QVariant("Title");
    QTest::newRow("label has no value") << "TitleLabel"
                                        << "Value" << none;
    QTest::newRow("array label caption") << "Labels(1)"
                                         << "CapEnglish" << QVariant("Second");
    QTest::newRow("button caption") << "OkButton"
                                    << "CapEnglish" << QVariant("&OK");
    QTest::newRow("frame caption") << "Frames(1)"
                                   << "CapEnglish" << QVariant("Group 1");
    // A line has no size of its own. Its start goes into Left and Top and its end into Width and
    // Height, so with the points (100, 4500) and (3000, 4500) the Width cell holds 3000.
    QTest::newRow("line X1") << "Lines(0)"
                             << "Left" << QVariant(100.0);
    QTest::newRow("line Y1") << "Lines(0)"
                             << "Top" << QVariant(4500.0);
    QTest::newRow("line X2") << "Lines(0)"
                             << "Width" << QVariant(3000.0);
    QTest::newRow("line Y2") << "Lines(0)"
                             << "Height" << QVariant(4500.0);
    // The colour is stored as a decimal number in text form: 0x808080 becomes "8421504".
    QTest::newRow("line colour") << "Lines(0)"
                                 << "Value" << QVariant(QString::number(0x808080));
    QTest::newRow("line has no caption") << "Lines(0)"
                                         << "CapEnglish" << none;
    QTest::newRow("flexible grid format") << "UserGrid"
                                          << "CapEnglish" << QVariant("Name|State|Comment");
    // Each width is written as a blank, the number and a semicolon, and the last one has its
    // semicolon too. Reading depends on that: an entry without one is not applied.
    QTest::newRow("flexible grid widths") << "UserGrid"
                                          << "Value" << QVariant(" 1005; 810; 1995;");
    // The data-bound grid's header list ends with a separator, unlike the format string of the
    // flexible grid, which is stored just as the grid holds it.
    QTest::newRow("data grid headers") << "KlokkGrid"
                                       << "CapEnglish" << QVariant("Job|Hours|Description|");
    QTest::newRow("data grid widths") << "KlokkGrid"
                                      << "Value" << QVariant(" 1500; 600; 3000;");
    QTest::newRow("data control caption") << "KlokkData"
                                          << "CapEnglish" << QVariant("Records");
    QTest::newRow("timer has no size") << "RefreshTimer"
                                       << "Width" << none;
    QTest::newRow("timer has no caption") << "RefreshTimer"
                                          << "CapEnglish" << none;
    // A timer or a file dialog has no place on the window, so its size cells stay null, but the
    // timer still gets a row with a tag.
    QTest::newRow("timer tag") << "RefreshTimer"
                               << "Tag" << QVariant("");
    QTest::newRow("file dialog has no size") << "FileDialog"
                                             << "Width" << none;
}

void TestFormProperties::designedRowsHoldColumnsByKind()
{
    QFETCH(QString, row);
    QFETCH(QString, column);
    QFETCH(QVariant, expected);
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    {
        // The window is only loaded here, without a call to unload(), so the test looks at what
        // creating the table writes and not at a later save.
        PropsWin win(dir.session);
        win.load();
    }
    const std::optional<QVariant> stored = storedCell(row, column);
    // The row's name goes into the message, since a missing row is a different failure from a
    // wrong value in it.
    QVERIFY2(stored, qPrintable(row));
    QCOMPARE(stored->isValid(), expected.isValid());
    // Numbers are compared as numbers, as their text form could differ between the driver and the
    // test. Everything else is compared as text.
    if (expected.typeId() == QMetaType::Double)
        QCOMPARE(stored->toDouble(), expected.toDouble());
    else if (expected.isValid())
        QCOMPARE(stored->toString(), expected.toString());
}

void TestFormProperties::emptyTableAppliesNothingAndIsFilledOnClose()
{
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    makeDesignedTable(dir.session);
    QVERIFY(LocalDb->execute(QStringLiteral("DELETE FROM \"PropsWin\"")));
    // A row is put in and removed again, so the table is there with its columns and index but
    // holds no row when the window loads.
    QVERIFY(
        LocalDb->execute(QStringLiteral("INSERT INTO \"PropsWin\" (\"Name\", \"Value\") VALUES ('x', 'y')")));
    QVERIFY(LocalDb->execute(QStringLiteral("DELETE FROM \"PropsWin\"")));

    PropsWin win(dir.session);
    // Set after construction and before the load, so a tip taken from the design, a cleared tip
    // and an untouched one can be told apart.
    win.NameText->setToolTipText(QStringLiteral("kept tip"));
    win.load();
    QVERIFY(win.PropertyTable && win.PropertyTable->isOpen());
    // Nothing applied: not even the tips are cleared.
    QCOMPARE(win.NameText->toolTipText(), QStringLiteral("kept tip"));
    QCOMPARE(win.NameText->text(), QStringLiteral("designed text"));
    // Loading does not fill a table that already exists, even an empty one. The rows are added by
    // the save on closing, which is why the recordset must be open although there is nothing to
    // read.
    QCOMPARE(rowCount(), 0);
    win.unload();
    // Closing lets go of the recordset, and the window object itself remains usable: its controls
    // are still counted afterwards.
    QVERIFY(!win.PropertyTable);
    QCOMPARE(rowCount(), rowNamesOf(win).size());
}

void TestFormProperties::loadAppliesStoredValues_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored"); // an invalid QVariant stores null
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected"); // Designed: as the window was designed

    // Passed to storeCell(), which writes it as a database null. Many rows below come in pairs,
    // since a null and an empty text have different effects.
    const QVariant null;
    QTest::newRow("window caption") << "Me"
                                    << "CapEnglish" << QVariant("Stored caption") << "Caption"
                                    << "Stored caption";
    // An empty caption is a stored value and is applied. Only a null one, as in the next row,
    // leaves the window's designed caption.
    QTest::newRow("window caption empty") << "Me"
                                          << "CapEnglish" << QVariant("") << "Caption"
                                          << "";
    QTest::newRow("window caption missing") << "Me"
                                            << "CapEnglish" << null << "Caption" << Designed;
    QTest::newRow("window width") << "Me"
                                  << "Width" << QVariant(6000.0) << "Width"
                                  << "6000";
    QTest::newRow("window height") << "Me"
                                   << "Height" << QVariant(4005.0) << "Height"
                                   << "4005";
    // A window size under the smallest allowed is ignored, not raised to the limit, so the
    // designed size stays. The rows try 0, 15 and 300; the screen test shows 1200 x 600 as the
    // smallest size.
    QTest::newRow("window height 0") << "Me"
                                     << "Height" << QVariant(0.0) << "Height" << Designed;
    QTest::newRow("window height below the limit") << "Me"
                                                   << "Height" << QVariant(15.0) << "Height" << Designed;
    QTest::newRow("window width below the limit") << "Me"
                                                  << "Width" << QVariant(300.0) << "Width" << Designed;
    // SQLite keeps a text in a REAL column when it cannot be read as a number, so the load can
    // meet "abc" where a place belongs.
    QTest::newRow("window left as text") << "Me"
                                         << "Left" << QVariant("abc") << "Left" << Designed;

    QTest::newRow("text box text") << "NameText"
                                   << "Value" << QVariant("typed") << "Text"
                                   << "typed";
    QTest::newRow("text box empty text") << "NameText"
                                         << "Value" << QVariant("") << "Text"
                                         << "";
    QTest::newRow("text box no text") << "NameText"
                                      << "Value" << null << "Text" << Designed;
    QTest::newRow("text box caption is no property") << "NameText"
                                                     << "CapEnglish" << QVariant("x") << "Text" << Designed;
    // A control may lie partly outside the window and at a fraction of a twip; neither is a reason
    // to refuse the value.
    QTest::newRow("left") << "NameText"
                          << "Left" << QVariant(-120.5) << "Left"
                          << "-120.5";
    QTest::newRow("top") << "NameText"
                         << "Top" << QVariant(33.25) << "Top"
                         << "33.25";
    QTest::newRow("width") << "NameText"
                           << "Width" << QVariant(2500.0) << "Width"
                           << "2500";
    QTest::newRow("height") << "NameText"
                            << "Height" << QVariant(450.0) << "Height"
                            << "450";
    QTest::newRow("left as text") << "NameText"
                                  << "Left" << QVariant("abc") << "Left" << Designed;
    // The whole text must be a number. "12x" is not cut to 12, unlike an entry in a grid's width
    // list, where "1200x" counts as 1200.
    QTest::newRow("left as number and text") << "NameText"
                                             << "Left" << QVariant("12x") << "Left" << Designed;
    QTest::newRow("left null") << "NameText"
                               << "Left" << null << "Left" << Designed;
    // This is a valid number, but far beyond any place a control could have, so it is treated like
    // an unreadable one.
    QTest::newRow("left far off") << "NameText"
                                  << "Left" << QVariant(1e30) << "Left" << Designed;
    // Each cell is judged by itself: a bad Left must not keep Top from being applied.
    QTest::newRow("bad left leaves top") << "NameText"
                                         << "Left" << QVariant("abc") << "Top" << Designed;
    QTest::newRow("negative width") << "NameText"
                                    << "Width" << QVariant(-10.0) << "Width" << Designed;
    QTest::newRow("tag") << "NameText"
                         << "Tag" << QVariant("my 'tag'") << "Tag"
                         << "my 'tag'";
    QTest::newRow("tag null") << "NameText"
                              << "Tag" << null << "Tag" << Designed;

    QTest::newRow("check value 0") << "AgreeCheck"
                                   << "Value" << QVariant("0") << "Value"
                                   << "0";
    QTest::newRow("check value 2") << "AgreeCheck"
                                   << "Value" << QVariant("2") << "Value"
                                   << "2";
    // A check box knows the values 0, 1 and 2. Anything else leaves the designed 1 and does not
    // clear the box.
    QTest::newRow("check value out of range") << "AgreeCheck"
                                              << "Value" << QVariant("7") << "Value" << Designed;
    QTest::newRow("check value text") << "AgreeCheck"
                                      << "Value" << QVariant("maybe") << "Value" << Designed;
    QTest::newRow("check caption") << "AgreeCheck"
                                   << "CapEnglish" << QVariant("I agree") << "Caption"
                                   << "I agree";
    QTest::newRow("option caption") << "Options(10)"
                                    << "CapEnglish" << QVariant("Ten") << "Caption"
                                    << "Ten";
    QTest::newRow("option value") << "Options(1)"
                                  << "Value" << QVariant("True") << "Value"
                                  << "true";
    QTest::newRow("option value text") << "Options(1)"
                                       << "Value" << QVariant("perhaps") << "Value" << Designed;
    QTest::newRow("combo text") << "PickCombo"
                                << "Value" << QVariant("Z : typed") << "Text"
                                << "Z : typed";

    QTest::newRow("label caption") << "TitleLabel"
                                   << "CapEnglish" << QVariant("New title") << "Caption"
                                   << "New title";
    QTest::newRow("label caption empty") << "TitleLabel"
                                         << "CapEnglish" << QVariant("") << "Caption"
                                         << "";
    // Unlike the window's caption, a label's caption without a value becomes empty and does not
    // stay as designed.
    QTest::newRow("label caption missing") << "TitleLabel"
                                           << "CapEnglish" << null << "Caption"
                                           << "";
    // A caption of 70000 letters must arrive whole. The next row uses the same caption to see that
    // the label's place is still applied beside it.
    QTest::newRow("label caption very long") << "TitleLabel"
                                             << "CapEnglish" << QVariant(QString(70000, QLatin1Char('W')))
                                             << "Caption" << QString(70000, QLatin1Char('W'));
    QTest::newRow("very long caption leaves the rest")
        << "TitleLabel"
        << "CapEnglish" << QVariant(QString(70000, QLatin1Char('W'))) << "Left" << Designed;
    QTest::newRow("array label caption") << "Labels(1)"
                                         << "CapEnglish" << QVariant("Zweite") << "Caption"
                                         << "Zweite";
    QTest::newRow("button caption") << "OkButton"
                                    << "CapEnglish" << QVariant("&Yes") << "Caption"
                                    << "&Yes";
    QTest::newRow("frame caption") << "Frames(1)"
                                   << "CapEnglish" << QVariant("Other") << "Caption"
                                   << "Other";
    QTest::newRow("data control caption") << "KlokkData"
                                          << "CapEnglish" << QVariant("Data!") << "Caption"
                                          << "Data!";

    QTest::newRow("line X1") << "Lines(0)"
                             << "Left" << QVariant(10.0) << "X1"
                             << "10";
    QTest::newRow("line Y1") << "Lines(0)"
                             << "Top" << QVariant(-20.5) << "Y1"
                             << "-20.5";
    // The cell called Width is a coordinate for a line, so a negative number is valid here
    // although "negative width" is refused for a text box.
    QTest::newRow("line X2") << "Lines(0)"
                             << "Width" << QVariant(-5.0) << "X2"
                             << "-5";
    QTest::newRow("line Y2") << "Lines(0)"
                             << "Height" << QVariant(4000.0) << "Y2"
                             << "4000";
    QTest::newRow("line colour") << "Lines(0)"
                                 << "Value" << QVariant("255") << "BorderColor"
                                 << "255";
    QTest::newRow("line colour as text") << "Lines(0)"
                                         << "Value" << QVariant("red") << "BorderColor" << Designed;

    // The format decides the number of columns: with two headers the grid goes from its designed
    // three columns to two.
    QTest::newRow("flexible grid format") << "UserGrid"
                                          << "CapEnglish" << QVariant("A|B") << "Cols"
                                          << "2";
    QTest::newRow("flexible grid widths") << "UserGrid"
                                          << "Value" << QVariant(" 600; 900; 1200;") << "ColWidth:1"
                                          << "900";
    // The list "abc;; 1200x;" has three entries. "abc" and the empty one give no number and leave
    // columns 0 and 1 alone, while " 1200x" is read up to the letter and sets column 2 to 1200. An
    // entry that fails must still count, or later widths would move to the wrong columns.
    QTest::newRow("bad width list, first") << "UserGrid"
                                           << "Value" << QVariant("abc;; 1200x;") << "ColWidth:0" << Designed;
    QTest::newRow("bad width list, second")
        << "UserGrid"
        << "Value" << QVariant("abc;; 1200x;") << "ColWidth:1" << Designed;
    QTest::newRow("bad width list, third") << "UserGrid"
                                           << "Value" << QVariant("abc;; 1200x;") << "ColWidth:2"
                                           << "1200";
    // Only entries closed by a semicolon count. In " 600; 900" that is the 600 alone, so column 1
    // keeps its width.
    QTest::newRow("width list without final ;")
        << "UserGrid"
        << "Value" << QVariant(" 600; 900") << "ColWidth:1" << Designed;
    QTest::newRow("negative grid width") << "UserGrid"
                                         << "Value" << QVariant("-50;") << "ColWidth:0" << Designed;

    QTest::newRow("data grid headers") << "KlokkGrid"
                                       << "CapEnglish" << QVariant("J|H|D|") << "Column:2"
                                       << "D";
    // The same rule holds for headers: "J|H|D" sets the first two, and "D" is not applied because
    // no separator follows it. The next row checks that the second header did arrive.
    QTest::newRow("header list without final |")
        << "KlokkGrid"
        << "CapEnglish" << QVariant("J|H|D") << "Column:2" << Designed;
    QTest::newRow("header list without final |, second") << "KlokkGrid"
                                                         << "CapEnglish" << QVariant("J|H|D") << "Column:1"
                                                         << "H";
    // The grid has three columns, so "d" and "e" have no place to go. They must neither add
    // columns nor disturb the first three.
    QTest::newRow("more headers than columns") << "KlokkGrid"
                                               << "CapEnglish" << QVariant("a|b|c|d|e|") << "Column:2"
                                               << "c";
    QTest::newRow("data grid widths") << "KlokkGrid"
                                      << "Value" << QVariant(" 100; 200;") << "ColumnWidth:1"
                                      << "200";
    // Columns beyond the end of the list keep their designed width.
    QTest::newRow("short width list") << "KlokkGrid"
                                      << "Value" << QVariant(" 100; 200;") << "ColumnWidth:2" << Designed;

    // These rows put a value into a column the control has no use for. The test then looks at a
    // property the control does have, to see that the stray value did no harm.
    QTest::newRow("timer has no caption") << "RefreshTimer"
                                          << "CapEnglish" << QVariant("x") << "Interval" << Designed;
    QTest::newRow("timer has no place") << "RefreshTimer"
                                        << "Left" << QVariant(100.0) << "Interval" << Designed;
    QTest::newRow("file dialog has no size") << "FileDialog"
                                             << "Width" << QVariant(100.0) << "Tag" << Designed;
    QTest::newRow("list box has no caption") << "PickList"
                                             << "CapEnglish" << QVariant("x") << "Width" << Designed;
}

void TestFormProperties::loadAppliesStoredValues()
{
    QFETCH(QString, row);
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(QString, what);
    QFETCH(QString, expected);
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    makeDesignedTable(dir.session);
    QVERIFY(storeCell(row, column, stored));
    // Another row of the same table is applied whatever happens to this one.
    QVERIFY(storeCell(QStringLiteral("Labels(0)"), QStringLiteral("CapEnglish"),
                      QStringLiteral("still applied")));

    // The reference for rows marked as designed. It is not loaded, so it shows the constructor's
    // values, apart from the grid format set next.
    PropsWin designed(dir.session);
    // The grid gets its stored format before its widths, and a format sizes the columns to their headers.
    designed.UserGrid->setFormatString(
        storedCell(QStringLiteral("UserGrid"), QStringLiteral("CapEnglish"))->toString());
    PropsWin win(dir.session);
    win.load();
    QCOMPARE(probe(win, row, what), expected == Designed ? probe(designed, row, what) : expected);
    QCOMPARE(probe(win, QStringLiteral("Labels(0)"), QStringLiteral("Caption")),
             QStringLiteral("still applied"));
}

void TestFormProperties::windowIsKeptOnScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRectF>("stored");
    QTest::addColumn<QRectF>("expected");
    // The scripted screen is 19200 x 15360 twips (1280 x 1024 pixels); an empty area is all of it.
    const QRect screen;
    QTest::newRow("on the screen") << screen << QRectF(705, 600, 9000, 7005) << QRectF(705, 600, 9000, 7005);
    QTest::newRow("left below 0") << screen << QRectF(-1, 600, 9000, 7005) << QRectF(0, 600, 9000, 7005);
    QTest::newRow("top below 0") << screen << QRectF(705, -300, 9000, 7005) << QRectF(705, 0, 9000, 7005);
    // The window is moved and not cut: 19200 - 9000 leaves 10200 as the furthest left edge. A
    // place on a monitor that is no longer there ends at the same edge.
    QTest::newRow("right part beyond the edge")
        << screen << QRectF(15000, 600, 9000, 7005) << QRectF(10200, 600, 9000, 7005);
    QTest::newRow("on another monitor to the right")
        << screen << QRectF(40000, 600, 9000, 7005) << QRectF(10200, 600, 9000, 7005);
    // 1024 - 467 pixels: the window is shown in whole pixels.
    QTest::newRow("title strip only")
        << screen << QRectF(705, 15000, 9000, 7005) << QRectF(705, 8355, 9000, 7005);
    // A window that cannot fit is cut to the usable area and starts at its edge: 40005 becomes
    // 19200 with the left edge at 0.
    QTest::newRow("wider than the screen")
        << screen << QRectF(3000, 600, 40005, 7005) << QRectF(0, 600, 19200, 7005);
    QTest::newRow("taller than the screen")
        << screen << QRectF(705, 3000, 9000, 30000) << QRectF(705, 0, 9000, 15360);
    // Places are measured against the usable area and not the screen: 14640 - 7005 gives the
    // lowest top edge of 7635.
    QTest::newRow("panel below") << QRect(0, 0, 19200, 14640) << QRectF(705, 12000, 9000, 7005)
                                 << QRectF(705, 7635, 9000, 7005);
    QTest::newRow("panel to the left")
        << QRect(960, 0, 18240, 15360) << QRectF(-1, 600, 9000, 7005) << QRectF(960, 600, 9000, 7005);
    // Size and place both follow the area: the height is cut from 15360 to 14880 and the top moves
    // from 0 to 480.
    QTest::newRow("panel above, taller than the rest")
        << QRect(0, 480, 19200, 14880) << QRectF(705, 0, 9000, 15360) << QRectF(705, 480, 9000, 14880);
    // The smallest size wins over the fit. In an area of 900 x 450 the window still gets 1200 x
    // 600 and reaches beyond it.
    QTest::newRow("never below the smallest size")
        << QRect(0, 0, 900, 450) << QRectF(3000, 3000, 9000, 7005) << QRectF(0, 0, 1200, 600);
}

void TestFormProperties::windowIsKeptOnScreen()
{
    QFETCH(QRect, available);
    QFETCH(QRectF, stored);
    QFETCH(QRectF, expected);
    TestProgramDir dir;
    // The numbers in the data rows are worked out for this screen, so the test stops here if the
    // screen is set up differently.
    QCOMPARE(dir.platform().screen, QSize(19200, 15360));
    // Set before the window is loaded, because the load and the showing are what place it.
    dir.platform().available = available;
    QVERIFY(openLocalDatabase(dir));
    makeDesignedTable(dir.session);
    QVERIFY(storeCell(QStringLiteral("Me"), QStringLiteral("Left"), stored.left()));
    QVERIFY(storeCell(QStringLiteral("Me"), QStringLiteral("Top"), stored.top()));
    QVERIFY(storeCell(QStringLiteral("Me"), QStringLiteral("Width"), stored.width()));
    QVERIFY(storeCell(QStringLiteral("Me"), QStringLiteral("Height"), stored.height()));

    PropsWin win(dir.session);
    win.load();
    win.show();
    // The place is measured once the window is really on show, since only then has it been rounded
    // to whole pixels and settled.
    QVERIFY(QTest::qWaitForWindowExposed(win.widget()));
    QCOMPARE(QRectF(win.left(), win.top(), win.width(), win.height()), expected);
}

void TestFormProperties::maximisedWindowStoresItsNormalPlace()
{
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    makeDesignedTable(dir.session);
    {
        PropsWin win(dir.session);
        win.load();
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(win.widget()));
        // Taken before maximising, and checked against the design, so the numbers compared at the
        // end are known to be the window's normal place.
        const QRectF normal(win.left(), win.top(), win.width(), win.height());
        QCOMPARE(normal, QRectF(1200, 900, 9000, 7005));
        win.setWindowState(tk::WindowState::Maximized);
        // The window system may report the new size later, through the event loop. Waiting for a
        // larger width makes sure the window is maximised when it is closed; otherwise the test
        // would prove nothing.
        QTRY_VERIFY(win.width() > normal.width());
        win.unload();
    }
    QCOMPARE(storedCell(QStringLiteral("Me"), QStringLiteral("Left"))->toDouble(), 1200.0);
    QCOMPARE(storedCell(QStringLiteral("Me"), QStringLiteral("Top"))->toDouble(), 900.0);
    QCOMPARE(storedCell(QStringLiteral("Me"), QStringLiteral("Width"))->toDouble(), 9000.0);
    QCOMPARE(storedCell(QStringLiteral("Me"), QStringLiteral("Height"))->toDouble(), 7005.0);
}

void TestFormProperties::rowsCreateMembersOfLoadableArrays_data()
{
    QTest::addColumn<QString>("rowName");
    QTest::addColumn<bool>("created");

    // One name for each of the seven arrays that can grow from the table. Labels(32767) shows that
    // a high index is taken, while 99999 further down is not.
    for (const char* name : {"Labels(7)", "Texts(3)", "Commands(2)", "Frames(2)", "Checks(1)", "Options(5)",
                             "Lines(4)", "Labels(32767)"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    QTest::newRow("text after the bracket") << "Labels(3)x" << false;
    // Combos is an array of this window too, but not one of the seven, so its row stays unused.
    QTest::newRow("array outside the seven") << "Combos(1)" << false;
    QTest::newRow("array the window lacks") << "Buttons(2)" << false;
    QTest::newRow("vanished control") << "GoneButton" << false;
    // The name must be written exactly as a member writes its own: a member created for
    // "Labels(07)" would call itself "Labels(7)" and never find this row again.
    QTest::newRow("leading zero") << "Labels(07)" << false;
    QTest::newRow("blank inside") << "Labels( 7)" << false;
    QTest::newRow("not a number") << "Labels(x)" << false;
    QTest::newRow("negative") << "Labels(-1)" << false;
    QTest::newRow("fraction") << "Labels(2.6)" << false;
    QTest::newRow("too large") << "Labels(99999)" << false;
    QTest::newRow("open bracket only") << "Labels(" << false;
    QTest::newRow("square brackets") << "Labels[3]" << false;
    QTest::newRow("quotes") << "La\"bels'(3)" << false;
    // The name holds SQL text, so it shows whether names are handled as data all the way. The
    // test's last line checks that the table still exists.
    QTest::newRow("statement in the name") << "Labels(1'); DROP TABLE \"PropsWin\"; --)" << false;
    QTest::newRow("case differs") << "labels(3)" << false;
}

void TestFormProperties::rowsCreateMembersOfLoadableArrays()
{
    QFETCH(QString, rowName);
    QFETCH(bool, created);
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    makeDesignedTable(dir.session);
    // The name and texts are bound, the four numbers stand in the statement: Left 300, Top 5100,
    // Width 1700 and Height 350. They return in the checks on the created control.
    QVERIFY(LocalDb->execute(
        QStringLiteral("INSERT INTO \"PropsWin\" (\"Name\", \"Left\", \"Top\", \"Width\", \"Height\", "
                       "\"CapEnglish\", \"TipEnglish\", \"Tag\") VALUES (?, 300, 5100, 1700, 350, ?, ?, ?)"),
        {rowName, QStringLiteral("Added"), QStringLiteral("Added tip"), QStringLiteral("added")}));
    // Tips are turned on so that the stored tip reaches the new control and can be checked.
    dir.session.setTipsShown(true);

    PropsWin win(dir.session);
    // Counted before the load, so that a control created by the load shows as one more and can be
    // recognised by its position behind the designed ones.
    const int designedCount = win.controlCount();
    win.load();
    const int position = FindControlIndex(win, rowName);
    if (!created) {
        QCOMPARE(win.controlCount(), designedCount);
        QCOMPARE(position, -1);
    } else {
        QCOMPARE(win.controlCount(), designedCount + 1);
        QVERIFY(position >= designedCount);
        tk::Control* member = win.control(position);
        QCOMPARE(member->rowName(), rowName);
        // A member made at run time has to be made visible by the load, or its row would have no
        // effect the user could see.
        QVERIFY(member->visible());
        QCOMPARE(member->tag(), QStringLiteral("added"));
        // A line takes the same four cells as its two points, so Left 300 is its X1 and Height 350
        // its Y2. Its tip is not looked at.
        if (member->typeName() == QLatin1String("Line")) {
            QCOMPARE(member->prop(QStringLiteral("X1")).toDouble(), 300.0);
            QCOMPARE(member->prop(QStringLiteral("Y2")).toDouble(), 350.0);
        } else {
            QCOMPARE(member->left(), 300.0);
            QCOMPARE(member->width(), 1700.0);
            QCOMPARE(member->toolTipText(), QStringLiteral("Added tip"));
        }
        // Text boxes and lines have no caption; the stored one is left unused for them.
        if (member->typeName() != QLatin1String("TextBox") && member->typeName() != QLatin1String("Line"))
            QCOMPARE(member->prop(QStringLiteral("Caption")).toString(), QStringLiteral("Added"));
    }
    // The save must find the inserted row again by name, for a created member as well as for a
    // name no control has. In both cases exactly one row remains.
    win.unload();
    // Rows are never dropped, and never doubled.
    QCOMPARE(rowsNamed(rowName), 1);
    QVERIFY(LocalDb->tableExists(Table));
}

void TestFormProperties::rowsAreReadInNameOrder()
{
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    makeDesignedTable(dir.session);
    // Added in this order; read in the text order of their names, so "Labels(10)" comes before "Labels(3)".
    for (const char* name : {"Labels(3)", "Texts(9)", "Labels(10)", "Checks(2)"})
        QVERIFY(LocalDb->execute(QStringLiteral("INSERT INTO \"PropsWin\" (\"Name\") VALUES (?)"),
                                 {QLatin1String(name)}));

    PropsWin win(dir.session);
    const int designedCount = win.controlCount();
    win.load();
    // New controls are placed behind the designed ones, so their order in the window shows the
    // order in which the rows were read.
    QStringList created;
    for (int i = designedCount; i < win.controlCount(); ++i)
        created << win.control(i)->rowName();
    QCOMPARE(created, (QStringList{"Checks(2)", "Labels(10)", "Labels(3)", "Texts(9)"}));
}

void TestFormProperties::toolTips_data()
{
    QTest::addColumn<bool>("showTips");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QVariant>("english");
    QTest::addColumn<QVariant>("danish");
    QTest::addColumn<QString>("expected");

    const QVariant null;
    QTest::newRow("off, stored tip") << false << "English" << QVariant("stored") << null << "";
    // With tips off the control's tip is emptied even though nothing is stored, so the design
    // cannot bring up a tip the user turned off.
    QTest::newRow("off, no tip: designed tip cleared") << false << "English" << null << null << "";
    QTest::newRow("on, stored tip") << true << "English" << QVariant("stored") << null << "stored";
    QTest::newRow("on, empty tip") << true << "English" << QVariant("") << null << "";
    // Also with tips on, a missing tip empties the control's tip: the table decides and not the
    // design.
    QTest::newRow("on, no tip") << true << "English" << null << null << "";
    QTest::newRow("on, Danish tip") << true << "Danish" << QVariant("english") << QVariant("dansk")
                                    << "dansk";
    // The English tip is used when the language's own is empty or null, but only while tips are
    // on; the last row shows that "off" wins over both.
    QTest::newRow("on, empty Danish tip falls back")
        << true << "Danish" << QVariant("english") << QVariant("") << "english";
    QTest::newRow("on, no Danish tip falls back")
        << true << "Danish" << QVariant("english") << null << "english";
    QTest::newRow("off, Danish tip") << false << "Danish" << QVariant("english") << QVariant("dansk") << "";
}

void TestFormProperties::toolTips()
{
    QFETCH(bool, showTips);
    QFETCH(QString, language);
    QFETCH(QVariant, english);
    QFETCH(QVariant, danish);
    QFETCH(QString, expected);
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    makeDesignedTable(dir.session);
    // Both cells are written in every row, a null included, because makeDesignedTable() has
    // already stored "designed tip" in the English one.
    QVERIFY(storeCell(QStringLiteral("NameText"), QStringLiteral("TipEnglish"), english));
    QVERIFY(storeCell(QStringLiteral("NameText"), QStringLiteral("TipDanish"), danish));
    QVERIFY(
        storeCell(QStringLiteral("OkButton"), QStringLiteral("TipEnglish"), QStringLiteral("button tip")));
    dir.session.setTipsShown(showTips);
    LanguageName = language;
    CapField = QStringLiteral("Cap") + language;
    TipField = QStringLiteral("Tip") + language;
    HelpField = QStringLiteral("Help") + language;

    PropsWin win(dir.session);
    win.load();
    QCOMPARE(win.NameText->toolTipText(), expected);
    // The button has an English tip only, so in the Danish rows this also checks the fallback on a
    // second control.
    QCOMPARE(win.OkButton->toolTipText(), showTips ? QStringLiteral("button tip") : QString());
}

void TestFormProperties::optionButtonsMoveIntoFramesAndKeepTheirValues()
{
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    makeDesignedTable(dir.session);
    // Two groups once the buttons are in their frames; in one group only one could stay set.
    QVERIFY(storeCell(QStringLiteral("Options(0)"), QStringLiteral("Value"), QStringLiteral("False")));
    // The order inside the load matters: had the values been set while all four buttons shared the
    // window as their group, setting Options(11) would have cleared this one.
    QVERIFY(storeCell(QStringLiteral("Options(1)"), QStringLiteral("Value"), QStringLiteral("True")));
    QVERIFY(storeCell(QStringLiteral("Options(10)"), QStringLiteral("Value"), QStringLiteral("False")));
    QVERIFY(storeCell(QStringLiteral("Options(11)"), QStringLiteral("Value"), QStringLiteral("True")));

    PropsWin win(dir.session);
    win.load();
    // The frame follows from the button's index: 0 and 1 belong to frame 0, 10 and 11 to frame 1.
    QCOMPARE(probe(win, QStringLiteral("Options(0)"), QStringLiteral("Container")),
             QStringLiteral("Frames(0)"));
    QCOMPARE(probe(win, QStringLiteral("Options(1)"), QStringLiteral("Container")),
             QStringLiteral("Frames(0)"));
    QCOMPARE(probe(win, QStringLiteral("Options(10)"), QStringLiteral("Container")),
             QStringLiteral("Frames(1)"));
    QCOMPARE(probe(win, QStringLiteral("Options(11)"), QStringLiteral("Container")),
             QStringLiteral("Frames(1)"));
    QCOMPARE(probe(win, QStringLiteral("Options(0)"), QStringLiteral("Value")), QStringLiteral("false"));
    QCOMPARE(probe(win, QStringLiteral("Options(1)"), QStringLiteral("Value")), QStringLiteral("true"));
    QCOMPARE(probe(win, QStringLiteral("Options(10)"), QStringLiteral("Value")), QStringLiteral("false"));
    QCOMPARE(probe(win, QStringLiteral("Options(11)"), QStringLiteral("Value")), QStringLiteral("true"));
    // The stored place is the place inside the frame.
    QCOMPARE(probe(win, QStringLiteral("Options(10)"), QStringLiteral("Left")), QStringLiteral("3300"));
}

void TestFormProperties::optionButtonsWithoutFramesStayWhereTheyAre()
{
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    {
        // The table, too, is made by a window without frames, so its rows and controls match.
        PropsWin win(dir.session, false);
        win.load();
        win.unload();
    }
    QVERIFY(storeCell(QStringLiteral("Options(0)"), QStringLiteral("Value"), QStringLiteral("False")));
    // Without frames the four buttons form one group, so a single one is stored as set. It must
    // win over Options(0), which the design sets.
    QVERIFY(storeCell(QStringLiteral("Options(10)"), QStringLiteral("Value"), QStringLiteral("True")));

    PropsWin win(dir.session, false);
    win.load();
    for (const char* option : {"Options(0)", "Options(1)", "Options(10)", "Options(11)"})
        QCOMPARE(probe(win, QLatin1String(option), QStringLiteral("Container")), QString());
    QCOMPARE(probe(win, QStringLiteral("Options(0)"), QStringLiteral("Value")), QStringLiteral("false"));
    QCOMPARE(probe(win, QStringLiteral("Options(10)"), QStringLiteral("Value")), QStringLiteral("true"));
}

void TestFormProperties::languageColumns_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QVariant>("translated"); // the label's caption in that language's column
    QTest::addColumn<QString>("expectedCaption");
    QTest::addColumn<QString>("expectedWindowCaption");

    // "Deutsch" has no columns in a new table, so the load must add them. They are empty at first
    // and the English caption is shown.
    QTest::newRow("new language falls back to English") << "Deutsch" << QVariant() << "Title"
                                                        << "Properties test";
    QTest::newRow("Danish") << "Danish" << QVariant("Titel") << "Titel"
                            << "Properties test";
    QTest::newRow("empty Danish falls back") << "Danish" << QVariant("") << "Title"
                                             << "Properties test";
    QTest::newRow("no Danish falls back") << "Danish" << QVariant() << "Title"
                                          << "Properties test";
}

void TestFormProperties::languageColumns()
{
    QFETCH(QString, language);
    QFETCH(QVariant, translated);
    QFETCH(QString, expectedCaption);
    QFETCH(QString, expectedWindowCaption);
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    makeDesignedTable(dir.session);
    // The Danish columns come with the new table and can be filled here. Those of the new language
    // do not exist until the window loads.
    if (language == QLatin1String("Danish")) {
        QVERIFY(storeCell(QStringLiteral("TitleLabel"), QStringLiteral("CapDanish"), translated));
        QVERIFY(storeCell(QStringLiteral("Me"), QStringLiteral("CapDanish"), QVariant()));
    }
    // Noted before the window runs in the other language, to tell added columns from those the
    // table had.
    const QStringList before = LocalDb->fieldNames(Table);
    useLanguage(language);

    {
        PropsWin win(dir.session);
        win.load();
        QCOMPARE(win.TitleLabel->caption(), expectedCaption);
        // The window's own caption has no English fallback: a missing one leaves the designed caption.
        QCOMPARE(win.caption(), expectedWindowCaption);
        win.unload();
    }
    QStringList expectedFields = before;
    // The three columns of a new language are added together at the end of the table, in the order
    // caption, tip, help. For Danish the list must stay as it was.
    if (!before.contains(QStringLiteral("Cap") + language))
        expectedFields << QStringLiteral("Cap") + language << QStringLiteral("Tip") + language
                       << QStringLiteral("Help") + language;
    QCOMPARE(LocalDb->fieldNames(Table), expectedFields);
    // Saving leaves the language's column as it was: the English caption shown for want of a
    // translation does not go into it.
    const std::optional<QVariant> stored = storedCell(QStringLiteral("TitleLabel"), CapField);
    QVERIFY(stored);
    QCOMPARE(stored->isValid(), translated.isValid());
    QCOMPARE(stored->toString(), translated.toString());
    QCOMPARE(storedCell(QStringLiteral("TitleLabel"), QStringLiteral("CapEnglish"))->toString(),
             QStringLiteral("Title"));

    // A second load adds nothing more.
    PropsWin again(dir.session);
    again.load();
    QCOMPARE(LocalDb->fieldNames(Table), expectedFields);
    QCOMPARE(again.TitleLabel->caption(), expectedCaption);
}

void TestFormProperties::otherLanguagesAndHelpSurviveSaves()
{
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    makeDesignedTable(dir.session);
    QVERIFY(
        storeCell(QStringLiteral("TitleLabel"), QStringLiteral("CapDanish"), QString::fromUtf8("Tæt på")));
    QVERIFY(storeCell(QStringLiteral("TitleLabel"), QStringLiteral("TipDanish"), QStringLiteral("Et tip")));
    QVERIFY(storeCell(QStringLiteral("TitleLabel"), QStringLiteral("HelpEnglish"),
                      QStringLiteral("Help\nin two lines")));
    QVERIFY(storeCell(QStringLiteral("Me"), QStringLiteral("HelpDanish"), QStringLiteral("Hjælp")));
    // Several rounds of loading and saving in English, because a loss that builds up from save to
    // save might not show after one. The stored texts include letters outside ASCII and a line
    // break.
    for (int i = 0; i < 3; ++i) {
        PropsWin win(dir.session);
        win.load();
        win.unload();
    }
    QCOMPARE(storedCell(QStringLiteral("TitleLabel"), QStringLiteral("CapDanish"))->toString(),
             QString::fromUtf8("Tæt på"));
    QCOMPARE(storedCell(QStringLiteral("TitleLabel"), QStringLiteral("TipDanish"))->toString(),
             QStringLiteral("Et tip"));
    QCOMPARE(storedCell(QStringLiteral("TitleLabel"), QStringLiteral("HelpEnglish"))->toString(),
             QStringLiteral("Help\nin two lines"));
    QCOMPARE(storedCell(QStringLiteral("Me"), QStringLiteral("HelpDanish"))->toString(),
             QString::fromUtf8("Hjælp"));
}

void TestFormProperties::captionsAreStoredOnlyWhenGivenByHand_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("byHand");
    QTest::addColumn<QString>("typed"); // the Danish caption typed into the table

    const QString typed = QString::fromUtf8("Kl&okk ind");
    // For each language this gives six controls with and without a caption given by hand, and two
    // grid headers set by the program only, 28 rows in all.
    for (const char* language : {"English", "Danish"}) {
        for (bool byHand : {false, true}) {
            const char* how = byHand ? "by hand" : "by the program";
            // Captures the loop's language and kind, so that a line below only names the row and
            // the property. The row's title is put together from all three and is therefore
            // unique.
            auto add = [&](const char* row, const char* what) {
                QTest::addRow("%s, %s, %s", language, row, how) << language << row << what << byHand << typed;
            };
            add("TitleLabel", "Caption");
            add("OkButton", "Caption");
            add("AgreeCheck", "Caption");
            add("Options(10)", "Caption");
            add("Frames(1)", "Caption");
            add("Me", "Caption");
        }
        // The grids need a typed text in the form of their own header lists, with the separator at
        // the end for the data-bound one and without it for the other.
        QTest::addRow("%s, data grid header, by the program", language)
            << language << "KlokkGrid"
            << "Column:1" << false << "Opgave|Timer|Beskrivelse|";
        QTest::addRow("%s, flexible grid header, by the program", language)
            << language << "UserGrid"
            << "TextMatrix:1" << false << "Navn|Tilstand|Kommentar";
    }
}

void TestFormProperties::captionsAreStoredOnlyWhenGivenByHand()
{
    QFETCH(QString, language);
    QFETCH(QString, row);
    QFETCH(QString, what);
    QFETCH(bool, byHand);
    QFETCH(QString, typed);
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    makeDesignedTable(dir.session);
    // The Danish text is stored while the window may run in either language, so the test sees both
    // that the column in use is kept and that the other one is not touched.
    QVERIFY(storeCell(row, QStringLiteral("CapDanish"), typed));
    const std::optional<QVariant> english = storedCell(row, QStringLiteral("CapEnglish"));
    QVERIFY(english && english->isValid());
    useLanguage(language);

    const QString given = QStringLiteral("Set while running");
    {
        PropsWin win(dir.session);
        win.load();
        QVERIFY(setOn(win, row, what, given));
        // Marks this row's caption as the user's own. Without the mark the save must take the
        // changed caption for the program's doing and leave the stored text alone.
        if (byHand)
            win.storeCaptionOnClose(row);
        // The place is stored either way.
        QVERIFY(setOn(win, row, QStringLiteral("Width"), 4320.0));
        win.unload();
    }
    // At most one cell changes: a caption given by hand goes into the column of the language in
    // use. By hand in Danish, CapDanish becomes "Set while running" and CapEnglish stays; by the
    // program, both stay.
    const bool danish = language == QLatin1String("Danish");
    const QString expectedEnglish = byHand && !danish ? given : english->toString();
    const QString expectedDanish = byHand && danish ? given : typed;
    QCOMPARE(storedCell(row, QStringLiteral("CapEnglish"))->toString(), expectedEnglish);
    QCOMPARE(storedCell(row, QStringLiteral("CapDanish"))->toString(), expectedDanish);
    QCOMPARE(storedCell(row, QStringLiteral("Width"))->toDouble(), 4320.0);
}

void TestFormProperties::newTableInAnotherLanguage()
{
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    // Set before the table exists, so that it is created and first filled while the program runs
    // in Danish.
    useLanguage(QStringLiteral("Danish"));
    dir.session.setTipsShown(true);
    {
        PropsWin win(dir.session);
        win.load();
        QCOMPARE(win.TitleLabel->caption(), QStringLiteral("Title"));
        QCOMPARE(win.NameText->toolTipText(), QStringLiteral("designed tip"));
        win.unload();
    }
    // The window ships no Danish texts: the designed, English, ones go into the English columns only.
    QCOMPARE(storedCell(QStringLiteral("TitleLabel"), QStringLiteral("CapEnglish"))->toString(),
             QStringLiteral("Title"));
    QCOMPARE(storedCell(QStringLiteral("Me"), QStringLiteral("CapEnglish"))->toString(),
             QStringLiteral("Properties test"));
    QCOMPARE(storedCell(QStringLiteral("NameText"), QStringLiteral("TipEnglish"))->toString(),
             QStringLiteral("designed tip"));
    // Counts over the whole table and not one row, so a designed text that slipped into a Danish
    // column for any control would be noticed.
    for (const char* column : {"CapDanish", "TipDanish"})
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2 IS NOT NULL")
                            .arg(db::quoteIdentifier(Table), QLatin1String(column))),
                 0);
}

void TestFormProperties::saveFindsRowsByName()
{
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    makeDesignedTable(dir.session);
    const int rows = rowCount();
    // This window is built only to count its controls and is never loaded, so it does not touch
    // the table.
    QCOMPARE(rows, rowNamesOf(PropsWin(dir.session)).size());
    // Two rounds, because a save that added rows where it should have found them would increase
    // the count with every closing.
    for (int i = 0; i < 2; ++i) {
        PropsWin win(dir.session);
        win.load();
        win.NameText->setText(QStringLiteral("round %1").arg(i));
        win.unload();
    }
    QCOMPARE(rowCount(), rows);
    // The inner query lists names that occur more than once; there must be none.
    QCOMPARE(scalar(QStringLiteral(
                 "SELECT COUNT(*) AS n FROM (SELECT \"Name\" FROM \"PropsWin\" GROUP BY \"Name\" "
                 "HAVING COUNT(*) > 1)")),
             0);
    QCOMPARE(storedCell(QStringLiteral("NameText"), QStringLiteral("Value"))->toString(),
             QStringLiteral("round 1"));
}

void TestFormProperties::refusedRowKeepsTheOthers()
{
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    makeDesignedTable(dir.session);
    // The trigger makes the database refuse one row. In SQLite RAISE(ABORT) undoes just the
    // failing statement and leaves the transaction open, so the save can go on with the remaining
    // rows.
    QVERIFY(LocalDb->execute(
        QStringLiteral("CREATE TRIGGER \"Refuse\" BEFORE UPDATE ON \"PropsWin\" WHEN "
                       "NEW.\"Name\" = 'NameText' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    {
        PropsWin win(dir.session);
        win.load();
        win.NameText->setText(QStringLiteral("new text"));
        win.AgreeCheck->setValue(0);
        win.unload();
    }
    // The window is written in one transaction; the row refused keeps its old values, the others are
    // stored.
    QCOMPARE(storedCell(QStringLiteral("NameText"), QStringLiteral("Value"))->toString(),
             QStringLiteral("designed text"));
    QCOMPARE(storedCell(QStringLiteral("AgreeCheck"), QStringLiteral("Value"))->toString(),
             QStringLiteral("0"));
    // The table must remain usable after a save with a refused row: a new window loads the other
    // values from it and closes again.
    PropsWin win(dir.session);
    win.load();
    QCOMPARE(win.AgreeCheck->value(), 0);
    win.unload();
}

void TestFormProperties::saveAddsRowsForNewControlsAndKeepsVanishedOnes_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "English";
    // The designed caption is English: it is the fallback, never the Danish one.
    QTest::newRow("Danish") << "Danish";
}

void TestFormProperties::saveAddsRowsForNewControlsAndKeepsVanishedOnes()
{
    QFETCH(QString, language);
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    makeDesignedTable(dir.session);
    // A row for a control the window does not have, as when a control is taken out of the program
    // after its values were saved.
    QVERIFY(LocalDb->execute(
        QStringLiteral("INSERT INTO \"PropsWin\" (\"Name\", \"CapEnglish\", \"Left\", \"Value\") "
                       "VALUES ('GoneButton', 'old', 5, 'kept')")));
    const int rows = rowCount();
    QCOMPARE(rowsNamed(QStringLiteral("ExtraCheck")), 0);
    useLanguage(language);
    {
        // The window now has a check box that the table knows nothing about; its row can only come
        // from the save on closing.
        PropsWin win(dir.session, true, true);
        win.load();
        win.unload();
    }
    // One row more: the new control was added, and GoneButton is still counted.
    QCOMPARE(rowCount(), rows + 1);
    QCOMPARE(storedCell(QStringLiteral("ExtraCheck"), QStringLiteral("CapEnglish"))->toString(),
             QStringLiteral("Extra"));
    // Compares with an invalid QVariant, so the row must exist and its cell be null. A missing row
    // would give nullopt and fail.
    QCOMPARE(storedCell(QStringLiteral("ExtraCheck"), QStringLiteral("CapDanish")), QVariant());
    QCOMPARE(storedCell(QStringLiteral("GoneButton"), QStringLiteral("CapEnglish"))->toString(),
             QStringLiteral("old"));
    QCOMPARE(storedCell(QStringLiteral("GoneButton"), QStringLiteral("Left"))->toDouble(), 5.0);
    QCOMPARE(storedCell(QStringLiteral("GoneButton"), QStringLiteral("Value"))->toString(),
             QStringLiteral("kept"));
}

void TestFormProperties::saveWritesTipsOnlyWhileTipsAreOn_data()
{
    QTest::addColumn<bool>("showTips");
    QTest::addColumn<QVariant>("expectedNameText");
    QTest::addColumn<QVariant>("expectedLabel"); // invalid: no value
    // The new table holds the designed tips, empty ones too.
    QTest::newRow("tips off: stored tips stay") << false << QVariant("stored tip") << QVariant("");
    QTest::newRow("tips on: tips written, empty ones too") << true << QVariant("new tip") << QVariant("");
}

void TestFormProperties::saveWritesTipsOnlyWhileTipsAreOn()
{
    QFETCH(bool, showTips);
    QFETCH(QVariant, expectedNameText);
    QFETCH(QVariant, expectedLabel);
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    makeDesignedTable(dir.session);
    QVERIFY(
        storeCell(QStringLiteral("NameText"), QStringLiteral("TipEnglish"), QStringLiteral("stored tip")));
    dir.session.setTipsShown(showTips);
    {
        PropsWin win(dir.session);
        win.load();
        QCOMPARE(win.NameText->toolTipText(), showTips ? QStringLiteral("stored tip") : QString());
        // With tips off the control's tip has been cleared by the load. The save must not write
        // that empty tip over the stored one, which is what the row without tips checks.
        if (showTips)
            win.NameText->setToolTipText(QStringLiteral("new tip"));
        win.unload();
    }
    QCOMPARE(storedCell(QStringLiteral("NameText"), QStringLiteral("TipEnglish"))->toString(),
             expectedNameText.toString());
    const QVariant label = *storedCell(QStringLiteral("TitleLabel"), QStringLiteral("TipEnglish"));
    QCOMPARE(label.isValid(), expectedLabel.isValid());
    QCOMPARE(label.toString(), expectedLabel.toString());
}

void TestFormProperties::newTableHoldsDesignedTips_data()
{
    QTest::addColumn<bool>("showTips");
    QTest::newRow("first opened with tips off") << false;
    QTest::newRow("first opened with tips on") << true;
}

void TestFormProperties::newTableHoldsDesignedTips()
{
    QFETCH(bool, showTips);
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    dir.session.setTipsShown(showTips);
    {
        PropsWin win(dir.session);
        win.load();
        // With tips off the load empties the control, so the designed tip has to be in the table
        // before that happens; otherwise it could not be shown later.
        QCOMPARE(win.NameText->toolTipText(), showTips ? QStringLiteral("designed tip") : QString());
        win.unload();
    }
    QCOMPARE(storedCell(QStringLiteral("NameText"), QStringLiteral("TipEnglish"))->toString(),
             QStringLiteral("designed tip"));
    // Tips turned on later show the designed tip.
    dir.session.setTipsShown(true);
    PropsWin win(dir.session);
    win.load();
    QCOMPARE(win.NameText->toolTipText(), QStringLiteral("designed tip"));
    win.unload();
}

void TestFormProperties::visibleColumn_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("window on show stores visibility") << true;
    QTest::newRow("hidden window leaves stored visibility") << false;
}

void TestFormProperties::visibleColumn()
{
    QFETCH(bool, shown);
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    makeDesignedTable(dir.session);
    // A new table has no such column, so it is added here. Where it exists, the load applies it
    // and the save writes it.
    QVERIFY(LocalDb->appendField(
        Table, db::FieldDef{QStringLiteral("Visible"), db::FieldType::Boolean, 0, false, false}));
    QVERIFY(storeCell(QStringLiteral("Labels(0)"), QStringLiteral("Visible"), false));
    QVERIFY(storeCell(QStringLiteral("Labels(1)"), QStringLiteral("Visible"), true));
    {
        PropsWin win(dir.session);
        win.load();
        QCOMPARE(probe(win, QStringLiteral("Labels(0)"), QStringLiteral("Visible")), QStringLiteral("false"));
        QCOMPARE(probe(win, QStringLiteral("Labels(1)"), QStringLiteral("Visible")), QStringLiteral("true"));
        // Whether the window is on show decides what the save does: a control in a hidden window
        // does not count as visible to the user, so the stored values are left alone then.
        if (shown) {
            win.show();
            QVERIFY(win.visible());
        }
        // Both labels are switched to the opposite of what is stored, so a save that wrote the
        // column would be seen in either row.
        controlOf(win, QStringLiteral("Labels(0)"))->setVisible(true);
        controlOf(win, QStringLiteral("Labels(1)"))->setVisible(false);
        win.unload();
    }
    // Only the rows of a window on show get the column; the others stay as they were.
    QCOMPARE(flagOf(storedCell(QStringLiteral("Labels(0)"), QStringLiteral("Visible"))), shown);
    QCOMPARE(flagOf(storedCell(QStringLiteral("Labels(1)"), QStringLiteral("Visible"))), !shown);
    // For the hidden window this demands that a cell never filled is still null; for a window on
    // show it demands nothing.
    QVERIFY(!storedCell(QStringLiteral("TitleLabel"), QStringLiteral("Visible"))->isValid() || shown);

    PropsWin again(dir.session);
    again.load();
    QCOMPARE(controlOf(again, QStringLiteral("Labels(0)"))->visible(), shown);
    QCOMPARE(controlOf(again, QStringLiteral("Labels(1)"))->visible(), !shown);
}

void TestFormProperties::roundTrip_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    // Holds quotes, the separators of the grid lists and the SQL comment sign, so a text put into
    // a statement or split at the wrong place would come back changed.
    const QString quotes = QStringLiteral("It's \"quoted\" ; | ' -- ");
    const QString letters = QString::fromUtf8("Æble, Øl og Århus: æøå");
    QTest::newRow("text with quotes") << "NameText"
                                      << "Text" << QVariant(quotes) << quotes;
    QTest::newRow("text with letters") << "NameText"
                                       << "Text" << QVariant(letters) << letters;
    QTest::newRow("empty text") << "NameText"
                                << "Text" << QVariant(QString(QLatin1String(""))) << "";
    // A multi-line box has CR LF line ends.
    QTest::newRow("text with line breaks")
        << "Texts(0)"
        << "Text" << QVariant("one\r\ntwo\r\n\r\nthree\r\n") << "one\r\ntwo\r\n\r\nthree\r\n";
    QTest::newRow("combo text") << "PickCombo"
                                << "Text" << QVariant(letters) << letters;
    QTest::newRow("check 0") << "AgreeCheck"
                             << "Value" << QVariant(0) << "0";
    // Uses the other check box, because AgreeCheck already has the value 1 and a round trip to it
    // would prove nothing.
    QTest::newRow("check 1") << "Checks(0)"
                             << "Value" << QVariant(1) << "1";
    QTest::newRow("check 2") << "AgreeCheck"
                             << "Value" << QVariant(2) << "2";
    QTest::newRow("option set") << "Options(1)"
                                << "Value" << QVariant(true) << "true";
    QTest::newRow("label caption") << "TitleLabel"
                                   << "Caption" << QVariant(letters) << letters;
    QTest::newRow("button caption with quotes") << "OkButton"
                                                << "Caption" << QVariant(quotes) << quotes;
    QTest::newRow("check caption") << "AgreeCheck"
                                   << "Caption" << QVariant(letters) << letters;
    QTest::newRow("frame caption") << "Frames(0)"
                                   << "Caption" << QVariant(quotes) << quotes;
    QTest::newRow("tag with line breaks") << "PickList"
                                          << "Tag" << QVariant("a\nb 'c'") << "a\nb 'c'";
    // Controls keep fractions of a twip. The window's own values further down are multiples of 15,
    // as a window is placed in whole pixels.
    QTest::newRow("negative fractional left") << "NameText"
                                              << "Left" << QVariant(-240.5) << "-240.5";
    QTest::newRow("fractional top") << "AgreeCheck"
                                    << "Top" << QVariant(17.75) << "17.75";
    QTest::newRow("fractional width") << "OkButton"
                                      << "Width" << QVariant(1234.5) << "1234.5";
    QTest::newRow("height") << "PickList"
                            << "Height" << QVariant(1500.0) << "1500";
    QTest::newRow("line start") << "Lines(0)"
                                << "X1" << QVariant(-100.0) << "-100";
    QTest::newRow("line end") << "Lines(0)"
                              << "Y2" << QVariant(50.5) << "50.5";
    // Stored as a decimal text: 0x00FF8040 is 16744512.
    QTest::newRow("line colour") << "Lines(0)"
                                 << "BorderColor" << QVariant(0x00FF8040u) << QString::number(0x00FF8040u);
    QTest::newRow("flexible grid width") << "UserGrid"
                                         << "ColWidth:1" << QVariant(1230.0) << "1230";
    QTest::newRow("data grid caption") << "KlokkGrid"
                                       << "Column:1" << QVariant(letters) << letters;
    QTest::newRow("data grid width") << "KlokkGrid"
                                     << "ColumnWidth:2" << QVariant(2222.0) << "2222";
    QTest::newRow("window caption") << "Me"
                                    << "Caption" << QVariant(letters) << letters;
    QTest::newRow("window left") << "Me"
                                 << "Left" << QVariant(2400.0) << "2400";
    QTest::newRow("window width") << "Me"
                                  << "Width" << QVariant(8010.0) << "8010";
}

void TestFormProperties::roundTrip()
{
    QFETCH(QString, row);
    QFETCH(QString, what);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    {
        PropsWin win(dir.session);
        win.load();
        QVERIFY(setOn(win, row, what, value));
        // A caption is kept only as one the user gave by hand.
        if (what == QLatin1String("Caption") || what.startsWith(QLatin1String("Column:")))
            win.storeCaptionOnClose(row);
        // Checks that the control really took the value, so that a later difference can only come
        // from storing or loading it.
        QCOMPARE(probe(win, row, what), expected);
        win.unload();
    }
    // Closes the database and opens it again from the same directory, so the values must come from
    // what was stored and not from the open connection.
    LocalDb.reset();
    QVERIFY(openLocalDatabase(dir));

    PropsWin win(dir.session);
    // The expected value has to differ from the design. Otherwise the comparison after the load
    // would succeed even if nothing had been stored.
    QVERIFY(probe(win, row, what) != expected);
    win.load();
    QCOMPARE(probe(win, row, what), expected);
    // Options(0) is set by the design and shares a group with Options(1), so loading the one must
    // have cleared the other.
    if (row == QLatin1String("Options(1)"))
        QCOMPARE(probe(win, QStringLiteral("Options(0)"), QStringLiteral("Value")), QStringLiteral("false"));
}

void TestFormProperties::devModeQuestions_data()
{
    QTest::addColumn<bool>("tableMade");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("expectedQuestions");
    QTest::addColumn<int>("expectedRows"); // -1: a row per control and one for the window
    QTest::addColumn<bool>("loaded");

    const QString save = QStringLiteral("Save 'PropsWin' properties to DATABASE?");
    const QString load = QStringLiteral("Load 'PropsWin' properties from DATABASE?");
    // Declining the save still leaves a table, but with no rows: the expected count is 0 and not
    // the -1 of a missing table. No question about loading follows.
    QTest::newRow("new table, save declined")
        << false << QList<bool>{false} << QStringList{save} << 0 << false;
    QTest::newRow("new table, load declined")
        << false << QList<bool>{true, false} << QStringList{save, load} << -1 << false;
    QTest::newRow("new table, both accepted")
        << false << QList<bool>{true, true} << QStringList{save, load} << -1 << true;
    // A table that exists needs no first save, so only the question about loading is asked.
    QTest::newRow("table, load declined") << true << QList<bool>{false} << QStringList{load} << -1 << false;
    QTest::newRow("table, load accepted") << true << QList<bool>{true} << QStringList{load} << -1 << true;
}

void TestFormProperties::devModeQuestions()
{
    QFETCH(bool, tableMade);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, expectedQuestions);
    QFETCH(int, expectedRows);
    QFETCH(bool, loaded);
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    // The stored caption and place differ from the design, which makes an accepted load visible.
    // This runs before developer mode is on, so the helper's own load and close ask nothing.
    if (tableMade) {
        makeDesignedTable(dir.session);
        QVERIFY(storeCell(QStringLiteral("TitleLabel"), QStringLiteral("CapEnglish"),
                          QStringLiteral("from table")));
        QVERIFY(storeCell(QStringLiteral("Me"), QStringLiteral("Left"), 3330.0));
    }
    DevMode = true;
    // The answers are used up in the order of the questions. A test that asks fewer questions than
    // planned leaves some over, which the check after the load finds.
    for (bool a : answers)
        dir.platform().yesNoAnswers.push_back(a);

    PropsWin win(dir.session);
    win.load();
    QCOMPARE(dir.platform().messages, expectedQuestions);
    QVERIFY(dir.platform().yesNoAnswers.empty());
    QCOMPARE(rowCount(), expectedRows < 0 ? rowNamesOf(win).size() : expectedRows);
    // Loading a table made a moment ago brings back the design itself, so different values can
    // only be seen when the table was there before.
    const bool applied = loaded && tableMade;
    QCOMPARE(win.TitleLabel->caption(), applied ? QStringLiteral("from table") : QStringLiteral("Title"));
    QCOMPARE(win.left(), applied ? 3330.0 : 1200.0);
    // Without a load even the tips stay as designed.
    QCOMPARE(win.NameText->toolTipText(), loaded ? QString() : QStringLiteral("designed tip"));
}

void TestFormProperties::devModeSaveQuestion_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("No changes nothing") << false;
    QTest::newRow("Yes saves") << true;
}

void TestFormProperties::devModeSaveQuestion()
{
    QFETCH(bool, answer);
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    makeDesignedTable(dir.session);
    // The whole table is noted, so that a declined save can be shown to change no cell at all and
    // not just the two looked at.
    const QStringList before = tableDump();
    DevMode = true;
    // The first answer accepts the load, the second one is for the question asked on closing.
    dir.platform().yesNoAnswers = {true, answer};

    PropsWin win(dir.session);
    win.load();
    win.NameText->setText(QStringLiteral("changed"));
    win.setLeft(4320);
    win.unload();
    QCOMPARE(dir.platform().messages,
             (QStringList{QStringLiteral("Load 'PropsWin' properties from DATABASE?"),
                          QStringLiteral("Save 'PropsWin' properties to DATABASE?")}));
    if (answer) {
        QCOMPARE(storedCell(QStringLiteral("NameText"), QStringLiteral("Value"))->toString(),
                 QStringLiteral("changed"));
        QCOMPARE(storedCell(QStringLiteral("Me"), QStringLiteral("Left"))->toDouble(), 4320.0);
    } else {
        QCOMPARE(tableDump(), before);
    }
}

void TestFormProperties::tableWithoutNameIndex_data()
{
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QStringList>("rows"); // "Name|Value" pairs, "<null>" for no name
    QTest::addColumn<bool>("indexAdded");

    const QString all = QStringLiteral("\"Name\" TEXT, \"Value\" TEXT, \"CapEnglish\" TEXT, \"CapDanish\" "
                                       "TEXT, \"TipEnglish\" TEXT, \"TipDanish\" TEXT, "
                                       "\"HelpEnglish\" TEXT, \"HelpDanish\" TEXT, \"Left\" REAL, \"Top\" "
                                       "REAL, \"Width\" REAL, \"Height\" REAL, \"Tag\" TEXT");
    // The index needs a name in each row, and each name once. These two rows meet that, so the
    // index is added and the table is used like any other; the rows after it break the rule in one
    // way each.
    QTest::newRow("names allow the index") << all << QStringList{"NameText|from table", "Me|"} << true;
    QTest::newRow("a name twice") << all << QStringList{"NameText|from table", "NameText|again"} << false;
    QTest::newRow("a row without name") << all << QStringList{"NameText|from table", "<null>|x"} << false;
    QTest::newRow("an empty name") << all << QStringList{"NameText|from table", "|x"} << false;
    QTest::newRow("no Name column") << QStringLiteral("\"Label\" TEXT, \"Value\" TEXT") << QStringList{}
                                    << false;
}

void TestFormProperties::tableWithoutNameIndex()
{
    QFETCH(QString, columns);
    QFETCH(QStringList, rows);
    QFETCH(bool, indexAdded);
    TestProgramDir dir;
    QVERIFY(openLocalDatabase(dir));
    // Made by hand without an index, like a table that came from elsewhere. The load has to decide
    // whether it can add one.
    QVERIFY(LocalDb->execute(QStringLiteral("CREATE TABLE \"PropsWin\" (%1)").arg(columns)));
    for (const QString& r : rows) {
        // Splits at the first bar: "NameText|from table" gives the name and the value, and
        // "<null>|x" a row whose name is null.
        const QString name = r.section(QLatin1Char('|'), 0, 0);
        QVERIFY(LocalDb->execute(
            QStringLiteral("INSERT INTO \"PropsWin\" (\"Name\", \"Value\") VALUES (?, ?)"),
            {name == QLatin1String("<null>") ? QVariant() : QVariant(name), r.section(QLatin1Char('|'), 1)}));
    }
    const QStringList before = tableDump();

    PropsWin win(dir.session);
    win.load();
    QCOMPARE(LocalDb->indexExists(Table, QStringLiteral("NameIndex")), indexAdded);
    // Without the index nothing is applied, although a row for NameText is there. With a name that
    // occurs twice it would be open which row to take.
    QCOMPARE(win.NameText->text(),
             indexAdded ? QStringLiteral("from table") : QStringLiteral("designed text"));
    QCOMPARE(win.caption(), QStringLiteral("Properties test"));
    // Changes the text so that a save would be noticed, both where it must happen and where it
    // must not.
    win.NameText->setText(QStringLiteral("typed"));
    win.unload();

    if (indexAdded) {
        // The table began with two rows; the save found those by name and added the missing ones.
        QCOMPARE(rowCount(), rowNamesOf(win).size());
        QCOMPARE(storedCell(QStringLiteral("NameText"), QStringLiteral("Value"))->toString(),
                 QStringLiteral("typed"));
    } else {
        // The user's table is neither dropped nor written: nothing can be found in it by name.
        QCOMPARE(tableDump(), before);
    }
}

void TestFormProperties::noLocalDatabase()
{
    TestProgramDir dir;
    // No database is opened in this test. Load and close must both run through and leave the
    // window as designed, tips included, although tips are off.
    PropsWin win(dir.session);
    win.load();
    QVERIFY(!win.PropertyTable);
    QCOMPARE(win.NameText->text(), QStringLiteral("designed text"));
    QCOMPARE(win.NameText->toolTipText(), QStringLiteral("designed tip"));
    win.unload();
    QVERIFY(!win.PropertyTable);
}

void TestFormProperties::findControlIndex_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("controlName"); // empty: none
    QTest::addColumn<int>("controlIndex");

    QTest::newRow("array member") << "Options(10)"
                                  << "Options" << 10;
    // The plain name of an array stands for its member 0, while a single control does not answer
    // to an array form such as "NameText(0)".
    QTest::newRow("first array member by plain name") << "Options"
                                                      << "Options" << 0;
    QTest::newRow("frame member") << "Frames(1)"
                                  << "Frames" << 1;
    // The index -1 marks a control that is not part of an array; find() is called with it to get
    // the expected control.
    QTest::newRow("plain control") << "NameText"
                                   << "NameText" << -1;
    QTest::newRow("plain control in array form") << "NameText(0)"
                                                 << "" << -1;
    QTest::newRow("missing member") << "Options(5)"
                                    << "" << -1;
    // Names are compared with their case, as for the rows of the table.
    QTest::newRow("case differs") << "nametext"
                                  << "" << -1;
    QTest::newRow("missing control") << "GoneButton"
                                     << "" << -1;
    QTest::newRow("empty name") << ""
                                << "" << -1;
    QTest::newRow("blank in the index") << "Options( 1)"
                                        << "" << -1;
}

void TestFormProperties::findControlIndex()
{
    QFETCH(QString, name);
    QFETCH(QString, controlName);
    QFETCH(int, controlIndex);
    // A session of its own is enough: the window is built but not loaded, so neither directory nor
    // database is needed.
    Session session;
    PropsWin win(session);
    const int position = FindControlIndex(win, name);
    if (controlName.isEmpty()) {
        QCOMPARE(position, -1);
    } else {
        QVERIFY(position >= 0 && position < win.controlCount());
        // Compares the control objects themselves, because a position alone would depend on the
        // order in which the constructor adds them.
        QCOMPARE(win.control(position), win.find(controlName, controlIndex));
    }
}

// Supplies main() with the QApplication that windows and controls need. The moc file has to be
// included at the end because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestFormProperties)
#include "test_formproperties.moc"

#include "testenv.h"

#include "formprops/editmode.h"
#include "formprops/formproperties.h"
#include "formprops/genedit.h"
#include "formprops/propertyform.h"
#include "startup/globals.h"
#include "storage/database.h"
#include "storage/recordset.h"
#include "toolkit/controlkinds.h"
#include "toolkit/label.h"
#include "toolkit/propvalues.h"
#include "toolkit/textbox.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

const QString ToggleType = QStringLiteral("ToggleButton");

/** A kind the toolkit does not have: a button that stays down, with a caption and an on/off value. */
class Toggle : public tk::Control
{
public:
    Toggle(tk::Form* form, const QString& name, int index = -1)
        : Control(form, ToggleType, name, index, new QPushButton)
    {
        button()->setCheckable(true);
    }
    QPushButton* button() const { return static_cast<QPushButton*>(m_widget); }
    QVariant prop(const QString& name, int sub = -1) const override
    {
        if (tk::PropValue::isName(name, "Caption"))
            return button()->text();
        if (tk::PropValue::isName(name, "Value"))
            return button()->isChecked();
        return Control::prop(name, sub);
    }
    bool setProp(const QString& name, const QVariant& value, int sub = -1) override
    {
        QString text;
        bool on = false;
        if (tk::PropValue::isName(name, "Caption") && tk::PropValue::toText(value, &text)) {
            button()->setText(text);
            return true;
        }
        if (tk::PropValue::isName(name, "Value") && tk::PropValue::toBool(value, &on)) {
            button()->setChecked(on);
            return true;
        }
        return Control::setProp(name, value, sub);
    }
};

/** The toggle's description: its caption and its value kept, its caption edited on a button's face. */
tk::ControlKind toggleKind()
{
    tk::ControlKind kind;
    kind.typeName = ToggleType;
    kind.makeMember = [](tk::Form& form, const tk::Control& first, int index) -> tk::Control* {
        return form.add<Toggle>(first.name(), index);
    };
    kind.value = tk::KeptValue::Flag;
    kind.valueProperty = QStringLiteral("Value");
    kind.editorShows = tk::EditorShows::Caption;
    kind.editorAlignment = tk::Alignment::Center;
    kind.editorFramed = true;
    return kind;
}

/** Registers the toggle for one test and takes it out again after. */
struct ToggleRegistered
{
    explicit ToggleRegistered(bool on) : added(on && tk::ControlKinds::add(toggleKind())) {}
    ~ToggleRegistered() { tk::ControlKinds::remove(ToggleType); }
    bool added;
};

/** A window with an array of toggles that keeps its state in its property table. */
class ToggleWin : public PropertyForm
{
public:
    explicit ToggleWin(Session& session) : PropertyForm(session, QStringLiteral("ToggleWin"))
    {
        setKeyPreview(true);
        move(1500, 1500, 6000, 4000);
        Toggles = add<Toggle>(QStringLiteral("Toggles"), 0);
        Toggles->setProp(QStringLiteral("Caption"), QStringLiteral("Sound"));
        Toggles->move(600, 600, 1500, 495);
    }
    void Form_Load() override { LoadFormProperties(*this, PropertyTable, session().tipsShown()); }
    void Form_QueryUnload(int&, int) override
    {
        SaveFormProperties(*this, PropertyTable, session().tipsShown());
    }
    Toggle* Toggles;
};

QVariant storedCell(const QString& row, const QString& column)
{
    auto rows = LocalDb->openQuery(
        QStringLiteral("SELECT %1 FROM \"ToggleWin\" WHERE \"Name\" = ?").arg(db::quoteIdentifier(column)),
        {row});
    if (!rows || !rows->moveFirst())
        return QVariant();
    return rows->value(column).value_or(QVariant());
}

bool showWindow(tk::Form& win)
{
    win.load();
    win.show();
    win.widget()->activateWindow();
    return QTest::qWaitForWindowActive(win.widget());
}

GenEdit* openEditor()
{
    return dynamic_cast<GenEdit*>(tk::Form::ofWidget(QApplication::activeModalWidget()));
}

} // namespace

/** A kind of control described to the registry alone, in a window, its table and the layout editor. */
class TestControlKinds : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        tk::Form::releaseCapture();
        ResetGlobals();
    }
    void kindAddedThroughTheRegistry_data();
    void kindAddedThroughTheRegistry();
    void aTypeNameIsRegisteredOnce();
};

void TestControlKinds::kindAddedThroughTheRegistry_data()
{
    QTest::addColumn<bool>("registered");
    QTest::newRow("registered") << true;
    // Without its description the control is kept and edited as a kind nobody knows.
    QTest::newRow("not registered") << false;
}

void TestControlKinds::kindAddedThroughTheRegistry()
{
    QFETCH(bool, registered);
    TestProgramDir dir;
    QVERIFY(dir.copyTemplate(QStringLiteral("blank Klokk.mdb"), QStringLiteral("Klokk.mdb")));
    QVERIFY(openLocalAsStart(dir));
    ToggleRegistered kind(registered);
    QCOMPARE(kind.added, registered);
    QCOMPARE(tk::ControlKinds::find(ToggleType) != nullptr, registered);
    {
        ToggleWin win(dir.session);
        QVERIFY(showWindow(win));
        // The table made from the designed window holds what the kind keeps.
        QCOMPARE(storedCell(QStringLiteral("Toggles(0)"), QStringLiteral("CapEnglish")).toString(),
                 QStringLiteral("Sound"));
        QCOMPARE(storedCell(QStringLiteral("Toggles(0)"), QStringLiteral("Value")).toString(),
                 registered ? QStringLiteral("False") : QString());

        // A member of the array is made of the kind, a hidden copy of the lowest one.
        tk::Control* member = win.loadArrayMember(QStringLiteral("Toggles"), 1);
        QCOMPARE(dynamic_cast<Toggle*>(member) != nullptr, registered);
        if (member) {
            QCOMPARE(member->prop(QStringLiteral("Caption")).toString(), QStringLiteral("Sound"));
            QCOMPARE(member->width(), 1500.0);
            QVERIFY(!member->visible());
        }

        // The layout editor offers the caption on a button's face, or else shows the name.
        QTest::keyClick(win.widget(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY(InEditMode(win));
        tk::Control* overlay = nullptr;
        QString shown;
        bool opened = false;
        whenModal([&](QWidget*) {
            GenEdit* editor = openEditor();
            if (!editor)
                return;
            opened = true;
            overlay = editor->EditOverlay;
            if (overlay == editor->EditText[3]) {
                shown = editor->EditText[3]->text();
                QTest::keyClicks(overlay->widget(), QStringLiteral(" on"));
            } else if (overlay == editor->EditLabel) {
                shown = editor->EditLabel->caption();
            }
            QTest::keyClick(editor->widget(), Qt::Key_Tab);
        });
        QTest::mouseClick(win.Toggles->widget(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(waitFor([&] { return opened && !QApplication::activeModalWidget(); }));
        QCOMPARE(shown, registered ? QStringLiteral("Sound") : QStringLiteral("Toggles"));
        QCOMPARE(win.Toggles->prop(QStringLiteral("Caption")).toString(),
                 registered ? QStringLiteral("Sound on") : QStringLiteral("Sound"));
        EndEditMode(win);

        win.Toggles->setProp(QStringLiteral("Value"), true);
        QVERIFY(win.unload());
    }
    // The next run finds the toggle as it was left.
    QCOMPARE(storedCell(QStringLiteral("Toggles(0)"), QStringLiteral("Value")).toString(),
             registered ? QStringLiteral("True") : QString());
    ToggleWin again(dir.session);
    again.load();
    QCOMPARE(again.Toggles->prop(QStringLiteral("Value")).toBool(), registered);
    QCOMPARE(again.Toggles->prop(QStringLiteral("Caption")).toString(),
             registered ? QStringLiteral("Sound on") : QStringLiteral("Sound"));
    again.unload();
}

void TestControlKinds::aTypeNameIsRegisteredOnce()
{
    ToggleRegistered kind(true);
    QVERIFY(kind.added);
    // A second description under a taken name, the toolkit's own or another's, changes nothing.
    tk::ControlKind other = toggleKind();
    other.editorShows = tk::EditorShows::Nothing;
    QVERIFY(!tk::ControlKinds::add(other));
    QCOMPARE(tk::ControlKinds::find(ToggleType)->editorShows, tk::EditorShows::Caption);
    other.typeName = QStringLiteral("Label");
    QVERIFY(!tk::ControlKinds::add(other));
    QCOMPARE(tk::ControlKinds::find(QStringLiteral("Label"))->editorShows, tk::EditorShows::Caption);
    other.typeName.clear();
    QVERIFY(!tk::ControlKinds::add(other));
    // The toolkit's own kinds cannot be taken out.
    tk::ControlKinds::remove(QStringLiteral("Label"));
    QVERIFY(tk::ControlKinds::find(QStringLiteral("Label")));
}

QTEST_MAIN(TestControlKinds)
#include "test_controlkinds.moc"

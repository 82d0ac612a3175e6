/*
 * Checks the blank database files that new databases are copied from: their tables, fields,
 * indexes and schema version, and the rules their columns enforce. Each test copies a template
 * into a temporary directory of its own and opens the copy exclusively, so the template stays as
 * it is and no test sees another's rows. Everything is then read and written through Database and
 * Recordset, which means that the tests cover the template and the storage classes together.
 */
#include "storagetestutil.h"

#include "storage/database.h"
#include "storage/recordset.h"
#include "storage/schemaupgrade.h"

#include <QTemporaryDir>
#include <QTest>

using namespace db;

class TemplatesTest : public QObject
{
    Q_OBJECT
private slots:
    void templateHoldsItsSchema_data();
    void templateHoldsItsSchema();
    void textFieldsOfLookupsCompareWithoutCase_data();
    void textFieldsOfLookupsCompareWithoutCase();
    void messageIsNinetyCharactersAtMost();
    void klokkTimesAreDateTimes();
};

void TemplatesTest::templateHoldsItsSchema_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("indexes");
    QTest::addColumn<bool>("isView");
    // The field list is complete and in the table's order. The index list names those that must
    // exist; an additional index in the file would go unnoticed.
    QTest::newRow("local Projects") << "blank Klokk.mdb"
                                    << "Projects" << QStringList{"JobID", "JobName"} << QStringList{"JobID"}
                                    << false;
    QTest::newRow("local PersonalStatus")
        << "blank Klokk.mdb"
        << "PersonalStatus" << QStringList{"Status"} << QStringList{"Status"} << false;
    QTest::newRow("local NotesList") << "blank Klokk.mdb"
                                     << "NotesList" << QStringList{"JobID", "Note"} << QStringList{} << false;
    QTest::newRow("local MessageBuffer")
        << "blank Klokk.mdb"
        << "MessageBuffer" << QStringList{"To", "Message", "DeliveryMark"} << QStringList{} << false;
    QTest::newRow("record Klokk") << "blank.mdb"
                                  << "Klokk"
                                  << QStringList{"RowKey", "JobID", "JobName", "KlokkInTime", "KlokkOutTime"}
                                  << QStringList{"KlokkInTime"} << false;
    // OneWeek is a view with the same fields as Klokk. It has no index of its own, so the loop
    // over indexes does nothing for this row.
    QTest::newRow("record OneWeek") << "blank.mdb"
                                    << "OneWeek"
                                    << QStringList{"RowKey", "JobID", "JobName", "KlokkInTime",
                                                   "KlokkOutTime"}
                                    << QStringList{} << true;
    QTest::newRow("company Projects")
        << "Blank Jobs.mdb"
        << "Projects" << QStringList{"JobID", "JobName"} << QStringList{"JobID"} << false;
    QTest::newRow("company Users") << "Blank Jobs.mdb"
                                   << "Users" << QStringList{"User", "FullName", "State", "Comment"}
                                   << QStringList{"User"} << false;
}

void TemplatesTest::templateHoldsItsSchema()
{
    QFETCH(QString, templateName);
    QFETCH(QString, table);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, indexes);
    QFETCH(bool, isView);
    QTemporaryDir dir;
    const QString path = storagetest::copyTemplate(dir, templateName, QStringLiteral("copy.mdb"));
    QVERIFY2(!path.isEmpty(), qPrintable(templateName));
    QString error;
    auto database = Database::open(path, OpenMode::Exclusive, false, &error);
    QVERIFY2(database, qPrintable(error));
    // Any name other than the two tested for counts as a company file, so a template of another
    // kind needs its own branch here.
    const FileKind kind = templateName == QLatin1String("blank.mdb")         ? FileKind::Record
                          : templateName == QLatin1String("blank Klokk.mdb") ? FileKind::Local
                                                                             : FileKind::Company;
    // The copy must be at the version SchemaUpgrade gives for its kind, so raising that version
    // concerns the templates too.
    QCOMPARE(database->schemaVersion(), SchemaUpgrade::of(kind).version());
    QVERIFY(database->tableExists(table));
    QCOMPARE(database->fieldNames(table), fields);
    auto rows = database->openTable(table, &error);
    QVERIFY2(rows, qPrintable(error));
    QCOMPARE(rows->recordCount(), 0);
    QCOMPARE(rows->isView(), isView);
    // This holds for the view as well: OneWeek has to accept changes like a table.
    QVERIFY(!rows->isReadOnly());
    for (const QString& index : indexes) {
        QVERIFY(database->indexExists(table, index));
        QVERIFY2(rows->setIndex(index), qPrintable(rows->lastError()));
        // The index must be set before seek can use it. With no rows in the table the search has
        // to fail cleanly, returning false and setting noMatch.
        QVERIFY(!rows->seek(QStringLiteral("nothing")));
        QVERIFY(rows->noMatch());
    }
}

void TemplatesTest::textFieldsOfLookupsCompareWithoutCase_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("index");
    // In each row the index has the same name as the field it covers, and the test uses the one
    // string for both.
    QTest::newRow("local jobs") << "blank Klokk.mdb"
                                << "Projects"
                                << "JobID";
    QTest::newRow("status texts") << "blank Klokk.mdb"
                                  << "PersonalStatus"
                                  << "Status";
    QTest::newRow("company jobs") << "Blank Jobs.mdb"
                                  << "Projects"
                                  << "JobID";
    QTest::newRow("users") << "Blank Jobs.mdb"
                           << "Users"
                           << "User";
}

void TemplatesTest::textFieldsOfLookupsCompareWithoutCase()
{
    QFETCH(QString, templateName);
    QFETCH(QString, table);
    QFETCH(QString, index);
    QTemporaryDir dir;
    const QString path = storagetest::copyTemplate(dir, templateName, QStringLiteral("copy.mdb"));
    auto database = Database::open(path, OpenMode::Exclusive);
    QVERIFY(database);
    auto rows = database->openTable(table);
    QVERIFY(rows && rows->setIndex(index));
    // The spellings are mixed so that case matters: sorted by character code they would come out
    // as Alpha, GAMMA, beta, since capitals precede small letters.
    for (const QString& key : {QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("GAMMA")}) {
        QVERIFY(rows->addNew());
        QVERIFY(rows->setValue(index, key));
        QVERIFY(rows->update());
    }
    QStringList order;
    // The same handle that added the rows reads them back, in index order and without a requery.
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        order << rows->value(index)->toString();
    QCOMPARE(order, QStringList({"Alpha", "beta", "GAMMA"}));
    // The search ignores case, but the value read is the stored spelling, GAMMA, and not the one
    // searched for.
    QVERIFY(rows->seek(QStringLiteral("gamma")));
    QCOMPARE(rows->value(index).value(), QVariant(QStringLiteral("GAMMA")));
}

void TemplatesTest::messageIsNinetyCharactersAtMost()
{
    QTemporaryDir dir;
    auto database = Database::open(
        storagetest::copyTemplate(dir, QStringLiteral("blank Klokk.mdb"), QStringLiteral("K.mdb")),
        OpenMode::Exclusive);
    QVERIFY(database);
    auto queue = database->openTable(QStringLiteral("MessageBuffer"));
    QVERIFY(queue);
    // Exactly 90 characters must still fit. The && chain stops at the first step that fails, so
    // update is not reached on a half-filled row.
    QVERIFY(queue->addNew() && queue->setValue(QStringLiteral("To"), QStringLiteral("AB")) &&
            queue->setValue(QStringLiteral("Message"), QString(QStringLiteral("m")).repeated(90)) &&
            queue->update());
    // One character more is accepted by setValue and refused by update, where the length is
    // checked.
    QVERIFY(queue->addNew() &&
            queue->setValue(QStringLiteral("Message"), QString(QStringLiteral("m")).repeated(91)));
    QVERIFY(!queue->update());
    // Only the row of 90 characters counts; the refused one must not have been stored.
    QCOMPARE(queue->recordCount(), 1);
    // The limit belongs to Message alone: a Note of 4000 characters has to be accepted.
    auto notes = database->openTable(QStringLiteral("NotesList"));
    QVERIFY(notes->addNew() &&
            notes->setValue(QStringLiteral("Note"), QString(QStringLiteral("n")).repeated(4000)) &&
            notes->update());
}

void TemplatesTest::klokkTimesAreDateTimes()
{
    QTemporaryDir dir;
    auto database =
        Database::open(storagetest::copyTemplate(dir, QStringLiteral("blank.mdb"), QStringLiteral("NN.mdb")),
                       OpenMode::Exclusive);
    QVERIFY(database);
    // The view is tested beside its table because the date type has to be recognised through it
    // too.
    for (const QString& source : {QStringLiteral("Klokk"), QStringLiteral("OneWeek")}) {
        auto rows = database->openTable(source);
        QVERIFY(rows);
        QVERIFY(rows->isDateTimeField(rows->fieldIndex(QStringLiteral("KlokkInTime"))));
        QVERIFY(rows->isDateTimeField(rows->fieldIndex(QStringLiteral("KlokkOutTime"))));
        // JobID is the counter-check, without which an isDateTimeField that answered true for
        // everything would pass.
        QVERIFY(!rows->isDateTimeField(rows->fieldIndex(QStringLiteral("JobID"))));
    }
}

QTEST_GUILESS_MAIN(TemplatesTest)
#include "test_templates.moc"

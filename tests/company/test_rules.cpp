// The rules of the company side that need no window: initials, the poll delay, paths, the counter,
// a password being typed into a server address.
#include "company/settings.h"
#include "company/typedpassword.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Each rule is a function of its text, tested with a table: a _data slot fills the rows and the
// slot of the same name runs once for each row. Only the file path test touches the disk and the
// state of the process.
class TestCompanyRules : public QObject
{
    Q_OBJECT
private slots:
    void initials_data();
    void initials();
    void initialsProblemIsWorded_data();
    void initialsProblemIsWorded();
    void pollDelay_data();
    void pollDelay();
    void sameFilePath_data();
    void sameFilePath();
    void counterValue_data();
    void counterValue();
    void typedPassword_data();
    void typedPassword();
};

void TestCompanyRules::initials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // The normal form is also given for refused text: NormalInitials trims and upper-cases without
    // judging, so a refused "../X" comes back as it is.
    QTest::addColumn<QString>("normal");
    QTest::newRow("two letters") << "AB" << true << "AB";
    QTest::newRow("lower case and blanks") << "  ab " << true << "AB";
    QTest::newRow("letters and digits") << "jd2" << true << "JD2";
    QTest::newRow("one letter") << "x" << true << "X";
    QTest::newRow("twenty") << QString(20, QLatin1Char('a')) << true << QString(20, QLatin1Char('A'));
    QTest::newRow("twenty-one") << QString(21, QLatin1Char('a')) << false << QString(21, QLatin1Char('A'));
    QTest::newRow("Danish letters") << QString::fromUtf8("æøå") << true << QString::fromUtf8("ÆØÅ");
    // A followed by the combining ring U+030A must be composed to the single letter Å; left as two
    // characters, the mark would be neither letter nor digit.
    QTest::newRow("decomposed ring") << QString::fromUtf8("A\u030A") << true << QString::fromUtf8("Å");
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("blanks only") << "    " << false << "";
    QTest::newRow("parent directory") << "../X" << false << "../X";
    QTest::newRow("slash") << "A/B" << false << "A/B";
    QTest::newRow("backslash") << "A\\B" << false << "A\\B";
    QTest::newRow("quote") << "A\"B" << false << "A\"B";
    QTest::newRow("statement") << "X; DROP TABLE Users" << false << "X; DROP TABLE USERS";
    QTest::newRow("inner blank") << "A B" << false << "A B";
    QTest::newRow("dot") << "J.DOE" << false << "J.DOE";
    QTest::newRow("underscore") << "A_B" << false << "A_B";
    QTest::newRow("tab inside") << "A\tB" << false << "A\tB";
    // From here to the port name the texts are letters and digits only and still refused. Initials
    // name a table, a field and a file, and these names are taken by the company database, the
    // program's files or the system.
    QTest::newRow("company table") << "users" << false << "USERS";
    QTest::newRow("company jobs") << "Projects" << false << "PROJECTS";
    QTest::newRow("company index") << "User" << false << "USER";
    QTest::newRow("job index") << "jobid" << false << "JOBID";
    QTest::newRow("company file") << "Jobs" << false << "JOBS";
    QTest::newRow("template file") << "blank" << false << "BLANK";
    QTest::newRow("local file") << "klokk" << false << "KLOKK";
    QTest::newRow("device name") << "con" << false << "CON";
    QTest::newRow("port name") << "LPT1" << false << "LPT1";
    // NN is what the main window falls back to when no initials are known, and it names the record
    // database NN.mdb, so it has to pass the same rule.
    QTest::newRow("no initials yet") << "NN" << true << "NN";
}

void TestCompanyRules::initials()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, normal);
    QCOMPARE(ValidInitials(text), valid);
    QCOMPARE(NormalInitials(text), normal);
    // The problem text is empty exactly when the initials are valid, so the two functions cannot
    // disagree about a text.
    QCOMPARE(InitialsProblem(text).isEmpty(), valid);
}

void TestCompanyRules::initialsProblemIsWorded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("too long") << QString(21, QLatin1Char('b')) << "at most 20 characters";
    QTest::newRow("sign") << "../X"
                          << "\".\"";
    QTest::newRow("quote") << "A\"B"
                           << "letters and digits only";
    QTest::newRow("reserved") << "users"
                              << "\"USERS\"";
    QTest::newRow("nothing") << "  "
                             << "type your initials";
    // As much as a text box holds, of marks that must be put in order before they can be composed.
    QTest::newRow("a box full of combining marks")
        << QStringLiteral("\u065D\u0486\u064B").repeated(10900) << "at most 20 characters";
}

void TestCompanyRules::initialsProblemIsWorded()
{
    QFETCH(QString, text);
    QFETCH(QString, mentions);
    const QString problem = InitialsProblem(text);
    QVERIFY2(problem.contains(mentions), qPrintable(problem));
    // Shown in a message box: short, whatever was typed.
    QVERIFY2(problem.size() < 300, qPrintable(problem.left(300)));
}

void TestCompanyRules::pollDelay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    QTest::newRow("default") << "15" << 15;
    QTest::newRow("twenty") << "20" << 20;
    QTest::newRow("one") << "1" << 1;
    // A half goes to the even neighbour: 2.5 gives 2 while 3.5 gives 4. Rounding halves up would
    // give 3 in the first of these rows.
    QTest::newRow("2.5 to even") << "2.5" << 2;
    QTest::newRow("3.5 to even") << "3.5" << 4;
    QTest::newRow("1.5 to even") << "1.5" << 2;
    QTest::newRow("2.4 down") << "2.4" << 2;
    QTest::newRow("2.6 up") << "2.6" << 3;
    // The default is chosen after rounding: 0.5 becomes 0, and 0 seconds is no usable delay, so 15
    // is taken.
    QTest::newRow("0.5 is zero") << "0.5" << 15;
    QTest::newRow("0.4 is zero") << "0.4" << 15;
    QTest::newRow("zero") << "0" << 15;
    QTest::newRow("negative") << "-3" << 15;
    QTest::newRow("empty") << "" << 15;
    QTest::newRow("blanks") << "   " << 15;
    QTest::newRow("not a number") << "abc" << 15;
    QTest::newRow("number and text") << "20 s" << 15;
    QTest::newRow("comma") << "2,5" << 15;
    QTest::newRow("blanks around") << " 7 " << 7;
    QTest::newRow("exponent") << "1e2" << 100;
    QTest::newRow("nan") << "nan" << 15;
    // The cap is 1073741 seconds, or 1073741000 milliseconds. Twice that is 2147482000, which
    // still fits a signed 32-bit interval with its limit of 2147483647.
    QTest::newRow("huge is capped") << "1e12" << 1073741;
    QTest::newRow("infinite is capped") << "inf" << 1073741;
}

void TestCompanyRules::pollDelay()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QCOMPARE(PollDelaySeconds(text), seconds);
}

void TestCompanyRules::sameFilePath_data()
{
    // An @ in a path is replaced by the temporary directory when the row runs, since its name is
    // not known here.
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("same text") << "@/Jobs.mdb"
                               << "@/Jobs.mdb" << true;
    QTest::newRow("relative") << "Jobs.mdb"
                              << "@/Jobs.mdb" << true;
    QTest::newRow("dot") << "./Jobs.mdb"
                         << "@/Jobs.mdb" << true;
    QTest::newRow("parent steps") << "@/sub/../Jobs.mdb"
                                  << "@/Jobs.mdb" << true;
    QTest::newRow("relative parent") << "sub/../Jobs.mdb"
                                     << "@/Jobs.mdb" << true;
    QTest::newRow("double slash") << "@//Jobs.mdb"
                                  << "@/Jobs.mdb" << true;
    QTest::newRow("other file") << "@/Other.mdb"
                                << "@/Jobs.mdb" << false;
    QTest::newRow("other folder") << "@/sub/Jobs.mdb"
                                  << "@/Jobs.mdb" << false;
    // Empty equals only empty: an empty path must not be resolved to the current directory, which
    // is the very folder the last row compares it with.
    QTest::newRow("both empty") << ""
                                << "" << true;
    QTest::newRow("one empty") << ""
                               << "@/Jobs.mdb" << false;
    QTest::newRow("empty and folder") << ""
                                      << "@" << false;
}

void TestCompanyRules::sameFilePath()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    // The relative rows need the temporary directory as current directory. That is state of the
    // whole process, so it is put back before the comparisons: a failing QCOMPARE returns at once
    // and would leave later tests in a directory that is removed with dir.
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    a.replace(QLatin1Char('@'), dir.path());
    b.replace(QLatin1Char('@'), dir.path());
    const bool result = SameFilePath(a, b);
    const bool reverse = SameFilePath(b, a);
    QDir::setCurrent(old);
    QCOMPARE(result, same);
    QCOMPARE(reverse, same);
}

void TestCompanyRules::counterValue_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("count");
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("count") << "1234" << 1234;
    QTest::newRow("blanks") << " 42 " << 42;
    // The largest 32-bit count is still read; one more does not wrap to a negative number but
    // counts as 0, like text that is no number.
    QTest::newRow("largest") << "2147483647" << 2147483647;
    QTest::newRow("too large") << "2147483648" << 0;
    QTest::newRow("text") << "many" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestCompanyRules::counterValue()
{
    QFETCH(QString, caption);
    QFETCH(int, count);
    QCOMPARE(CounterValue(caption), count);
}

QTEST_GUILESS_MAIN(TestCompanyRules)
void TestCompanyRules::typedPassword_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("password"); // the part taken out; empty for none
    QTest::newRow("user and host") << "postgresql://anne@h1:5432/klokk"
                                   << "";
    QTest::newRow("hosts and ports")
        << "postgresql://anne@h1:5432,h2:5433/klokk?target_session_attrs=read-write"
        << "";
    QTest::newRow("hosts without user") << "postgresql://h1:5432,h2:5433/klokk"
                                        << "";
    QTest::newRow("the colon alone") << "postgresql://anne:"
                                     << "";
    // Digits after the colon may still become a port, so they are left alone. The s of the next
    // row cannot be part of a port and is taken out together with its colon.
    QTest::newRow("a port begun") << "postgresql://anne:5"
                                  << "";
    QTest::newRow("a password begun") << "postgresql://anne:s"
                                      << ":s";
    QTest::newRow("a password whole") << "postgresql://anne:secret@h1/klokk"
                                      << ":secret";
    QTest::newRow("an empty password") << "postgres://anne:@h1/klokk"
                                       << ":";
    QTest::newRow("IPv6 host") << "postgresql://[::1]:5432/klokk"
                               << "";
    QTest::newRow("user at IPv6 host") << "postgresql://anne@[::1]:5432/klokk"
                                       << "";
    // The ampersand goes with the option, so what is left reads ?sslmode=disable and is still a
    // well-formed query.
    QTest::newRow("password option") << "postgresql://anne@h1/klokk?password=x&sslmode=disable"
                                     << "password=x&";
    // A file path may hold a colon too; without a server scheme in front it stays whole.
    QTest::newRow("a file") << "/home/anne:s/Jobs.mdb"
                            << "";
}

void TestCompanyRules::typedPassword()
{
    QFETCH(QString, text);
    QFETCH(QString, password);
    // The range is half open, from start up to but not including end. The rows without a password
    // need an empty range, for which mid returns an empty string.
    const auto [start, end] = TypedPasswordRange(text);
    QCOMPARE(text.mid(start, end - start), password);
}

#include "test_rules.moc"

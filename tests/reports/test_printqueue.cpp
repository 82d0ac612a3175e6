// Printing the timesheet to a real print queue: a private CUPS scheduler with one queue, started for
// this test and stopped after it, reached through its own socket.

#include "summaryfixture.h"

#include "toolkit/printer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The queue is created under this name in initTestCase, and the refusal message must quote it.
const QString Queue = QStringLiteral("KlokkTest");

/** Runs a CUPS command against the private scheduler; its output, or a failure. */
bool cups(const QString& program, const QStringList& args, QString* output = nullptr)
{
    // The command inherits CUPS_SERVER from this process, which is what leads it to the private
    // scheduler. Called before initTestCase has set it, it would reach whatever scheduler the
    // machine normally uses.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // A program that cannot be started ends up here too, as does one that takes longer than 20
    // seconds or crashes.
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit) {
        qWarning("%s did not finish", qPrintable(program));
        return false;
    }
    const QString out = QString::fromLocal8Bit(p.readAll());
    if (output)
        *output = out;
    if (p.exitCode() != 0)
        qWarning("%s %s: %s", qPrintable(program), qPrintable(args.join(QLatin1Char(' '))), qPrintable(out));
    return p.exitCode() == 0;
}

// One line per waiting job; the empty part after the last line break is dropped so that it is not
// counted. A failed lpstat gives a line of its own, so it cannot pass for an empty queue.
QStringList queuedJobs()
{
    QString out;
    if (!cups(QStringLiteral("lpstat"), {QStringLiteral("-o"), Queue}, &out))
        return {QStringLiteral("lpstat failed")};
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// The scheduler is started once in initTestCase and serves all rows. Qt Test calls init before
// each row to put the queue back in a known state, and cleanupTestCase at the end.
class TestPrintQueue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void printToTheQueue_data();
    void printToTheQueue();

private:
    // A Unix socket's path may be only about a hundred characters long, and this short folder
    // keeps it well within that. Fields are destroyed in reverse order, so the process goes before
    // its folder is removed.
    QTemporaryDir m_root{QStringLiteral("/tmp/klokk-cups-XXXXXX")};
    QProcess m_cupsd;
};

void TestPrintQueue::initTestCase()
{
    // With a folder given, findExecutable searches only there and not in PATH, which often lacks
    // /usr/sbin for ordinary users.
    const QString cupsd =
        QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin")});
    if (cupsd.isEmpty())
        QFAIL("cupsd is not installed (make test installs cups and printer-driver-cups-pdf)");
    QVERIFY(m_root.isValid());
    const QDir root(m_root.path());
    for (const char* folder : {"spool", "cache", "state", "tmp", "ppd"})
        QVERIFY(root.mkpath(QLatin1String(folder)));
    const QString socket = root.filePath(QStringLiteral("cups.sock"));
    // Everything of this scheduler lives in its own folder; only its socket leads to it.
    const auto write = [&root](const QString& name, const QString& text) {
        // Succeeds only if the whole text was written; the file is closed when the function
        // returns, before cupsd reads it.
        QFile f(root.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
    };
    // The scheduler listens on the socket alone. The policy asks for no authentication, so lpadmin
    // and the queue commands work without a password.
    QVERIFY(
        write(QStringLiteral("cupsd.conf"),
              QStringLiteral("Listen %1\nLogLevel warn\nBrowsing No\nBrowseLocalProtocols none\n"
                             "DefaultShared No\nWebInterface No\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                  .arg(socket)));
    // A single arg call replaces each %1, so all the folders and logs lie under the same root.
    QVERIFY(write(QStringLiteral("cups-files.conf"),
                  QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                                 "TempDir %1/tmp\nErrorLog %1/error_log\nAccessLog %1/access_log\n"
                                 "PageLog %1/page_log\nFileDevice No\n")
                      .arg(root.path())));
    // Set before anything of the program asks CUPS, which reads it once.
    qputenv("CUPS_SERVER", socket.toLocal8Bit());
    m_cupsd.setProcessChannelMode(QProcess::ForwardedChannels);
    // With -f cupsd stays in the foreground, so m_cupsd is the scheduler itself and terminate in
    // cleanupTestCase reaches it.
    m_cupsd.start(cupsd,
                  {QStringLiteral("-f"), QStringLiteral("-c"), root.filePath(QStringLiteral("cupsd.conf")),
                   QStringLiteral("-s"), root.filePath(QStringLiteral("cups-files.conf"))});
    QVERIFY(m_cupsd.waitForStarted(10000));
    // The socket file appears before lpstat has anything to connect to, so it is waited for first.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket) && cups(QStringLiteral("lpstat"), {QStringLiteral("-r")}),
                             20000);
    QVERIFY(cups(QStringLiteral("lpadmin"),
                 {QStringLiteral("-p"), Queue, QStringLiteral("-E"), QStringLiteral("-v"),
                  QStringLiteral("cups-pdf:/"), QStringLiteral("-P"),
                  QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd")}));
    QVERIFY(cups(QStringLiteral("lpadmin"), {QStringLiteral("-d"), Queue}));
    // Shows that the program sees this queue as its default. If this fails, Qt Test runs none of
    // the rows, so no timesheet is sent to another printer.
    QCOMPARE(tk::Printer::defaultPrinterName(), Queue);
}

void TestPrintQueue::cleanupTestCase()
{
    // Also covers a scheduler that never started or has already ended.
    if (m_cupsd.state() == QProcess::NotRunning)
        return;
    m_cupsd.terminate();
    if (!m_cupsd.waitForFinished(20000))
        m_cupsd.kill();
}

// Cancelling with -x also deletes the job files, so the spool folder holds only what the coming
// row prints.
void TestPrintQueue::init()
{
    // A held queue keeps every job it takes, so that a job that reached it can be counted and read;
    // nothing is then printed.
    QVERIFY(cups(QStringLiteral("cancel"), {QStringLiteral("-a"), QStringLiteral("-x"), Queue}));
    QVERIFY(cups(QStringLiteral("cupsdisable"), {Queue}));
    // Undoes the cupsreject of an earlier row. Accepting and printing are separate states: the
    // queue takes jobs although it is disabled.
    QVERIFY(cups(QStringLiteral("cupsaccept"), {Queue}));
}

void TestPrintQueue::printToTheQueue_data()
{
    QTest::addColumn<bool>("accepting");
    QTest::addColumn<bool>("wantsPdf");
    // No question is asked when the queue takes the job, so wantsPdf has no part in this row.
    QTest::newRow("the queue takes the timesheet") << true << false;
    QTest::newRow("the queue refuses it, the PDF file is saved instead") << false << true;
    QTest::newRow("the queue refuses it, no PDF file wanted") << false << false;
}

void TestPrintQueue::printToTheQueue()
{
    QFETCH(bool, accepting);
    QFETCH(bool, wantsPdf);
    if (!accepting)
        QVERIFY(cups(QStringLiteral("cupsreject"), {Queue}));
    SummaryFixture fixture;
    // From 08:00 to 15:18 is 7 hours 18 minutes, or 7.30 hours: the figure looked for in the
    // spooled job.
    fixture.addRecord(QStringLiteral("P100"), QStringLiteral("Shed"),
                      QStringLiteral("2001-03-05 08:00:00+01:00"),
                      QStringLiteral("2001-03-05 15:18:00+01:00"));
    const QString pdf = fixture.dir.file(QStringLiteral("timesheet.pdf"));
    fixture.platform().yesNoAnswers = {wantsPdf};
    fixture.platform().saveFileAnswers = {pdf};
    auto rep = openSummary(fixture.dir.session);
    choosePeriod(*rep, 2001, 3, 1, 2001, 3, 0);
    clickButton(rep->UpdateButton);
    clickButton(rep->PrintCommand);

    const QStringList& told = fixture.platform().messages;
    if (accepting) {
        QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('\n'))));
        QCOMPARE(queuedJobs().size(), 1);
        // The job the queue holds is the timesheet.
        const QStringList spooled =
            QDir(m_root.filePath(QStringLiteral("spool"))).entryList({QStringLiteral("d*")}, QDir::Files);
        // CUPS names a job's document files with a leading d and its control files with a c, so
        // one match means one document.
        QCOMPARE(spooled.size(), 1);
        const QString text = pdfText(m_root.filePath(QStringLiteral("spool/") + spooled.first()));
        QVERIFY2(text.contains(QStringLiteral("P100")) && text.contains(QStringLiteral("07.30")),
                 qPrintable(text));
    } else {
        QVERIFY(queuedJobs().isEmpty());
        QVERIFY(!told.isEmpty());
        QVERIFY2(told[0].contains(QStringLiteral("did not reach the printer \"%1\"").arg(Queue)) &&
                     told[0].contains(QStringLiteral("not accepting jobs")) &&
                     told[0].contains(QStringLiteral("PDF file instead")),
                 qPrintable(told[0]));
        QCOMPARE(told.size(), wantsPdf ? 2 : 1); // the question, then the file name asked for
        // A file name is scripted in both refusing rows, so the file must be missing because of
        // the answer no, not for want of a name.
        QCOMPARE(QFile::exists(pdf), wantsPdf);
        if (wantsPdf)
            QVERIFY(pdfText(pdf).contains(QStringLiteral("P100")));
    }
    // Neither printing nor a refusal may close the summary window.
    QVERIFY(rep->widget()->isVisible());
    QVERIFY(rep->unload());
}

QTEST_MAIN(TestPrintQueue)
#include "test_printqueue.moc"

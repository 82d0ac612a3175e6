/*
 * Drives the toolkit's modal file dialogs from inside, prints into PDF files that pdftotext reads
 * back, and passes text and icons through the clipboard and the icon loader. init() gives each
 * test a fresh TestProgramDir for its files, while one temporary settings folder serves the whole
 * run. A modal step has to be handed to whenModal before showOpen(), because showOpen() returns
 * only once the dialog has closed; the lambda copies what it sees into locals that are compared
 * afterwards.
 */
#include "testenv.h"

#include "toolkit/commondialog.h"
#include "toolkit/form.h"
#include "toolkit/printer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

/** The text of a PDF file as pdftotext reads it. */
QString pdfText(const QString& path, const QStringList& options = {})
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), QStringList(options) << path << QStringLiteral("-"));
    // waitForFinished is also false when the program could not be started, so a missing pdftotext,
    // a run of over 20 seconds and a nonzero exit code all give the marker text. wordLefts finds
    // no word in it and returns an empty hash.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

/** The left edges of the words of a PDF file, in points, from pdftotext's bounding boxes. */
QHash<QString, double> wordLefts(const QString& path)
{
    QHash<QString, double> lefts;
    const QString html = pdfText(path, {QStringLiteral("-bbox")});
    // The first capture is the left edge, the second the word itself; the pattern relies on xMin
    // being the first attribute of the tag.
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // A word that occurs twice keeps only its last position, so a test should print distinct
        // words.
        lefts.insert(m.captured(2), m.captured(1).toDouble());
    }
    return lefts;
}

class DialogForm : public tk::Form
{
public:
    DialogForm() : tk::Form(QStringLiteral("DialogForm"))
    {
        Dialog = add<tk::CommonDialog>(QStringLiteral("Dialog"));
    }
    tk::CommonDialog* Dialog;
};

} // namespace

/** The file dialog, the printer, the clipboard and icons. */
class TestToolkitDialogs : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProgramDir> m_dir;

    QTemporaryDir m_config; ///< the user's settings folder while the tests run

private slots:
    void initTestCase()
    {
        // Before anything reads where the user's settings live.
        QVERIFY(m_config.isValid());
        // On Unix, Qt looks for the user's configuration under this variable.
        // fileDialogWritesNothingOutsideTheProgram lists the same folder later.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }
    void init() { m_dir = std::make_unique<TestProgramDir>(); }
    void cleanup() { m_dir.reset(); }

    void fileDialogPicksAnExistingFile()
    {
        // Opening for writing creates an empty file. It has to exist, because a dialog in
        // ExistingFile mode does not accept a name that is not there.
        QFile jobs(m_dir->file(QStringLiteral("Company Jobs.mdb")));
        QVERIFY(jobs.open(QIODevice::WriteOnly));
        jobs.close();
        DialogForm f;
        f.show();
        tk::CommonDialog* d = f.Dialog;
        d->dialogTitle = QStringLiteral("Locate Company Data Base");
        d->filter = QStringLiteral("*.mdb");
        d->defaultExt = QStringLiteral("mdb");
        d->fileName = QStringLiteral("Jobs.mdb");
        d->flags = tk::FileFlags::FileMustExist | tk::FileFlags::HideReadOnly;
        QString title, proposed;
        QStringList filters;
        // Starts at a value other than the expected one, so the comparison below cannot pass
        // unless the lambda really read the dialog.
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        whenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            mode = dialog->fileMode();
            // This is the object name of the line edit in Qt's own widget dialog; a native system
            // dialog would have no such child.
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            proposed = edit->text();
            edit->setText(QStringLiteral("Company Jobs.mdb"));
            // Return accepts the dialog, which lets the waiting showOpen() come back with true.
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QVERIFY(d->showOpen());
        QCOMPARE(title, QStringLiteral("Locate Company Data Base"));
        // A filter without a bar is a bare pattern and becomes one name filter as it stands.
        QCOMPARE(filters, QStringList{"*.mdb"});
        QCOMPARE(mode, QFileDialog::ExistingFile);
        QCOMPARE(proposed, QStringLiteral("Jobs.mdb"));
        // The relative name that was typed comes back as a full path, replacing the proposed
        // Jobs.mdb; FileTitle keeps only the last part.
        QCOMPARE(d->fileName, QFileInfo(jobs.fileName()).absoluteFilePath());
        QCOMPARE(d->prop(QStringLiteral("FileTitle")).toString(), QStringLiteral("Company Jobs.mdb"));
    }

    void fileDialogCancelChangesNothing()
    {
        DialogForm f;
        f.Dialog->fileName = QStringLiteral("Jobs.mdb");
        f.Dialog->filter = QStringLiteral("Databases|*.mdb|All files|*.*");
        QStringList filters;
        whenModal([&](QWidget* modal) {
            filters = static_cast<QFileDialog*>(modal)->nameFilters();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        QVERIFY(!f.Dialog->showOpen());
        // Four pieces between bars make two pairs of description and pattern, so "Databases|*.mdb"
        // becomes "Databases (*.mdb)".
        QCOMPARE(filters, (QStringList{"Databases (*.mdb)", "All files (*.*)"}));
        QCOMPARE(f.Dialog->fileName, QStringLiteral("Jobs.mdb"));
    }

    void fileDialogWritesNothingOutsideTheProgram()
    {
        DialogForm f;
        f.Dialog->fileName = QStringLiteral("Jobs.mdb");
        whenModal([&](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        QVERIFY(!f.Dialog->showOpen());
        // The settings folder is not emptied between tests, so anything an earlier test left there
        // shows up here too.
        const QStringList outside = QDir(m_config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(outside, QStringList());
        const QStringList inside = QDir(m_dir->path()).entryList({QStringLiteral("*.conf")}, QDir::Files);
        QCOMPARE(inside, QStringList());
    }

    void printsLinesIntoAPdfFile()
    {
        const QString pdf = m_dir->file(QStringLiteral("timesheet.pdf"));
        tk::Printer printer;
        printer.setPdfFile(pdf);
        for (int i = 0; i < 8; ++i)
            printer.printLine();
        printer.printLine(QStringLiteral("\t\tTST\t01-03-2026\t31-03-2026\r\n\r\n"));
        printer.printLine(QStringLiteral("\t\tP100                \t07.30\t07.50\tPlanning\r\n"));
        printer.printLine(QStringLiteral("\t\t                    \t\t07.30\t07.50\r\n"));
        // Text is split at its line ends and the call ends the last piece itself. The eight empty
        // calls give 8 lines, the text with two line ends 3, and the two texts with one line end 2
        // each, 15 in all.
        QCOMPARE(printer.lines().size(), 8 + 3 + 2 + 2);
        QVERIFY2(printer.endDoc(), qPrintable(printer.error()));
        QVERIFY(QFile::exists(pdf));
        // A successful endDoc() empties the buffer; a failed one keeps it, as
        // noPrinterAndNoFileIsAnError checks.
        QVERIFY(printer.lines().isEmpty());
        const QString text = pdfText(pdf);
        for (const char* word : {"TST", "01-03-2026", "31-03-2026", "P100", "07.30", "07.50", "Planning"})
            QVERIFY2(text.contains(QLatin1String(word)), word);
        QVERIFY(text.indexOf(QLatin1String("TST")) < text.indexOf(QLatin1String("P100")));
        QVERIFY(text.indexOf(QLatin1String("P100")) < text.indexOf(QLatin1String("Planning")));
    }

    void tabsMoveToTheNextHalfInch()
    {
        const QString pdf = m_dir->file(QStringLiteral("tabs.pdf"));
        tk::Printer printer;
        printer.setPdfFile(pdf);
        printer.printLine(QStringLiteral("Start\tnarrow"));
        printer.printLine(QStringLiteral("\tsecond"));
        printer.printLine(QStringLiteral("\t\tthird"));
        QVERIFY2(printer.endDoc(), qPrintable(printer.error()));
        const QHash<QString, double> lefts = wordLefts(pdf);
        QVERIFY(lefts.contains(QStringLiteral("Start")));
        const double start = lefts.value(QStringLiteral("Start"));
        // PDF points are 72 to the inch, so one tab stop is 36 points and two are 72, measured
        // from the left edge of "Start" to leave out the page margin. A missing word would read as
        // 0 and fail the check.
        QVERIFY(qAbs(lefts.value(QStringLiteral("narrow")) - start - 36) < 1.5);
        QVERIFY(qAbs(lefts.value(QStringLiteral("second")) - start - 36) < 1.5);
        QVERIFY(qAbs(lefts.value(QStringLiteral("third")) - start - 72) < 1.5);
    }

    void noPrinterAndNoFileIsAnError()
    {
        if (tk::Printer::hasDefaultPrinter())
            QSKIP("this machine has a default printer");
        tk::Printer printer;
        printer.printLine(QStringLiteral("lost?"));
        QVERIFY(!printer.endDoc());
        QCOMPARE(printer.error(), QStringLiteral("There is no default printer."));
        QCOMPARE(printer.lines(), QStringList{"lost?"}); // kept, to be printed into a file instead
        printer.setPdfFile(m_dir->file(QStringLiteral("instead.pdf")));
        QVERIFY(printer.endDoc());
        QVERIFY(pdfText(m_dir->file(QStringLiteral("instead.pdf"))).contains(QLatin1String("lost?")));
    }

    void aPdfFileThatCannotBeWrittenIsAnError()
    {
        tk::Printer printer;
        // The folders in this path do not exist, and printing is expected to fail rather than
        // create them.
        printer.setPdfFile(m_dir->file(QStringLiteral("no/such/dir/x.pdf")));
        printer.printLine(QStringLiteral("x"));
        QVERIFY(!printer.endDoc());
        QVERIFY(printer.error().contains(QLatin1String("x.pdf")));
    }

    void clipboardRoundTrip()
    {
        // The tab, the blank line and the padding after P100 all have to survive unchanged.
        const QString text = QStringLiteral("TST\t01-03-2026\r\n\r\nP100                \t07.30\r\n");
        tk::Clipboard::clear();
        QCOMPARE(tk::Clipboard::text(), QString());
        tk::Clipboard::setText(text);
        QCOMPARE(tk::Clipboard::text(), text);
        tk::Clipboard::clear();
        QCOMPARE(tk::Clipboard::text(), QString());
    }

    void iconsFromIcoFiles()
    {
        const QIcon in = tk::loadIcon(m_dir->file(QStringLiteral("In.ico")));
        QVERIFY(!in.isNull());
        // The sizes show that at least one image was found in the file, which a non-null icon
        // alone would not.
        QVERIFY(!in.availableSizes().isEmpty());
        QVERIFY(tk::loadIcon(m_dir->file(QStringLiteral("Missing.ico"))).isNull());
        QFile bad(m_dir->file(QStringLiteral("Bad.ico")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The file exists but holds no image, so a check for existence alone would not make
        // loadIcon return a null icon here.
        bad.write("not an icon");
        bad.close();
        QVERIFY(tk::loadIcon(bad.fileName()).isNull());
        DialogForm f;
        f.setIcon(in);
        QVERIFY(!f.widget()->windowIcon().isNull());
    }
};

// Defines main() with an application object. The moc file is included below because the Q_OBJECT
// class is declared in a source file.
QTEST_MAIN(TestToolkitDialogs)
#include "test_dialogs.moc"

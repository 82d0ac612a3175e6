/*
 * Runs the program's windows under several locales and compares captions, messages, tray menu,
 * list entries and dialog buttons with the expected English and Danish texts. Each test function
 * takes one row of its data function and sets the locale before the program picks its language.
 * The helpers in the unnamed namespace measure captions against their controls and look for access
 * keys used twice; they append to string lists, so that one run reports its findings together. The
 * last test also reopens the local database once the main window has closed, to read what was
 * stored.
 */
#include "klokkfixture.h"

#include "company/adminform.h"
#include "company/message.h"
#include "company/status.h"
#include "company/userform.h"
#include "formprops/designtexts.h"
#include "formprops/help.h"
#include "klokk/ioquery.h"
#include "klokk/klokktray.h"
#include "notes/notes.h"
#include "reports/repgen.h"
#include "startup/translations.h"
#include "storage/database.h"
#include "storage/recordset.h"
#include "toolkit/combobox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/control.h"
#include "toolkit/listbox.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QSystemTrayIcon>

// The program in the user's language: the texts it sets while it runs, its messages and Qt's own
// dialog buttons, in the real windows under the locale the user has.
class TestLanguages : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a test slot once for each row made by the slot of the same name ending in
    // "_data", so the two names must change together.
    void mainWindowTexts_data();
    void mainWindowTexts();
    void messagesInTheLanguage_data();
    void messagesInTheLanguage();
    void questionButtons_data();
    void questionButtons();
    void languageOfLocale_data();
    void languageOfLocale();
    void summaryLists_data();
    void summaryLists();
    void shippedCaptions_data();
    void shippedCaptions();
    void tableTextsSurviveASession_data();
    void tableTextsSurviveASession();
};

namespace {

// Separators carry no text, so they are left out and the expected lists name just the readable
// entries, in menu order.
QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

/** The access key of a caption ("&Save" gives "s"); empty without one. */
QString accessKey(const QString& caption)
{
    // The bound leaves room to read the following character, so a lone "&" at the very end counts
    // as no access key.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        // A doubled "&&" stands for a literal ampersand. Stepping over its second half keeps that
        // from being taken for a marker: "R&&D &Plan" gives "p", where it would otherwise give
        // "d".
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption[i + 1].toLower();
    }
    return QString();
}

QString withoutAccessKeys(QString text)
{
    // Doubled ampersands are parked as a control character, so that removing the single ones
    // leaves them alone: "R&&D &Plan" becomes "R&D Plan". Without the detour the literal ampersand
    // would be lost as well.
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
}

/** Why a control's caption does not fit it, measured with the control's own font; empty when it fits. */
QString misfit(const tk::Control& c)
{
    QWidget* w = c.widget();
    const QFontMetrics metrics(w->font());
    const QString shown = withoutAccessKeys(c.prop(QStringLiteral("Caption")).toString());
    if (shown.trimmed().isEmpty())
        return QString();
    // Lines are drawn below one another, so a text is too wide as soon as one of its lines is.
    auto wide = [&metrics](const QString& text, int room) {
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (metrics.horizontalAdvance(line) > room)
                return true;
        return false;
    };
    // The checks go by widget kind, because each kind gives up different parts of its area to
    // things other than text. A kind not handled below is reported as fitting.
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        // The button breaks its caption between words where it must; each line and all of them fit.
        const QString text = withoutAccessKeys(button->text());
        // One line more than there are breaks; a text without a break is one line.
        const int lines = int(text.count(QLatin1Char('\n'))) + 1;
        // Eight pixels of the width and four of the height are kept free of text. Two lines of 15
        // pixels need 30, so a button 34 high passes and one 33 high is reported.
        if (wide(text, w->width() - 8) || lines * metrics.lineSpacing() > w->height() - 4)
            return QStringLiteral("%1 lines in %2x%3").arg(lines).arg(w->width()).arg(w->height());
        return QString();
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        const bool check = qobject_cast<QCheckBox*>(w);
        // The box or dot and the gap beside it come off the width. They are asked of the style,
        // because their sizes change with it: with 13 and 6 pixels taken, a control 100 wide
        // leaves 81 for its text.
        const int indicator =
            w->style()->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth,
                                    nullptr, w) +
            w->style()->pixelMetric(
                check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
        if (wide(shown, w->width() - indicator))
            return QStringLiteral("wider than %1").arg(w->width());
        return QString();
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        const QRect room = label->contentsRect();
        // The width is given and the height is as good as unlimited, so the result tells how tall
        // the wrapped text becomes. Its width can still exceed the room, as word wrap does not
        // split a single long word.
        const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, shown);
        if (needed.height() > room.height() || needed.width() > room.width())
            return QStringLiteral("needs %1x%2 in %3x%4")
                .arg(needed.width())
                .arg(needed.height())
                .arg(room.width())
                .arg(room.height());
        return QString();
    }
    // A title is not wrapped, so its width alone decides; 16 pixels are kept back from it.
    if (qobject_cast<QGroupBox*>(w) && wide(shown, w->width() - 16))
        return QStringLiteral("title wider than %1").arg(w->width());
    return QString();
}

/** Two shown controls of a window on one access key, and captions that do not fit their controls. */
void checkCaptions(const tk::Form& form, const QString& state, QStringList& clashes, QStringList& misfits)
{
    // Maps each access key, in lower case, to the caption that used it first in this window.
    QHash<QString, QString> keys;
    for (int i = 0; i < form.controlCount(); ++i) {
        const tk::Control* c = form.control(i);
        // isVisibleTo tells whether the control would appear with its window. Controls hidden in
        // the current look are passed over, so two that are not shown together may share a key.
        if (!c || !c->widget() || !c->widget()->isVisibleTo(form.widget()))
            continue;
        const QString where = form.name() + QLatin1Char('.') + c->rowName() + state;
        const QString caption = c->prop(QStringLiteral("Caption")).toString();
        if (const QString why = misfit(*c); !why.isEmpty())
            misfits << where + QStringLiteral(" \"") + caption + QStringLiteral("\" ") + why;
        // A label's "&" is shown as it stands: only the kinds that take a key press count.
        if (!qobject_cast<QAbstractButton*>(c->widget()) && !qobject_cast<QGroupBox*>(c->widget()))
            continue;
        const QString key = accessKey(caption);
        if (key.isEmpty())
            continue;
        // The first caption keeps its place in the hash, so a third control on the same key is
        // reported against the first too. "&Save" and "&Status" both give "s" and are reported on
        // Alt+S.
        if (keys.contains(key))
            clashes << where + QStringLiteral(": \"") + keys.value(key) + QStringLiteral("\" and \"") +
                           caption + QStringLiteral("\" on Alt+") + key.toUpper();
        else
            keys.insert(key, caption);
    }
}

// Takes a window that is built from the session alone through load, show, check and unload. The
// unload matters beyond tidiness: tableTextsSurviveASession later reads the tables of windows that
// have been closed this way.
template <typename Window> void checkWindow(Session& session, QStringList& clashes, QStringList& misfits)
{
    Window window(session);
    window.load();
    window.show();
    checkCaptions(window, QString(), clashes, misfits);
    window.unload();
}

} // namespace

void TestLanguages::mainWindowTexts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("outCaption");
    // "out" and "in" name the state, not the action: while klokked out the button offers "Klokk
    // &IN", and while klokked in "Klokk &OUT".
    QTest::addColumn<QString>("outButton");
    QTest::addColumn<QString>("inButton");
    // The first entry is the current job. It is the user's own text and therefore the same in both
    // languages.
    QTest::addColumn<QStringList>("trayMenu");
    QTest::addColumn<QString>("trayTip");
    QTest::newRow("English") << "C.UTF-8"
                             << "TESTER Klokked Out"
                             << "Klokk &IN"
                             << "Klokk &OUT" << QStringList{"7 : Design", "Klokk out", "Summary", "Quit"}
                             << "7 : Design\nKlokked in for 0 min";
    QTest::newRow("Danish") << "da_DK.UTF-8"
                            << "TESTER Klokket ud"
                            << "Klokk &IND"
                            << "Klokk &UD" << QStringList{"7 : Design", "Klokk ud", "Oversigt", "Afslut"}
                            << "7 : Design\nKlokket ind i 0 min";
    // A bare language code, without country or encoding, must give the same Danish texts as the
    // full locale name.
    QTest::newRow("Danish, by LANG=da")
        << "da"
        << "TESTER Klokket ud"
        << "Klokk &IND"
        << "Klokk &UD" << QStringList{"7 : Design", "Klokk ud", "Oversigt", "Afslut"}
        << "7 : Design\nKlokket ind i 0 min";
}

void TestLanguages::mainWindowTexts()
{
    QFETCH(QString, locale);
    QFETCH(QString, outCaption);
    QFETCH(QString, outButton);
    QFETCH(QString, inButton);
    QFETCH(QStringList, trayMenu);
    QFETCH(QString, trayTip);
    // The locale has to be in the setup before the fixture is made, because the fixture brings the
    // program up from it.
    KlokkSetup setup;
    setup.locale = locale;
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    // Puts the window into its out state by a direct call, so the first comparison does not hang
    // on what the start left behind.
    f.win->Set_Out();
    QCOMPARE(f.win->caption(), outCaption);
    QCOMPARE(f.win->InOutButton->caption(), outButton);

    f.win->KlokkIn(QStringLiteral("7 : Design"), true);
    QCOMPARE(f.win->InOutButton->caption(), inButton);
    QMenu* menu = f.win->Tray->menu();
    menu->popup(QPoint(400, 300)); // filled as it opens
    QVERIFY(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    QCOMPARE(menuTexts(menu), trayMenu);
    menu->hide();
    // The job is on the first line and the time on the second. No minute passes between klokking
    // in and this check, hence "0 min".
    QCOMPARE(f.win->Tray->trayIcon()->toolTip(), trayTip);

    // Klokked out with the big button, as the user does it.
    QTest::mouseClick(f.win->InOutButton->widget(), Qt::LeftButton);
    QCOMPARE(f.win->InOutButton->caption(), outButton);
    QCOMPARE(f.win->caption(), outCaption);
}

void TestLanguages::messagesInTheLanguage_data()
{
    QTest::addColumn<QString>("locale");
    // The message's beginning; a detail follows the colon.
    QTest::addColumn<QString>("message");
    QTest::newRow("English") << "C.UTF-8"
                             << "Your klokk records cannot be used: ";
    QTest::newRow("Danish") << "da_DK.UTF-8"
                            << QString::fromUtf8("Dine klokk-registreringer kan ikke bruges: ");
}

void TestLanguages::messagesInTheLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, message);
    KlokkSetup setup;
    setup.locale = locale;
    // Gives the start a record database it cannot use, so the message is already there when the
    // fixture has been built.
    setup.brokenRecordDb = true;
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    QCOMPARE(f.platform().messages.size(), 1);
    // The text after the colon is left open, but it is printed when the comparison fails.
    QVERIFY2(f.platform().messages.first().startsWith(message), qPrintable(f.platform().messages.first()));
}

void TestLanguages::questionButtons_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("English") << "C.UTF-8" << QStringList{"&Yes", "&No"};
    // Qt labels these standard buttons itself, so the Danish row fails if just the program's own
    // texts are translated.
    QTest::newRow("Danish") << "da_DK.UTF-8" << QStringList{"&Ja", "&Nej"};
}

void TestLanguages::questionButtons()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, buttons);
    KlokkSetup setup;
    setup.locale = locale;
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    QStringList shown;
    // The answer must be in place before the question is asked, since askYesNo does not return
    // until its box is closed.
    ModalAnswers answers{[&shown](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return;
        // Fetching the buttons by their standard identity puts Yes before No, whatever order the
        // style shows them in.
        for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No})
            if (QAbstractButton* button = box->button(b))
                shown << button->text();
        // No closes the box and makes askYesNo return false, as the check below expects.
        box->button(QMessageBox::No)->click();
    }};
    // The real question box of the platform, not the test's scripted answer.
    QVERIFY(!f.platform().tk::Platform::askYesNo(QStringLiteral("Save?")));
    // Shows that the box did come up; a plain false from a question that was not shown would also
    // have passed the line above.
    QCOMPARE(answers.answered(), 1);
    QCOMPARE(shown, buttons);
}

void TestLanguages::languageOfLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("catalogue");
    QTest::newRow("Danish") << "da_DK.UTF-8"
                            << "Danish"
                            << "klokk_da.qm";
    QTest::newRow("Danish with modifier") << "da_DK@euro"
                                          << "Danish"
                                          << "klokk_da.qm";
    QTest::newRow("English") << "en_GB.UTF-8"
                             << "English"
                             << "";
    // Without a catalogue the language falls back to English as a whole, so captions from the
    // tables and texts from the code do not mix.
    QTest::newRow("German has no catalogue") << "de_DE.UTF-8"
                                             << "English"
                                             << "";
}

void TestLanguages::languageOfLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QFETCH(QString, catalogue);
    // Needs no main window. The order matters: the locale is set on the platform, ChooseLanguage
    // turns it into LanguageName and CapField, and the lines after that build on these two.
    TestProgramDir dir;
    dir.platform().locale = locale;
    ChooseLanguage();
    QCOMPARE(LanguageName, language);
    QCOMPARE(CapField, QStringLiteral("Cap") + language);
    QCOMPARE(ProgramCatalogueName(LanguageName), catalogue);
    // Holds for English as well, which has no catalogue that could be missing.
    QVERIFY(InstallTranslations({AppDir}));
    // One choice for both: the catalogue translates exactly when the Danish columns are read.
    const QString out = QCoreApplication::translate("KlokkWin", "Klokk &OUT");
    QCOMPARE(out == QLatin1String("Klokk &OUT"), language == QLatin1String("English"));
    // A directory without the catalogue leaves the texts English and says so.
    QCOMPARE(InstallTranslations({dir.file(QStringLiteral("none"))}), language == QLatin1String("English"));
    // The second call must also drop the catalogue that the first one installed. If it stayed,
    // Danish would still come back here and reach the tests that follow.
    QCOMPARE(QCoreApplication::translate("KlokkWin", "Klokk &OUT"), QStringLiteral("Klokk &OUT"));
}

void TestLanguages::summaryLists_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("months");
    // The start of the day list: entry 0 is the last day, entry 1 the first, and entry 2 shows its
    // number.
    QTest::addColumn<QStringList>("days");
    QTest::addColumn<QString>("everyone");
    QTest::newRow("English") << "C.UTF-8" << QStringList{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}
                             << QStringList{"Last", "First", "2"} << "All";
    QTest::newRow("Danish") << "da_DK.UTF-8" << QStringList{"jan", "feb", "mar", "apr", "maj", "jun",
                                                            "jul", "aug", "sep", "okt", "nov", "dec"}
                            << QStringList{"Sidste", QString::fromUtf8("Første"), "2"} << "Alle";
}

void TestLanguages::summaryLists()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, months);
    QFETCH(QStringList, days);
    QFETCH(QString, everyone);
    KlokkSetup setup;
    setup.locale = locale;
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    RepGen summary(f.dir.session);
    summary.load();
    QStringList shown;
    // The list is collected whole, so a missing or extra month fails along with a wrong name.
    for (int i = 0; i < summary.MonthList[0]->listCount(); ++i)
        shown << summary.MonthList[0]->list(i);
    QCOMPARE(shown, months);
    QCOMPARE(summary.DCombo[0]->list(0), days[0]);
    QCOMPARE(summary.DCombo[0]->list(1), days[1]);
    QCOMPARE(summary.DCombo[0]->list(2), days[2]);
    // The word the list shows is the word the user may type.
    summary.DCombo[0]->setText(days[1].toLower());
    // The typed word is in lower case, so it must be matched without regard to case: "første"
    // finds "Første", entry 1.
    QCOMPARE(RepGen::Selection(summary.DCombo[0]), 1);
    summary.unload();

    Message message(f.dir.session);
    message.load();
    QCOMPARE(message.MessageTo->list(0), everyone);
    // The translated word has to be understood when it is read back: "All" or "Alle" selects
    // everybody, and the sender TESTER is taken out of the result.
    QCOMPARE(MessageRecipients(MessageRecipient(everyone), {"AB", "CD", "TESTER"}, "TESTER"),
             (QStringList{"AB", "CD"}));
    message.unload();
}

void TestLanguages::shippedCaptions_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("English") << "C.UTF-8";
    QTest::newRow("Danish") << "da_DK.UTF-8";
}

void TestLanguages::shippedCaptions()
{
    QFETCH(QString, locale);
    KlokkSetup setup;
    setup.locale = locale;
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    // Filled by one window after another and judged at the end, so a finding in one window does
    // not hide those in the next.
    QStringList clashes;
    QStringList misfits;
    // The main window in both of its looks: its big button's caption changes with them.
    f.win->KlokkOutLook();
    checkCaptions(*f.win, QStringLiteral(" (out)"), clashes, misfits);
    f.win->KlokkInLook();
    checkCaptions(*f.win, QStringLiteral(" (in)"), clashes, misfits);
    {
        // Made by hand, because its constructor takes the main window and its records instead of a
        // session. The braces end its life before the next windows open.
        IOQuery question(*f.win, f.win->Records());
        question.load();
        question.show();
        checkCaptions(question, QString(), clashes, misfits);
        question.unload();
    }
    checkWindow<RepGen>(f.dir.session, clashes, misfits);
    checkWindow<Notes>(f.dir.session, clashes, misfits);
    checkWindow<AdminForm>(f.dir.session, clashes, misfits);
    checkWindow<User>(f.dir.session, clashes, misfits);
    checkWindow<Message>(f.dir.session, clashes, misfits);
    checkWindow<Status>(f.dir.session, clashes, misfits);
    checkWindow<Help>(f.dir.session, clashes, misfits);
    const QStringList faults = clashes + misfits;
    QVERIFY2(faults.isEmpty(), qPrintable(QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
}

void TestLanguages::tableTextsSurviveASession_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("column"); // the language's caption column
    QTest::newRow("Danish") << "da_DK.UTF-8"
                            << "CapDanish";
    QTest::newRow("English") << "C.UTF-8"
                             << "CapEnglish";
}

// Changes one caption in the open local database, lets the program set captions of its own, closes
// the main window and reads the file again. What comes back must be the table's texts and not
// those shown last.
void TestLanguages::tableTextsSurviveASession()
{
    QFETCH(QString, locale);
    QFETCH(QString, column);
    KlokkSetup setup;
    setup.locale = locale;
    KlokkFixture f(setup);
    QVERIFY(f.ok);
    // The other windows' tables are made, and closed once, in the same language (their captions are
    // looked at by shippedCaptions).
    QStringList clashes, misfits;
    checkWindow<RepGen>(f.dir.session, clashes, misfits);
    checkWindow<AdminForm>(f.dir.session, clashes, misfits);
    checkWindow<Notes>(f.dir.session, clashes, misfits);
    checkWindow<Status>(f.dir.session, clashes, misfits);
    // Differs from the shipped caption and from what the program sets at run time, so its source
    // is plain when it is read back.
    const QString typed = QString::fromUtf8("Kl&okk ind");
    // A column name cannot be a bound parameter, so it is quoted into the statement; the caption
    // itself is bound.
    QVERIFY(LocalDb->execute(QStringLiteral("UPDATE \"KlokkWin\" SET %1 = ? WHERE \"Name\" = 'InOutButton'")
                                 .arg(db::quoteIdentifier(column)),
                             {typed}));
    // The window's own row is 'Me'. Its caption is read before the run so that it can be compared
    // after closing.
    const QString designedMe =
        LocalDb
            ->openQuery(QStringLiteral("SELECT %1 AS v FROM \"KlokkWin\" WHERE \"Name\" = 'Me'")
                            .arg(db::quoteIdentifier(column)))
            ->value(QStringLiteral("v"))
            .value_or(QVariant())
            .toString();

    // The program sets the window's and the button's captions as the user klokks in and out.
    f.win->KlokkIn(QStringLiteral("7 : Design"), true);
    QCOMPARE(f.win->caption(), QStringLiteral("7 : Design"));
    f.win->KlokkOut();
    // Proves that the program did replace the button's caption, without which the comparison after
    // closing would say little.
    QVERIFY(f.win->InOutButton->caption() != typed);
    ModalAnswers answers({});
    QVERIFY(f.win->unload());

    // Opened from the file after unload has closed the program's own connection, so the checks see
    // what is stored and not what was held in memory.
    auto local = db::Database::open(f.dir.file(QStringLiteral("Klokk.mdb")), db::OpenMode::Exclusive);
    QVERIFY(local);
    // A failed query or a missing row gives a null value, which shows as an empty text in the
    // comparisons.
    auto stored = [&](const QString& table, const QString& row, const QString& col) {
        auto rs = local->openQuery(QStringLiteral("SELECT %1 AS v FROM %2 WHERE \"Name\" = ?")
                                       .arg(db::quoteIdentifier(col), db::quoteIdentifier(table)),
                                   {row});
        return rs && rs->moveFirst() ? rs->value(QStringLiteral("v")).value_or(QVariant()) : QVariant();
    };
    QCOMPARE(stored(QStringLiteral("KlokkWin"), QStringLiteral("InOutButton"), column).toString(), typed);
    QCOMPARE(stored(QStringLiteral("KlokkWin"), QStringLiteral("Me"), column).toString(), designedMe);

    // The Danish columns hold the shipped Danish texts and nothing else: no English fallback.
    QStringList strays;
    for (const char* window : {"KlokkWin", "RepGen", "AdminForm", "Notes", "Status"}) {
        const QString table = QString::fromLatin1(window);
        QHash<QString, DesignText> shipped;
        for (const DesignText& text : DesignTextsOf(table))
            shipped.insert(text.row, text);
        auto rows = local->openQuery(QStringLiteral("SELECT \"Name\", \"CapDanish\", \"TipDanish\" FROM %1")
                                         .arg(db::quoteIdentifier(table)));
        QVERIFY(rows);
        for (bool more = rows->moveFirst(); more && !rows->eof(); more = rows->moveNext()) {
            const QString name = rows->value(QStringLiteral("Name")).value_or(QVariant()).toString();
            // The settings window's hidden counter keeps a number in its caption, in every language.
            if (table == QLatin1String("AdminForm") && name == QLatin1String("Counter"))
                continue;
            const QVariant cap = rows->value(QStringLiteral("CapDanish")).value_or(QVariant());
            const QVariant tip = rows->value(QStringLiteral("TipDanish")).value_or(QVariant());
            // A row without shipped texts gets an empty entry here, so a Danish text found in it
            // counts as a stray.
            const DesignText text = shipped.value(name);
            // In the Danish run the typed text takes the place of the shipped one for this
            // caption. In the English run it went into CapEnglish, so CapDanish is still held
            // against the shipped text.
            const QString expectedCap = table == QLatin1String("KlokkWin") &&
                                                name == QLatin1String("InOutButton") &&
                                                column == QLatin1String("CapDanish")
                                            ? typed
                                            : text.capDanish;
            // NULL is accepted, as it means that no Danish text is stored.
            if (!cap.isNull() && cap.toString() != expectedCap)
                strays << table + QLatin1Char('.') + name + QStringLiteral(" caption: ") + cap.toString();
            if (!tip.isNull() && tip.toString() != text.tipDanish)
                strays << table + QLatin1Char('.') + name + QStringLiteral(" tip: ") + tip.toString();
        }
    }
    QVERIFY2(strays.isEmpty(), qPrintable(QLatin1Char('\n') + strays.join(QLatin1Char('\n'))));
}

// Supplies main() with the QApplication that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestLanguages)
#include "test_languages.moc"

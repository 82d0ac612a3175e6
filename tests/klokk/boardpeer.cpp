// A test driver: the real program (Main and its windows) started in a program directory under a given
// login name, driven through its windows by commands read line by line from its input:
//   grid                  prints the presence grid: "grid" and per row " initials#colour|text#colour;"
//   in <job>              types the job into the personal list and leaves it (a klokk-in)
//   out                   presses the klokk button
//   status <text>         clicks the own status cell and answers the Status window with text and OK
//   message <user> <text> clicks the user's initials and answers the Message window with text and OK
//   ack <user>            clicks the message on show in the user's row
//   hold <ms>             lets the next window answered stay up that long first (for a screenshot)
//   quit                  closes the main window
// Each command is answered with a line beginning "done" (or "failed"); every message box the program
// shows is printed as a line beginning "message:". Usage: board_peer <program directory> <login name>
#include "testenv.h"
#include "windowdriver.h"

#include "app/mainsequence.h"
#include "core/session.h"
#include "klokk/klokkwin.h"
#include "startup/globals.h"
#include "toolkit/combobox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/dbgrid.h"
#include "toolkit/flexgrid.h"
#include "toolkit/platform.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <utility>

namespace {

// The machine as it is, but for the login name the peer was given and message boxes that must not wait.
class PeerPlatform : public tk::Platform
{
public:
    explicit PeerPlatform(const QString& login) : m_login(login) {}
    QString loginName() const override { return m_login; }
    QString executableName() const override { return QStringLiteral("klokk"); }
    void messageBox(const QString& text, tk::MessageIcon) override
    {
        std::printf("message: %s\n", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        std::fflush(stdout);
    }
    bool askYesNo(const QString& text) override
    {
        messageBox(text, tk::MessageIcon::Question);
        return false;
    }

private:
    QString m_login;
};

void Reply(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

int g_holdMs = 0;

// Answers the next modal window: text typed into the named box, then the named button clicked.
void Answer(const QString& box, const QString& text, const QString& button)
{
    const int hold = std::exchange(g_holdMs, 0);
    whenModal([=](QWidget* window) {
        typeInto(lineEditOf(controlIn(window, box)), text);
        QTimer::singleShot(hold, window, [=] {
            if (tk::Control* b = controlIn(window, button))
                QTest::mouseClick(b->widget(), Qt::LeftButton);
        });
    });
}

QString Grid(tk::FlexGrid* grid)
{
    QString out = QStringLiteral("grid");
    const int keepRow = grid->row();
    const int keepCol = grid->col();
    for (int r = 1; r < grid->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < 2; ++c) {
            grid->setRow(r);
            grid->setCol(c);
            cells << grid->text() + QLatin1Char('#') + QString::number(grid->cellBackColor(), 16);
        }
        out += QLatin1Char(' ') + cells.join(QLatin1Char('|')) + QLatin1Char(';');
    }
    grid->setRow(keepRow);
    grid->setCol(keepCol);
    return out;
}

void Run(const QString& line)
{
    KlokkWin* win = MainWindow();
    if (!win) {
        Reply(QStringLiteral("failed no window"));
        return;
    }
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QString rest = line.section(QLatin1Char(' '), 1);
    tk::FlexGrid* grid = win->UserGrid;
    if (command == QLatin1String("grid")) {
        Reply(Grid(grid));
        return;
    }
    if (command == QLatin1String("in")) {
        auto* box = qobject_cast<QComboBox*>(win->PersonalCombo->widget());
        typeInto(box->lineEdit(), rest);
        QTest::mouseClick(win->KlokkGrid->widget(), Qt::LeftButton);
        QTest::qWait(50);
    } else if (command == QLatin1String("out")) {
        QTest::mouseClick(win->InOutButton->widget(), Qt::LeftButton);
    } else if (command == QLatin1String("status")) {
        Answer(QStringLiteral("StatusCombo"), rest, QStringLiteral("SendButton"));
        if (!clickGridCell(grid, gridRowOf(grid, UserName), 1)) {
            Reply(QStringLiteral("failed no own row"));
            return;
        }
    } else if (command == QLatin1String("message")) {
        const QString to = rest.section(QLatin1Char(' '), 0, 0);
        Answer(QStringLiteral("MessageText"), rest.section(QLatin1Char(' '), 1), QStringLiteral("OKButton"));
        const QString row = to.compare(QLatin1String("All"), Qt::CaseInsensitive) == 0 ? UserName : to;
        if (!clickGridCell(grid, gridRowOf(grid, row), 0)) {
            Reply(QStringLiteral("failed no row ") + row);
            return;
        }
    } else if (command == QLatin1String("ack")) {
        if (!clickGridCell(grid, gridRowOf(grid, rest), 1)) {
            Reply(QStringLiteral("failed no row ") + rest);
            return;
        }
    } else if (command == QLatin1String("hold")) {
        g_holdMs = rest.toInt();
    } else if (command == QLatin1String("quit")) {
        Reply(QStringLiteral("done quit"));
        win->widget()->close();
        return;
    } else {
        Reply(QStringLiteral("failed unknown command ") + command);
        return;
    }
    QTest::qWait(50);
    Reply(QStringLiteral("done ") + command);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: board_peer <program directory> <login name>\n");
        return 2;
    }
    tk::Platform::install(std::make_unique<PeerPlatform>(QString::fromLocal8Bit(argv[2])));
    if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        Reply(QStringLiteral("failed no program directory"));
        return 1;
    }
    // The run of the program the peer drives; it outlives the main window.
    static Session session;
    if (const int code = Main(session); code != 0) {
        Reply(QStringLiteral("failed to start"));
        return code;
    }
    KlokkWin* win = MainWindow();
    win->widget()->activateWindow();
    if (!QTest::qWaitForWindowActive(win->widget()))
        Reply(QStringLiteral("message: the main window did not become active"));
    Reply(QStringLiteral("ready ") + UserName);

    QSocketNotifier input(0, QSocketNotifier::Read);
    std::function<void()> readCommand = [&input, &readCommand] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            input.setEnabled(false);
            if (KlokkWin* w = MainWindow())
                w->widget()->close();
            return;
        }
        // Lines read ahead into the stream's buffer raise no further notice of their own.
        if (std::cin.rdbuf()->in_avail() > 0)
            QTimer::singleShot(0, qApp, readCommand);
        Run(QString::fromStdString(line).trimmed());
    };
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&readCommand] { readCommand(); });
    const int code = QApplication::exec();
    ReleaseMainWindow();
    return code;
}

// Loading and saving a window's property table: the summary window (16 controls) and a window of 200
// controls, each loaded and saved again and again with its table in place, as the program does at
// every opening and closing. The first opening, which makes and fills the table, is timed apart.
// Run: make bench (or build/bench/formprops/bench_formprops [rounds] [folder]); with a folder, the local
// database is made there (for instance on a network share) as bench_formprops.mdb and removed after.
#include "testenv.h"

#include "formprops/formproperties.h"
#include "formprops/propertyform.h"
#include "reports/repgen.h"
#include "startup/globals.h"
#include "storage/database.h"
#include "storage/recordset.h"
#include "toolkit/checkbox.h"
#include "toolkit/combobox.h"
#include "toolkit/label.h"
#include "toolkit/textbox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

/** A window of many controls of the kinds a settings window has. */
class WideWin : public PropertyForm
{
public:
    WideWin(Session& session, int controls) : PropertyForm(session, QStringLiteral("WideWin"))
    {
        move(600, 600, 9000, 9000);
        for (int i = 0; i < controls; ++i) {
            const double top = 60 + (i % 40) * 200;
            const double left = 60 + (i / 40) * 1700;
            switch (i % 4) {
            case 0: {
                auto* t = add<tk::TextBox>(QStringLiteral("Texts"), i);
                t->setText(QStringLiteral("text %1").arg(i));
                t->move(left, top, 1600, 195);
                t->setToolTipText(QStringLiteral("tip %1").arg(i));
                break;
            }
            case 1: {
                auto* c = add<tk::CheckBox>(QStringLiteral("Checks"), i);
                c->setCaption(QStringLiteral("check %1").arg(i));
                c->move(left, top, 1600, 195);
                break;
            }
            case 2: {
                auto* l = add<tk::Label>(QStringLiteral("Labels"), i);
                l->setCaption(QStringLiteral("label %1").arg(i));
                l->move(left, top, 1600, 195);
                break;
            }
            default: {
                auto* b = add<tk::ComboBox>(QStringLiteral("Combos"), i);
                b->addItem(QStringLiteral("entry"));
                b->setText(QStringLiteral("entry"));
                b->move(left, top, 1600, 195);
                break;
            }
            }
        }
    }
    void Form_Load() override { LoadFormProperties(*this, PropertyTable, session().tipsShown()); }
    void Form_QueryUnload(int&, int) override
    {
        SaveFormProperties(*this, PropertyTable, session().tipsShown());
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

/** Times the first opening, then loads and saves the window rounds times; all figures in milliseconds. */
void measure(const char* what, const std::function<std::unique_ptr<PropertyForm>()>& make, int rounds)
{
    QElapsedTimer clock;
    double first = 0;
    {
        auto win = make();
        clock.start();
        win->load();
        first = clock.nsecsElapsed() / 1e6;
        win->unload();
    }
    std::vector<double> loads, saves;
    for (int i = 0; i < rounds; ++i) {
        auto win = make();
        clock.start();
        win->load();
        loads.push_back(clock.nsecsElapsed() / 1e6);
        clock.start();
        SaveFormProperties(*win, win->PropertyTable, win->session().tipsShown());
        saves.push_back(clock.nsecsElapsed() / 1e6);
        win->unload();
    }
    std::printf("%-32s first opening %8.2f ms   load %8.2f ms   save %8.2f ms   (median of %d)\n", what,
                first, median(loads), median(saves), rounds);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    TestProgramDir dir;
    QString error;
    QString file;
    if (argc > 2) {
        file = QDir(QString::fromLocal8Bit(argv[2])).filePath(QStringLiteral("bench_formprops.mdb"));
        QFile::remove(file);
        if (QFile::copy(TestProgramDir::buildProgramDir() + QStringLiteral("/blank Klokk.mdb"), file)) {
            LocalDbPath = FormDbPath = file;
            LocalDb = db::Database::open(file, db::OpenMode::Exclusive, false, &error);
        }
    } else if (!openLocalDatabase(dir, QStringLiteral("Klokk.mdb"), &error)) {
        LocalDb.reset();
    }
    if (!LocalDb) {
        std::fprintf(stderr, "cannot open the local database: %s\n", qPrintable(error));
        return 1;
    }
    dir.session.setTipsShown(true);
    measure(
        "RepGen (16 controls)", [&dir] { return std::make_unique<RepGen>(dir.session); }, rounds);
    measure(
        "WideWin (200 controls)", [&dir] { return std::make_unique<WideWin>(dir.session, 200); }, rounds);
    LocalDb.reset();
    if (!file.isEmpty())
        QFile::remove(file);
    return 0;
}

#pragma once

#include "testenv.h"

#include "klokk/klokkwin.h"
#include "startup/globals.h"
#include "startup/module1.h"
#include "startup/translations.h"
#include "storage/database.h"
#include "storage/datetimes.h"
#include "storage/recordset.h"
#include "toolkit/combobox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

/** A klokk record as the record database holds it. */
struct StoredRecord
{
    QString id;
    QString name;
    QDateTime in;
    QDateTime out;
};

inline QDateTime MomentOf(const QVariant& value)
{
    if (value.isNull())
        return QDateTime();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    return db::fromStoredDateTime(value.toString());
}

/** How a test's program directory is laid out before the main window loads. */
struct KlokkSetup
{
    enum class Company { None, Local, Shared };
    Company company = Company::Local;
    QStringList companyJobs;  ///< "id|name" rows of the company Projects table
    QStringList personalJobs; ///< "id|name" rows of the local Projects table
    bool brokenRecordDb = false;
    QList<StoredRecord> records;                ///< klokk records already in the record database
    QString locale = QStringLiteral("C.UTF-8"); ///< the user's locale, which chooses the language
    std::function<void(TestProgramDir&)>
        beforeLoad; ///< run on the laid-out directory before the window loads
};

/**
 * A program directory with its local database open, and the main window loaded on it the way the
 * start does it (the lists filled, start-up marked done).
 */
class KlokkFixture
{
public:
    explicit KlokkFixture(const KlokkSetup& setup = KlokkSetup())
    {
        UserName = QStringLiteral("TESTER");
        platform().clock = QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0));
        // The record view's week ends at the test's clock, read without making it run.
        db::setClock([this] { return platform().clock; });
        if (setup.company == KlokkSetup::Company::None)
            QFile::remove(dir.file(QStringLiteral("Blank Jobs.mdb")));
        if (setup.company == KlokkSetup::Company::Shared)
            platform().networkPrefixes << dir.path();
        if (!setup.companyJobs.isEmpty()) {
            dir.copyTemplate(QStringLiteral("Blank Jobs.mdb"), QStringLiteral("Jobs.mdb"));
            Fill(dir.file(QStringLiteral("Jobs.mdb")), setup.companyJobs);
        }
        dir.copyTemplate(QStringLiteral("blank Klokk.mdb"), QStringLiteral("Klokk.mdb"));
        Fill(dir.file(QStringLiteral("Klokk.mdb")), setup.personalJobs);
        if (!setup.records.isEmpty()) {
            dir.copyTemplate(QStringLiteral("blank.mdb"), QStringLiteral("TESTER.mdb"));
            auto database =
                db::Database::open(dir.file(QStringLiteral("TESTER.mdb")), db::OpenMode::Exclusive);
            for (const StoredRecord& record : setup.records) {
                if (database)
                    database->execute(
                        QStringLiteral("INSERT INTO \"Klokk\" (\"JobID\", \"JobName\", \"KlokkInTime\", "
                                       "\"KlokkOutTime\") VALUES (?, ?, ?, ?)"),
                        {record.id, record.name, record.in,
                         record.out.isValid() ? QVariant(record.out) : QVariant()});
            }
        }
        if (setup.brokenRecordDb) {
            QFile broken(dir.file(QStringLiteral("TESTER.mdb")));
            if (broken.open(QIODevice::WriteOnly))
                broken.write("this is not a database file, and it cannot be opened as one");
        }
        if (setup.beforeLoad)
            setup.beforeLoad(dir);
        LocalDbPath = dir.file(QStringLiteral("Klokk.mdb"));
        platform().locale = setup.locale;
        ChooseLanguage();
        InstallTranslations({AppDir});
        ok = OpenLocalDatabase();
        if (ok) {
            LocalJobs = LocalDb->openTable(QStringLiteral("Projects"));
            ok = LocalJobs && LocalJobs->setIndex(QStringLiteral("JobID"));
        }
        win = std::make_unique<KlokkWin>(dir.session);
        win->load();
        win->show();
        win->widget()->activateWindow();
        active = QTest::qWaitForWindowActive(win->widget());
        ChangeKlokkState(dir.session, [&](KlokkState& k) { k.currentJob.clear(); });
        ChangeKlokkState(dir.session, [&](KlokkState& k) { k.currentJobID.clear(); });
        ChangeKlokkState(dir.session, [&](KlokkState& k) { k.currentJobName.clear(); });
        win->FillMRUCombo();
        win->FillJobCombo();
        win->FillPersonalCombo();
        win->PersonalCombo->setText(dir.session.klokkState().currentJob);
        dir.session.setStartupDone(true);
    }

    ~KlokkFixture()
    {
        win.reset();
        db::setClock({});
    }

    ScriptedPlatform& platform() { return dir.platform(); }

    static void Fill(const QString& path, const QStringList& rows)
    {
        if (rows.isEmpty())
            return;
        auto database = db::Database::open(path, db::OpenMode::Exclusive);
        if (!database)
            return;
        for (const QString& row : rows) {
            const QStringList parts = row.split(QLatin1Char('|'));
            database->execute(
                QStringLiteral("INSERT INTO \"Projects\" (\"JobID\", \"JobName\") VALUES (?, ?)"),
                {parts.value(0), parts.value(1)});
        }
        database->close();
    }

    /** Every klokk record in the order they were added. */
    static QList<StoredRecord> Records()
    {
        QList<StoredRecord> records;
        if (!RecordDb)
            return records;
        auto rows =
            RecordDb->openQuery(QStringLiteral("SELECT \"JobID\", \"JobName\", \"KlokkInTime\", "
                                               "\"KlokkOutTime\" FROM \"Klokk\" ORDER BY \"RowKey\""));
        if (!rows)
            return records;
        for (bool more = rows->moveFirst(); more && !rows->eof(); more = rows->moveNext()) {
            records.append({rows->value(QStringLiteral("JobID")).value_or(QVariant()).toString(),
                            rows->value(QStringLiteral("JobName")).value_or(QVariant()).toString(),
                            MomentOf(rows->value(QStringLiteral("KlokkInTime")).value_or(QVariant())),
                            MomentOf(rows->value(QStringLiteral("KlokkOutTime")).value_or(QVariant()))});
        }
        return records;
    }

    /** "id|name" rows of a Projects table, in JobID order. */
    static QStringList Jobs(db::Database* database)
    {
        QStringList jobs;
        if (!database)
            return jobs;
        auto rows = database->openQuery(QStringLiteral(
            "SELECT \"JobID\", \"JobName\" FROM \"Projects\" ORDER BY \"JobID\", \"JobName\""));
        for (bool more = rows && rows->moveFirst(); more && !rows->eof(); more = rows->moveNext()) {
            jobs << rows->value(QStringLiteral("JobID")).value_or(QVariant()).toString() + QLatin1Char('|') +
                        rows->value(QStringLiteral("JobName")).value_or(QVariant()).toString();
        }
        return jobs;
    }

    TestProgramDir dir;
    bool ok = false;
    bool active = false;
    std::unique_ptr<KlokkWin> win;
};

/**
 * Answers modal windows while it lives: each time a modal window other than the main window is up,
 * runs the next action with it. Stops when it goes out of scope, so no answer leaks into another test.
 */
class ModalAnswers
{
public:
    using Action = std::function<void(QWidget*)>;
    explicit ModalAnswers(std::initializer_list<Action> actions) : m_actions(actions)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    int answered() const { return m_answered; }
    QStringList titles() const { return m_titles; }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            m_last = nullptr; // the same window shown again is a new question
            return;
        }
        if (modal == m_last)
            return;
        m_last = modal;
        // A window hidden and shown again is a new question, however quickly that happens.
        m_hideWatch.reset(new HideWatch(this));
        modal->installEventFilter(m_hideWatch.get());
        m_titles << modal->windowTitle();
        if (m_answered < int(m_actions.size())) {
            const Action action = m_actions[m_answered++];
            action(modal);
        } else {
            ++m_answered;
        }
    }

    struct HideWatch : QObject
    {
        explicit HideWatch(ModalAnswers* owner) : m_owner(owner) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Hide && watched == m_owner->m_last)
                m_owner->m_last = nullptr;
            return false;
        }
        ModalAnswers* m_owner;
    };

    std::vector<Action> m_actions;
    std::unique_ptr<HideWatch> m_hideWatch;
    QTimer m_timer;
    QPointer<QWidget> m_last;
    int m_answered = 0;
    QStringList m_titles;
};

/** Clicks the centre of a widget, as a user would. */
inline void Click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

/** The item view inside a list control's widget. */
inline QAbstractItemView* ItemView(QWidget* widget)
{
    if (auto* view = qobject_cast<QAbstractItemView*>(widget))
        return view;
    return widget ? widget->findChild<QAbstractItemView*>() : nullptr;
}

/** Clicks an entry of a list as the user does. */
inline bool ClickRow(QWidget* listWidget, int row)
{
    QAbstractItemView* view = ItemView(listWidget);
    if (!view || !view->model() || row >= view->model()->rowCount())
        return false;
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    if (!rect.isValid())
        return false;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    return true;
}

#pragma once

// A program directory with the local database open, as the main window finds it when it loads,
// and small helpers to fill company files and to reach the controls of a modal window.

#include "testenv.h"
#include "windowdriver.h"

#include "company/adminform.h"
#include "startup/globals.h"
#include "startup/module1.h"
#include "storage/database.h"
#include "storage/recordset.h"
#include "toolkit/control.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <memory>

class CompanyFixture
{
public:
    TestProgramDir dir;

    CompanyFixture() { openLocalDatabase(); }

    bool openLocalDatabase() { return ::openLocalDatabase(dir); }

    /** A folder of the program directory that the platform reports as a network file system. */
    QString networkFolder()
    {
        const QString net = dir.file(QStringLiteral("net"));
        QDir().mkpath(net);
        if (!dir.platform().networkPrefixes.contains(net))
            dir.platform().networkPrefixes << net;
        return net;
    }

    /** A new company database made from the blank template at path. */
    bool makeCompany(const QString& path) const
    {
        return QFile::copy(TestProgramDir::buildProgramDir() + QStringLiteral("/Blank Jobs.mdb"), path);
    }

    /** Runs fill on a company file opened on its own, for rows that are there before the program looks. */
    static bool fillCompany(const QString& path, const std::function<void(db::Database&)>& fill)
    {
        auto company = db::Database::open(path, db::OpenMode::Shared);
        if (!company)
            return false;
        fill(*company);
        company->close();
        return true;
    }

    static bool addJob(db::Database& company, const QString& id, const QString& name)
    {
        return company.execute(
            QStringLiteral("INSERT INTO \"Projects\" (\"JobID\", \"JobName\") VALUES (?, ?)"), {id, name});
    }

    static bool addUser(db::Database& company, const QVariant& user, const QVariant& fullName,
                        const QVariant& state = QVariant(), const QVariant& comment = QVariant())
    {
        return company.execute(
            QStringLiteral(
                "INSERT INTO \"Users\" (\"User\", \"FullName\", \"State\", \"Comment\") VALUES (?, ?, ?, ?)"),
            {user, fullName, state, comment});
    }

    /** Loads the settings window, lets change set its controls and unloads it, which stores them. */
    void storeSettings(const std::function<void(AdminForm&)>& change)
    {
        AdminForm admin(dir.session);
        admin.load();
        change(admin);
        admin.unload();
    }

    /** The klokk-ins the session has counted. */
    qint32 counter() const { return dir.session.settings().counter; }
    void setCounter(qint32 count)
    {
        Settings settings = dir.session.settings();
        settings.counter = count;
        dir.session.setSettings(settings);
    }

    /** What a new run of the program finds: every database closed, the local one opened again. */
    bool restart(const QString& userName)
    {
        CloseDatabases();
        EnterpriseOn = CompanyLocal = false;
        dir.session.setSettings(Settings());
        dir.session.setTipsShown(false);
        dir.session.setNewLocalDatabase(false);
        RecordDbPath.clear();
        CompanyDbPath.clear();
        UserName = userName;
        return openLocalDatabase();
    }

    /** Rows of a query as "a|b|c" texts, for comparing whole tables. */
    static QStringList rows(db::Database& database, const QString& sql) { return queryRows(&database, sql); }
};

/** path with each "@" replaced by the fixture's program directory, as the tables of cases write it. */
inline QString At(const CompanyFixture& f, QString path)
{
    return path.replace(QLatin1Char('@'), f.dir.path());
}

/** How the company database is open: "none", "local" (a local drive), "shared" (a network) or "both". */
inline QString StateName()
{
    if (EnterpriseOn && CompanyLocal)
        return QStringLiteral("both");
    if (EnterpriseOn)
        return QStringLiteral("shared");
    if (CompanyLocal)
        return QStringLiteral("local");
    return QStringLiteral("none");
}

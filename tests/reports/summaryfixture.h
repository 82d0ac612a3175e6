#pragma once

// The summary window's tests share a program directory with both databases open and the user's
// ways of choosing a period.

#include "reports/repgen.h"
#include "reports/reportperiod.h"
#include "startup/globals.h"
#include "storage/database.h"
#include "testenv.h"
#include "toolkit/combobox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/listbox.h"

#include <QListView>
#include <QProcess>
#include <QtTest>

#include <memory>

/** A program directory with the local and the record database open as the program opens them. */
struct SummaryFixture
{
    TestProgramDir dir;

    SummaryFixture()
    {
        QString error;
        if (!openLocalDatabase(dir, QStringLiteral("Klokk.mdb"), &error))
            qFatal("cannot open the local database: %s", qPrintable(error));
        if (!openRecordDatabase(dir, QStringLiteral("TST.mdb"), &error))
            qFatal("cannot open the record database: %s", qPrintable(error));
        UserName = QStringLiteral("TST");
    }

    void addRecord(const QString& job, const QString& name, const QString& in, const QString& out)
    {
        QString error;
        if (!RecordDb->execute(
                QStringLiteral("INSERT INTO \"Klokk\" (\"JobID\", \"JobName\", \"KlokkInTime\", "
                               "\"KlokkOutTime\") VALUES (?, ?, ?, ?)"),
                {job, name, in, out}, &error))
            qFatal("insert failed: %s", qPrintable(error));
    }

    ScriptedPlatform& platform() { return dir.platform(); }
};

/** Clicks an entry of a list box as the user does. */
inline void clickEntry(tk::ListBox* list, int position)
{
    auto* view = qobject_cast<QListView*>(list->widget());
    QVERIFY(view);
    const QModelIndex index = view->model()->index(position, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    QCOMPARE(list->listIndex(), position);
}

inline void clickButton(tk::CommandButton* button)
{
    QTest::mouseClick(button->widget(), Qt::LeftButton);
}

/** Chooses the period in the six choosers: years, months (1-12) and day box positions. */
inline void choosePeriod(RepGen& rep, int fromYear, int fromMonth, int fromDayBox, int toYear, int toMonth,
                         int toDayBox)
{
    clickEntry(rep.YearList[0], fromYear - FirstReportYear);
    clickEntry(rep.MonthList[0], fromMonth - 1);
    rep.DCombo[0]->setListIndex(fromDayBox);
    clickEntry(rep.YearList[1], toYear - FirstReportYear);
    clickEntry(rep.MonthList[1], toMonth - 1);
    rep.DCombo[1]->setListIndex(toDayBox);
}

/** Opens the window as the main window does, without entering its modal loop. */
inline std::unique_ptr<RepGen> openSummary(Session& session)
{
    auto rep = std::make_unique<RepGen>(session);
    rep->show();
    if (!QTest::qWaitForWindowExposed(rep->widget()))
        qWarning("the summary window is not shown");
    return rep;
}

inline QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

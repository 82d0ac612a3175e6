#pragma once

#include "storage/recordset.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

/**
 * The company job list as the search box filters it: every row of the company Projects table with its
 * entry text and its upper-cased identifier and description, read once and kept until the table tells
 * of a change (it listens to the record set), so that a keystroke costs one pass over texts in memory.
 */
class CompanyJobList : public db::RecordsetListener
{
public:
    CompanyJobList() = default;
    ~CompanyJobList() override;
    CompanyJobList(const CompanyJobList&) = delete;
    CompanyJobList& operator=(const CompanyJobList&) = delete;

    /** The entries, in the table's order, whose upper-cased identifier or description contains upperFilter.
     */
    QStringList filtered(db::Recordset& jobs, const QString& upperFilter);
    /** Forgets what was read; the next filtering reads the table again. */
    void invalidate();

    void rowsReset() override;
    void rowInserted(int) override { invalidate(); }
    void rowRemoved(int) override { invalidate(); }
    void rowChanged(int) override { invalidate(); }

private:
    void read(db::Recordset& jobs);
    /** The first position from from on where the filter stands in the texts; -1 when none. */
    qsizetype find(const QString& upperFilter, const QByteArray& latin1Filter, qsizetype from) const;

    db::Recordset* m_source = nullptr;
    bool m_valid = false;
    QStringList m_entries;
    // Every row's upper-cased identifier and description, each followed by a null character, one row
    // after the other; m_rowStarts[row] is where the row begins (with the end as one more start).
    QString m_upperTexts;
    QVector<qsizetype> m_rowStarts;
    // The same texts as bytes when they are all Latin-1, which the C library searches fastest.
    QByteArray m_latin1Texts;
    bool m_allLatin1 = false;
};

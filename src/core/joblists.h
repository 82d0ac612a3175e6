#pragma once

#include "storage/recordset.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

/**
 * The company job list as the search box filters it: a list model over the company Projects table whose
 * rows are the entries ("123 : Design") of the jobs that pass the filter, in the table's order. Entries are
 * made as a view asks for them; the upper-cased texts the filter searches are read once, at the first
 * filter, and kept until the table tells of a change (the model listens to the record set).
 */
class CompanyJobList : public QAbstractListModel, public db::RecordsetListener
{
public:
    explicit CompanyJobList(QObject* parent = nullptr);
    ~CompanyJobList() override;
    CompanyJobList(const CompanyJobList&) = delete;
    CompanyJobList& operator=(const CompanyJobList&) = delete;

    /**
     * Shows the jobs of the table jobs (none when null) whose upper-cased identifier or description
     * contains upperFilter; an empty filter shows every job.
     */
    void show(db::Recordset* jobs, const QString& upperFilter);
    /** Forgets the texts read; the model shows the table as it stands now. */
    void invalidate();
    /** Reads the texts the filter searches now, so that the first keystroke need not wait for them. */
    void prepareSearch();
    /** The entry of a shown row; empty outside the rows. */
    QString entry(int row) const;
    /** The first shown row whose entry is entry; -1 when none. */
    int rowOf(const QString& entry) const;
    const QString& filter() const { return m_filter; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void rowsAboutToBeReset() override;
    void rowsReset() override;
    void rowAboutToBeInserted(int row) override;
    void rowInserted(int row) override;
    void rowAboutToBeRemoved(int row) override;
    void rowRemoved(int row) override;
    void rowChanged(int row) override;

private:
    void follow(db::Recordset* jobs);
    void readTexts();
    /** The table rows that pass the filter, from the texts read. */
    void applyFilter();
    /** The first position from from on where the filter stands in the texts; -1 when none. */
    qsizetype find(const QString& upperFilter, const QByteArray& latin1Filter, qsizetype from) const;
    /** The table row behind a shown row. */
    int tableRow(int row) const { return m_filtered ? m_rows.at(row) : row; }
    bool filtered() const { return !m_filter.isEmpty(); }
    /** The table changed: the model is reset over it, with the filter applied anew. */
    void beginChange();
    void endChange();

    db::Recordset* m_source = nullptr;
    QString m_filter;
    bool m_filtered = false; ///< m_rows holds the shown rows (else every table row is shown)
    QVector<int> m_rows;
    bool m_textsValid = false;
    bool m_changing = false; ///< between a change's announcement and its end
    // Every row's upper-cased identifier and description, each followed by a null character, one row
    // after the other; m_rowStarts[row] is where the row begins (with the end as one more start). When
    // all of them are Latin-1 they are kept as bytes only, which the C library searches fastest.
    QString m_upperTexts;
    QByteArray m_latin1Texts;
    bool m_allLatin1 = false;
    QVector<qsizetype> m_rowStarts;
};

/*
 * Filters a job table by searching one long text that holds the upper-cased identifier and
 * description of every row, instead of testing row by row. A match position is turned back into a
 * table row through the sorted row starts. The texts are read lazily and dropped when the source
 * changes. Each change to the filter or table runs inside a model reset, and the listener
 * callbacks all lead to beginChange and endChange.
 */
#include "core/joblists.h"

#include "core/jobtext.h"

#include <algorithm>
#include <string_view>

namespace {

const QChar kEnd = QChar(u'\0');

bool AllLatin1(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; });
}

} // namespace

CompanyJobList::CompanyJobList(QObject* parent) : QAbstractListModel(parent) {}

// Takes the listener off, so that a record set outliving the model does not call a destroyed
// object.
CompanyJobList::~CompanyJobList()
{
    if (m_source)
        m_source->setListener(nullptr);
}

void CompanyJobList::follow(db::Recordset* jobs)
{
    // Following the same table again keeps the texts already read, so a new filter alone costs no
    // reading.
    if (m_source == jobs)
        return;
    if (m_source)
        m_source->setListener(nullptr);
    m_source = jobs;
    if (m_source)
        m_source->setListener(this);
    m_textsValid = false;
}

void CompanyJobList::show(db::Recordset* jobs, const QString& upperFilter)
{
    beginResetModel();
    follow(jobs);
    m_filter = upperFilter;
    applyFilter();
    endResetModel();
}

void CompanyJobList::invalidate()
{
    beginResetModel();
    m_textsValid = false;
    applyFilter();
    endResetModel();
}

// Needs no model reset, since the shown rows stay as they are.
void CompanyJobList::prepareSearch()
{
    if (m_source && !m_textsValid)
        readTexts();
}

// Rows ("12", "Design") and ("7", "Test") become "12", null, "DESIGN", null, "7", null, "TEST",
// null, with the row starts 0, 10 and 17. Without both columns the text stays empty and no filter
// matches.
void CompanyJobList::readTexts()
{
    m_upperTexts.clear();
    m_latin1Texts.clear();
    m_rowStarts.clear();
    const int idColumn = m_source->fieldIndex(QStringLiteral("JobID"));
    const int nameColumn = m_source->fieldIndex(QStringLiteral("JobName"));
    if (idColumn >= 0 && nameColumn >= 0) {
        const int rows = m_source->recordCount();
        m_rowStarts.reserve(rows + 1);
        for (int row = 0; row < rows; ++row) {
            m_rowStarts << m_upperTexts.size();
            m_upperTexts += m_source->valueAt(row, idColumn).toString().toUpper();
            m_upperTexts += kEnd;
            m_upperTexts += m_source->valueAt(row, nameColumn).toString().toUpper();
            m_upperTexts += kEnd;
        }
    }
    m_rowStarts << m_upperTexts.size();
    // Tested after upper-casing, because that can leave Latin-1: "ÿ" becomes U+0178.
    m_allLatin1 = AllLatin1(m_upperTexts);
    if (m_allLatin1) {
        m_latin1Texts = m_upperTexts.toLatin1();
        m_upperTexts = QString();
    }
    m_textsValid = true;
}

// Searches whichever form readTexts kept; latin1Filter is used for the byte form and upperFilter
// for the other.
qsizetype CompanyJobList::find(const QString& upperFilter, const QByteArray& latin1Filter,
                               qsizetype from) const
{
    if (!m_allLatin1)
        return m_upperTexts.indexOf(upperFilter, from);
    const std::string_view texts(m_latin1Texts.constData(), size_t(m_latin1Texts.size()));
    const size_t at =
        texts.find(std::string_view(latin1Filter.constData(), size_t(latin1Filter.size())), size_t(from));
    return at == std::string_view::npos ? -1 : qsizetype(at);
}

void CompanyJobList::applyFilter()
{
    m_rows.clear();
    // Without a table the model counts as filtered, so rowCount takes the empty m_rows.
    m_filtered = filtered() || !m_source;
    if (!m_filtered)
        return;
    // Upper-cased texts never hold the end mark, so a match never reaches from one text into the next.
    if (!m_source || m_filter.contains(kEnd))
        return;
    if (!m_textsValid)
        readTexts();
    // Texts all of Latin-1 cannot hold a character beyond it.
    const bool latin1Filter = AllLatin1(m_filter);
    if (m_allLatin1 && !latin1Filter)
        return;
    const QByteArray latin1 = m_allLatin1 ? m_filter.toLatin1() : QByteArray();
    qsizetype from = 0;
    while ((from = find(m_filter, latin1, from)) >= 0) {
        // The last start not beyond the match is its row. With starts 0, 10 and 17, a match at 13
        // gives index 2 from upper_bound, less 1 is row 1.
        const qsizetype row =
            std::upper_bound(m_rowStarts.cbegin(), m_rowStarts.cend(), from) - m_rowStarts.cbegin() - 1;
        m_rows << int(row);
        // Goes on at the next row, so a row with several matches is listed once. The extra start
        // at the end makes row + 1 valid for the last row too.
        from = m_rowStarts[row + 1];
    }
}

int CompanyJobList::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || m_changing)
        return 0;
    if (m_filtered)
        return int(m_rows.size());
    return m_source ? m_source->recordCount() : 0;
}

QString CompanyJobList::entry(int row) const
{
    // Also covers a missing table and a change under way, as rowCount is 0 for both; m_source can
    // be used after this.
    if (row < 0 || row >= rowCount())
        return QString();
    const int at = tableRow(row);
    const int idColumn = m_source->fieldIndex(QStringLiteral("JobID"));
    const int nameColumn = m_source->fieldIndex(QStringLiteral("JobName"));
    if (idColumn < 0 || nameColumn < 0)
        return QString();
    return JobEntry(m_source->valueAt(at, idColumn).toString(), m_source->valueAt(at, nameColumn).toString());
}

int CompanyJobList::rowOf(const QString& text) const
{
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        if (entry(row) == text)
            return row;
    }
    return -1;
}

QVariant CompanyJobList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return entry(index.row());
}

void CompanyJobList::beginChange()
{
    // A second announcement before the end must not open another reset.
    if (m_changing)
        return;
    beginResetModel();
    m_changing = true;
}

void CompanyJobList::endChange()
{
    // A changed row is reported without an announcement, so the reset is opened here to keep begin
    // and end paired.
    if (!m_changing)
        beginResetModel();
    m_changing = false;
    m_textsValid = false;
    // A closed record set (also one being destroyed) is let go of.
    if (m_source && !m_source->isOpen())
        m_source = nullptr;
    applyFilter();
    endResetModel();
}

void CompanyJobList::rowsAboutToBeReset()
{
    beginChange();
}

void CompanyJobList::rowsReset()
{
    endChange();
}

void CompanyJobList::rowAboutToBeInserted(int)
{
    beginChange();
}

void CompanyJobList::rowInserted(int)
{
    endChange();
}

void CompanyJobList::rowAboutToBeRemoved(int)
{
    beginChange();
}

void CompanyJobList::rowRemoved(int)
{
    endChange();
}

void CompanyJobList::rowChanged(int)
{
    endChange();
}

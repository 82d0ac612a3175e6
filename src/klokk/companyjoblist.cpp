/*
 * Filters the company jobs by searching one long string instead of testing row after row. read()
 * joins the upper-cased texts of all rows and notes where each row begins; filtered() lets find()
 * look for the next hit and maps it back to its row. Changes in the record set only mark this copy
 * as stale, and the next filtered() rebuilds it. The filter must arrive upper-cased, since its
 * case is not changed here.
 */
#include "klokk/companyjoblist.h"

#include "klokk/jobtext.h"

#include <algorithm>
#include <string_view>

namespace {

const QChar kEnd = QChar(u'\0');

} // namespace

CompanyJobList::~CompanyJobList()
{
    // The record set would otherwise go on calling a listener that no longer exists.
    if (m_source)
        m_source->setListener(nullptr);
}

void CompanyJobList::invalidate()
{
    m_valid = false;
}

void CompanyJobList::rowsReset()
{
    invalidate();
    // A closed record set (also one being destroyed) is let go of.
    if (m_source && !m_source->isOpen())
        m_source = nullptr;
}

void CompanyJobList::read(db::Recordset& jobs)
{
    if (m_source && m_source != &jobs)
        m_source->setListener(nullptr);
    m_source = &jobs;
    jobs.setListener(this);

    m_entries.clear();
    m_upperTexts.clear();
    m_rowStarts.clear();
    const int idColumn = jobs.fieldIndex(QStringLiteral("JobID"));
    const int nameColumn = jobs.fieldIndex(QStringLiteral("JobName"));
    // Without both columns the list is empty yet still counts as read, so the table is not read
    // again until it reports a change.
    if (idColumn >= 0 && nameColumn >= 0) {
        const int rows = jobs.recordCount();
        m_entries.reserve(rows);
        m_rowStarts.reserve(rows + 1);
        for (int row = 0; row < rows; ++row) {
            const QString id = jobs.valueAt(row, idColumn).toString();
            const QString name = jobs.valueAt(row, nameColumn).toString();
            m_entries << JobEntry(id, name);
            // Row "12", "Paint" adds "12", a null, "PAINT" and a null, 9 characters in all, so a
            // first row starts at 0 and the second at 9.
            m_rowStarts << m_upperTexts.size();
            m_upperTexts += id.toUpper();
            m_upperTexts += kEnd;
            m_upperTexts += name.toUpper();
            m_upperTexts += kEnd;
        }
    }
    m_rowStarts << m_upperTexts.size();
    // Tested after upper-casing, which can lead out of Latin-1: "ÿ" becomes U+0178.
    m_allLatin1 =
        std::all_of(m_upperTexts.cbegin(), m_upperTexts.cend(), [](QChar c) { return c.unicode() < 0x100; });
    m_latin1Texts = m_allLatin1 ? m_upperTexts.toLatin1() : QByteArray();
    m_valid = true;
}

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

QStringList CompanyJobList::filtered(db::Recordset& jobs, const QString& upperFilter)
{
    if (!m_valid || m_source != &jobs)
        read(jobs);
    if (upperFilter.isEmpty())
        return m_entries;
    QStringList shown;
    // Upper-cased texts never hold the end mark, so a match never reaches from one text into the next.
    if (upperFilter.contains(kEnd))
        return shown;
    const bool latin1Filter =
        std::all_of(upperFilter.cbegin(), upperFilter.cend(), [](QChar c) { return c.unicode() < 0x100; });
    // Texts all of Latin-1 cannot hold a character beyond it.
    if (m_allLatin1 && !latin1Filter)
        return shown;
    const QByteArray latin1 = m_allLatin1 ? upperFilter.toLatin1() : QByteArray();
    qsizetype from = 0;
    while ((from = find(upperFilter, latin1, from)) >= 0) {
        // The last start not beyond the hit is its row: with starts 0, 9 and 20, a hit at 9 gives
        // 2 - 1 = row 1, a hit at 4 gives row 0.
        const qsizetype row =
            std::upper_bound(m_rowStarts.cbegin(), m_rowStarts.cend(), from) - m_rowStarts.cbegin() - 1;
        shown << m_entries[row];
        // Going on at the next row lists a job once however often it matches. After the last row
        // this is the end of the texts, where a filter that is not empty finds nothing.
        from = m_rowStarts[row + 1];
    }
    return shown;
}

#include "company/presenceboard.h"

#include "company/settings.h"
#include "storage/database.h"
#include "storage/recordset.h"

#include <QVariant>

namespace {

constexpr quint32 kOutColor = 0x00FFFF00;
constexpr quint32 kOffColor = 0x000000FF;

const QString kFromField = QStringLiteral("From");
const QString kMessageField = QStringLiteral("Message");

// One transaction on a database; rolled back unless committed. A failing commit rolls back too, so
// no transaction is ever left open on the shared file.
class Transaction
{
public:
    Transaction(db::Database& database, const QString& begin, QString* error) : m_database(database)
    {
        m_open = database.execute(begin, {}, error);
    }
    ~Transaction() { rollback(); }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isOpen() const { return m_open; }
    bool commit(QString* error)
    {
        if (!m_open)
            return false;
        m_open = false;
        if (m_database.execute(QStringLiteral("COMMIT"), {}, error))
            return true;
        m_database.execute(QStringLiteral("ROLLBACK"));
        return false;
    }
    void rollback()
    {
        if (!m_open)
            return;
        m_open = false;
        if (!m_database.execute(QStringLiteral("ROLLBACK"))) {
            // Skipped: SQLite has rolled back by itself when the rollback finds no transaction.
        }
    }

private:
    db::Database& m_database;
    bool m_open = false;
};

QString Text(const db::Recordset& rows, const QString& field)
{
    return rows.value(field).value_or(QVariant()).toString();
}

QVariant Value(const db::Recordset& rows, const QString& field)
{
    return rows.value(field).value_or(QVariant());
}

std::unique_ptr<db::Recordset> QueryCompanyJobCount(db::Database& company, QString* error)
{
    return company.openQuery(QStringLiteral("SELECT count(*) AS \"Jobs\" FROM \"Projects\""), {}, error);
}

// In the order of the index "User": its field compares without case, and rows of one name keep their order.
std::unique_ptr<db::Recordset> QueryUsers(db::Database& company, QString* error)
{
    return company.openQuery(
        QStringLiteral("SELECT \"User\", \"State\", \"Comment\" FROM \"Users\" ORDER BY \"User\", rowid"), {},
        error);
}

std::unique_ptr<db::Recordset> QueryInbox(db::Database& company, const QString& inbox, QString* error)
{
    return company.openQuery(
        QStringLiteral("SELECT rowid AS \"InboxRow\", \"From\", \"Message\" FROM %1 ORDER BY rowid")
            .arg(db::quoteIdentifier(inbox)),
        {}, error);
}

std::unique_ptr<db::Recordset> QueryMessageQueue(db::Database& local, QString* error)
{
    return local.openQuery(
        QStringLiteral(
            "SELECT rowid AS \"QueueRow\", \"To\", \"Message\" FROM \"MessageBuffer\" ORDER BY rowid"),
        {}, error);
}

bool InsertInboxRow(db::Database& company, const QString& inbox, const QString& from, const QString& message,
                    QString* error)
{
    return company.execute(QStringLiteral("INSERT INTO %1 (\"From\", \"Message\") VALUES (?, ?)")
                               .arg(db::quoteIdentifier(inbox)),
                           {from, message}, error);
}

bool DeleteInboxRow(db::Database& company, const QString& inbox, qint64 row, QString* error)
{
    return company.execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(db::quoteIdentifier(inbox)),
                           {row}, error);
}

bool DeleteQueueRow(db::Database& local, qint64 row, QString* error)
{
    return local.execute(QStringLiteral("DELETE FROM \"MessageBuffer\" WHERE rowid = ?"), {row}, error);
}

bool UserRowExists(db::Database& company, const QString& user, bool* exists, QString* error)
{
    auto rows = company.openQuery(
        QStringLiteral("SELECT 1 AS \"Found\" FROM \"Users\" WHERE \"User\" = ? LIMIT 1"), {user}, error);
    if (!rows)
        return false;
    *exists = rows->recordCount() > 0;
    return true;
}

bool AddUserRow(db::Database& company, const QString& user, QString* error)
{
    return company.execute(QStringLiteral("INSERT INTO \"Users\" (\"User\", \"State\") VALUES (?, 0)"),
                           {user}, error);
}

bool UpdateUserState(db::Database& company, const QString& user, int state, QString* error)
{
    return company.execute(QStringLiteral("UPDATE \"Users\" SET \"State\" = ? WHERE \"User\" = ?"),
                           {state, user}, error);
}

bool UpdateUserComment(db::Database& company, const QString& user, const QString& text, QString* error)
{
    return company.execute(QStringLiteral("UPDATE \"Users\" SET \"Comment\" = ? WHERE \"User\" = ?"),
                           {text, user}, error);
}

const QString kBeginRead = QStringLiteral("BEGIN");
// A write takes the file's write lock at once, so it either waits its turn at the start or not at all.
const QString kBeginWrite = QStringLiteral("BEGIN IMMEDIATE");

} // namespace

int StateValue(Presence presence)
{
    switch (presence) {
    case Presence::In:
        return -1;
    case Presence::Out:
        return 0;
    case Presence::Off:
        return 1;
    }
    return 0;
}

Presence PresenceOf(const QVariant& state)
{
    bool ok = false;
    const double value = state.toDouble(&ok);
    if (!ok || value == 0)
        return Presence::Out;
    return value < 0 ? Presence::In : Presence::Off;
}

quint32 PresenceColor(Presence presence)
{
    switch (presence) {
    case Presence::In:
        return 0;
    case Presence::Out:
        return kOutColor;
    case Presence::Off:
        return kOffColor;
    }
    return 0;
}

bool DeliverableRecipient(const QString& to)
{
    return ValidInitials(to) && NormalInitials(to) == to;
}

PresenceBoard::PresenceBoard(const QString& me)
{
    setMe(me);
}

void PresenceBoard::setMe(const QString& me)
{
    const QString upper = me.toUpper();
    if (upper == m_me)
        return;
    m_me = upper;
    m_shown.clear();
    m_acknowledged.clear();
}

bool PresenceBoard::isShown(const QString& sender) const
{
    return m_shown.contains(sender.toUpper());
}

void PresenceBoard::forgetShown()
{
    m_shown.clear();
}

BoardPoll PresenceBoard::poll(db::Database& company, db::Database* local)
{
    BoardPoll result;
    if (!deleteAcknowledged(company)) {
        // Skipped: the acknowledged rows stay off show and are deleted by a later poll.
    }

    QHash<QString, Shown> waiting; // the first waiting message of each sender not on show
    {
        Transaction read(company, kBeginRead, &result.error);
        if (!read.isOpen())
            return result;
        auto jobs = QueryCompanyJobCount(company, &result.error);
        if (!jobs)
            return result;
        result.jobCount = Value(*jobs, QStringLiteral("Jobs")).toInt();
        auto users = QueryUsers(company, &result.error);
        if (!users)
            return result;
        if (!m_me.isEmpty() && company.tableExists(m_me)) {
            auto inbox = QueryInbox(company, m_me, &result.error);
            if (!inbox)
                return result;
            for (bool more = inbox->moveFirst(); more && !inbox->eof(); more = inbox->moveNext()) {
                const qint64 row = Value(*inbox, QStringLiteral("InboxRow")).toLongLong();
                const QString sender = Text(*inbox, kFromField).toUpper();
                if (m_acknowledged.contains(row) || m_shown.contains(sender) || waiting.contains(sender))
                    continue;
                waiting.insert(sender, Shown{row, Text(*inbox, kMessageField)});
            }
        }
        result.users.reserve(users->recordCount());
        for (bool more = users->moveFirst(); more && !users->eof(); more = users->moveNext()) {
            BoardUser user;
            user.user = Text(*users, QStringLiteral("User"));
            user.presence = PresenceOf(Value(*users, QStringLiteral("State")));
            user.comment = Text(*users, QStringLiteral("Comment"));
            result.users.append(user);
        }
        if (!read.commit(&result.error))
            return result;
    }
    result.read = true;

    for (BoardUser& user : result.users) {
        const QString sender = user.user.toUpper();
        auto shown = m_shown.constFind(sender);
        if (shown == m_shown.constEnd()) {
            const auto next = waiting.constFind(sender);
            if (next == waiting.constEnd())
                continue;
            shown = m_shown.insert(sender, *next);
        }
        user.messageShown = true;
        user.message = shown->text;
        result.messageOnShow = true;
    }

    // An empty Users table means a company file nobody uses yet: nothing is sent into it.
    if (result.users.isEmpty() || !local)
        return result;
    const Delivery delivery = deliver(company, *local);
    result.delivered = delivery.delivered;
    result.stillQueued = delivery.stillQueued;
    if (!delivery.error.isEmpty())
        result.error = delivery.error;
    return result;
}

Delivery PresenceBoard::deliver(db::Database& company, db::Database& local)
{
    Delivery result;
    auto queue = QueryMessageQueue(local, &result.error);
    if (!queue || queue->recordCount() == 0)
        return result;
    result.stillQueued = queue->recordCount();
    if (m_me.isEmpty())
        return result;

    // The queue rows are deleted in the same stretch as the inbox rows are added, and the local
    // deletions are kept only when the company file took the rows, so a message is never sent twice
    // nor lost.
    Transaction localWrite(local, kBeginWrite, &result.error);
    if (!localWrite.isOpen())
        return result;
    Transaction companyWrite(company, kBeginWrite, &result.error);
    if (!companyWrite.isOpen())
        return result;

    int delivered = 0;
    for (bool more = queue->moveFirst(); more && !queue->eof(); more = queue->moveNext()) {
        const qint64 row = Value(*queue, QStringLiteral("QueueRow")).toLongLong();
        const QString to = Text(*queue, QStringLiteral("To")).trimmed().toUpper();
        const QString message = Text(*queue, kMessageField);
        QString error;
        if (!DeliverableRecipient(to) || !company.tableExists(to)) {
            result.error = QStringLiteral("There is no message table for \"%1\".").arg(to);
            continue;
        }
        if (!company.execute(QStringLiteral("SAVEPOINT klokk_message"), {}, &error)) {
            result.error = error;
            continue;
        }
        if (InsertInboxRow(company, to, m_me, message, &error) && DeleteQueueRow(local, row, &error)) {
            company.execute(QStringLiteral("RELEASE klokk_message"));
            ++delivered;
        } else {
            result.error = error;
            company.execute(QStringLiteral("ROLLBACK TO klokk_message"));
            company.execute(QStringLiteral("RELEASE klokk_message"));
        }
    }
    if (delivered == 0)
        return result;
    if (!companyWrite.commit(&result.error))
        return result;
    if (!localWrite.commit(&result.error)) {
        // The company file holds the messages already; only a local file refusing its commit could
        // bring them round again.
        return result;
    }
    result.delivered = delivered;
    result.stillQueued -= delivered;
    return result;
}

bool PresenceBoard::setPresence(db::Database& company, Presence presence, QString* error)
{
    if (m_me.isEmpty())
        return false;
    Transaction write(company, kBeginWrite, error);
    if (!write.isOpen())
        return false;
    bool exists = false;
    if (!UserRowExists(company, m_me, &exists, error))
        return false;
    if (!exists && !AddUserRow(company, m_me, error))
        return false;
    if (!UpdateUserState(company, m_me, StateValue(presence), error))
        return false;
    return write.commit(error);
}

bool PresenceBoard::setComment(db::Database& company, const QString& user, const QString& text,
                               QString* error)
{
    Transaction write(company, kBeginWrite, error);
    if (!write.isOpen())
        return false;
    bool exists = false;
    if (!UserRowExists(company, user, &exists, error) || !exists)
        return false;
    if (!UpdateUserComment(company, user, text, error))
        return false;
    return write.commit(error);
}

std::optional<QStringList> PresenceBoard::readUsers(db::Database& company, QString* error)
{
    auto users = QueryUsers(company, error);
    if (!users)
        return std::nullopt;
    QStringList names;
    for (bool more = users->moveFirst(); more && !users->eof(); more = users->moveNext())
        names << Text(*users, QStringLiteral("User"));
    return names;
}

bool PresenceBoard::acknowledge(db::Database& company, const QString& sender)
{
    const auto shown = m_shown.constFind(sender.toUpper());
    if (shown == m_shown.constEnd())
        return false;
    m_acknowledged.insert(shown->inboxRow);
    m_shown.erase(shown);
    return deleteAcknowledged(company);
}

bool PresenceBoard::deleteAcknowledged(db::Database& company)
{
    if (m_acknowledged.isEmpty())
        return true;
    Transaction write(company, kBeginWrite, nullptr);
    if (!write.isOpen())
        return false;
    for (const qint64 row : std::as_const(m_acknowledged)) {
        if (!DeleteInboxRow(company, m_me, row, nullptr))
            return false;
    }
    if (!write.commit(nullptr))
        return false;
    m_acknowledged.clear();
    return true;
}

#include "company/presenceboard.h"

#include "company/settings.h"
#include "storage/database.h"
#include "storage/recordset.h"

#include <QRegularExpression>
#include <QUuid>
#include <QVariant>

#include <algorithm>

namespace {

constexpr quint32 kOutColor = 0x00FFFF00;
constexpr quint32 kOffColor = 0x000000FF;

const QString kFromField = QStringLiteral("From");
// The one channel on which a server's boards tell each other to look now; it carries nothing to trust.
const QString kBoardChannel = QStringLiteral("klokk_board");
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

// After the commit, so that a notice that fails never takes the write with it: a poll finds it then.
void TellBoards(db::Database& company)
{
    if (!company.notify(kBoardChannel)) {
        // The other boards see the write at their next poll.
    }
}

// An inbox made by something else, without the columns a message needs, is no inbox: read, it would
// show empty messages (a file's engine reads a missing quoted column as its own name).
bool UsableInbox(const QStringList& fields)
{
    return fields.contains(kFromField, Qt::CaseInsensitive) &&
           fields.contains(kMessageField, Qt::CaseInsensitive);
}

std::unique_ptr<db::Recordset> QueryInbox(db::Database& company, const QString& inbox, QString* error)
{
    return company.openQuery(
        QStringLiteral("SELECT rowid AS \"InboxRow\", \"From\", \"Message\" FROM %1 ORDER BY rowid")
            .arg(db::quoteIdentifier(inbox)),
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

std::optional<QVector<QueuedMessage>> ReadQueue(db::Database& local, QString* error)
{
    auto rows = local.openQuery(QStringLiteral("SELECT rowid AS \"QueueRow\", \"To\", \"Message\", "
                                               "\"DeliveryMark\" FROM \"MessageBuffer\" ORDER BY rowid"),
                                {}, error);
    if (!rows)
        return std::nullopt;
    QVector<QueuedMessage> queue;
    for (bool more = rows->moveFirst(); more && !rows->eof(); more = rows->moveNext()) {
        queue.append(QueuedMessage{Value(*rows, QStringLiteral("QueueRow")).toLongLong(),
                                   Text(*rows, QStringLiteral("To")).trimmed().toUpper(),
                                   Text(*rows, kMessageField), Text(*rows, QStringLiteral("DeliveryMark"))});
    }
    return queue;
}

// Gives every queued message without a mark one of its own, in one transaction of the local file.
bool MarkQueue(db::Database& local, QVector<QueuedMessage>& queue, QString* error)
{
    const bool unmarked =
        std::any_of(queue.cbegin(), queue.cend(), [](const QueuedMessage& m) { return m.mark.isEmpty(); });
    if (!unmarked)
        return true;
    Transaction write(local, kBeginWrite, error);
    if (!write.isOpen())
        return false;
    QVector<QueuedMessage> marked = queue;
    for (QueuedMessage& message : marked) {
        if (!message.mark.isEmpty())
            continue;
        message.mark = QUuid::createUuid().toString(QUuid::Id128);
        if (!local.execute(
                QStringLiteral("UPDATE \"MessageBuffer\" SET \"DeliveryMark\" = ? WHERE rowid = ?"),
                {message.mark, message.row}, error))
            return false;
    }
    if (!write.commit(error))
        return false;
    queue = std::move(marked);
    return true;
}

bool DeleteQueueRows(db::Database& local, const QVector<qint64>& rows, QString* error)
{
    Transaction write(local, kBeginWrite, error);
    if (!write.isOpen())
        return false;
    for (const qint64 row : rows) {
        if (!local.execute(QStringLiteral("DELETE FROM \"MessageBuffer\" WHERE rowid = ?"), {row}, error))
            return false;
    }
    return write.commit(error);
}

// The sender's own column of Users (made when the sender registered, and read or written by nothing
// else): in each recipient's row it holds the mark of the last message the sender delivered to that
// recipient. Empty when the sender has no such column, or when the sender's initials name one of the
// table's own columns.
QString MarkColumn(db::Database& company, const QString& me)
{
    for (const char* own : {"User", "FullName", "State", "Comment"}) {
        if (me.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return {};
    }
    const QStringList fields = company.fieldNames(QStringLiteral("Users"));
    for (const QString& field : fields) {
        if (field.compare(me, Qt::CaseInsensitive) == 0)
            return field;
    }
    return {};
}

// The marks in column by recipient (upper-cased), for every recipient that has a Users row.
std::optional<QHash<QString, QString>> ReadMarks(db::Database& company, const QString& column, QString* error)
{
    auto rows =
        company.openQuery(QStringLiteral("SELECT \"User\", %1 AS \"Mark\" FROM \"Users\" ORDER BY rowid")
                              .arg(db::quoteIdentifier(column)),
                          {}, error);
    if (!rows)
        return std::nullopt;
    QHash<QString, QString> marks;
    for (bool more = rows->moveFirst(); more && !rows->eof(); more = rows->moveNext()) {
        const QString user = Text(*rows, QStringLiteral("User")).toUpper();
        if (!marks.contains(user))
            marks.insert(user, Text(*rows, QStringLiteral("Mark")));
    }
    return marks;
}

bool WriteMark(db::Database& company, const QString& column, const QString& to, const QString& mark,
               QString* error)
{
    return company.execute(
        QStringLiteral("UPDATE \"Users\" SET %1 = ? WHERE \"User\" = ?").arg(db::quoteIdentifier(column)),
        {mark, to}, error);
}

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
        if (!m_me.isEmpty() && company.tableExists(m_me) && UsableInbox(company.fieldNames(m_me))) {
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
    auto queue = ReadQueue(local, &result.error);
    if (!queue || queue->isEmpty())
        return result;
    result.stillQueued = int(queue->size());
    if (m_me.isEmpty())
        return result;
    // Every message carries its mark in the local file before the company file sees it, so that a
    // delivery repeated after any failure, or after a kill, can tell whether it got there already.
    if (!MarkQueue(local, *queue, &result.error))
        return result;

    QSet<QString> heldBack; // a recipient's later messages wait behind one that cannot be delivered now
    while (!queue->isEmpty()) {
        const QVector<qint64> taken = deliverRound(company, *queue, heldBack, &result.error);
        if (taken.isEmpty())
            break;
        // The company file has them; should this fail, their marks keep them from going twice.
        if (!DeleteQueueRows(local, taken, &result.error))
            break;
        result.delivered += int(taken.size());
        result.stillQueued -= int(taken.size());
        queue->erase(std::remove_if(queue->begin(), queue->end(),
                                    [&](const QueuedMessage& m) { return taken.contains(m.row); }),
                     queue->end());
    }
    return result;
}

QVector<qint64> PresenceBoard::deliverRound(db::Database& company, const QVector<QueuedMessage>& queue,
                                            QSet<QString>& heldBack, QString* error)
{
    // One message per recipient in a round, the oldest first: a recipient's mark then names the one
    // message of the round that a commit took.
    QVector<QueuedMessage> round;
    QSet<QString> inRound;
    for (const QueuedMessage& message : queue) {
        if (heldBack.contains(message.to) || inRound.contains(message.to))
            continue;
        inRound.insert(message.to);
        round.append(message);
    }
    if (round.isEmpty())
        return {};

    Transaction write(company, kBeginWrite, error);
    if (!write.isOpen())
        return {};
    const QString column = MarkColumn(company, m_me);
    QHash<QString, QString> marks;
    if (!column.isEmpty()) {
        auto read = ReadMarks(company, column, error);
        if (!read)
            return {};
        marks = std::move(*read);
    }

    QVector<qint64> taken;
    for (const QueuedMessage& message : std::as_const(round)) {
        if (!DeliverableRecipient(message.to) || !company.tableExists(message.to)) {
            if (error)
                *error = QStringLiteral("There is no message table for \"%1\".").arg(message.to);
            heldBack.insert(message.to);
            continue;
        }
        const auto mark = marks.constFind(message.to);
        if (mark != marks.constEnd() && *mark == message.mark) {
            taken.append(message.row); // delivered before, by a delivery whose end did not reach the queue
            continue;
        }
        bool ok = company.execute(QStringLiteral("SAVEPOINT klokk_message"), {}, error) &&
                  InsertInboxRow(company, message.to, m_me, message.message, error) &&
                  (mark == marks.constEnd() || WriteMark(company, column, message.to, message.mark, error)) &&
                  company.execute(QStringLiteral("RELEASE klokk_message"), {}, error);
        if (ok) {
            taken.append(message.row);
            continue;
        }
        // After an I/O error or a full disk SQLite has rolled the whole transaction back by itself: the
        // round is over, since a statement run now would begin a transaction of its own and commit the
        // rows behind it at once.
        if (!company.inTransaction())
            return {};
        company.execute(QStringLiteral("ROLLBACK TO klokk_message"));
        company.execute(QStringLiteral("RELEASE klokk_message"));
        heldBack.insert(message.to);
    }
    if (taken.isEmpty() || !write.commit(error))
        return {};
    TellBoards(company);
    return taken;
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
    if (!write.commit(error))
        return false;
    TellBoards(company);
    return true;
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
    if (!write.commit(error))
        return false;
    TellBoards(company);
    return true;
}

bool PresenceBoard::listen(db::Database& company, QObject* context, std::function<void()> changed)
{
    return company.listen(kBoardChannel, context, std::move(changed));
}

QString PresenceBoard::showKlokk(db::Database& company, const QString& stored, bool show,
                                 const QString& wanted, QString* error)
{
    if (!stored.isEmpty() && !IsKlokkBoardText(stored))
        return stored;
    const QString text = show ? wanted : QString();
    if (text == stored || !setComment(company, m_me, text, error))
        return stored;
    return text;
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

QString KlokkBoardText(bool klokkedIn, const QDateTime& inSince, const QString& jobId,
                       const QDateTime& awayStart)
{
    // Written in one language for everyone: colleagues read it, and the program must know it again.
    const QString hhmm = QStringLiteral("HH:mm");
    if (awayStart.isValid())
        return QStringLiteral("Away since ") + awayStart.toString(hhmm);
    if (!klokkedIn || !inSince.isValid())
        return QString();
    QString text = QStringLiteral("In since ") + inSince.toString(hhmm);
    if (!jobId.trimmed().isEmpty())
        text += QStringLiteral(" on ") + jobId.trimmed();
    return text;
}

bool IsKlokkBoardText(const QString& text)
{
    static const QRegularExpression own(
        QStringLiteral("^(?:Away since \\d\\d:\\d\\d|In since \\d\\d:\\d\\d(?: on \\S.*)?)$"));
    return own.match(text).hasMatch();
}

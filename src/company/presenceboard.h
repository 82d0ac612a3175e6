#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <functional>
#include <optional>

class QObject;

namespace db {
class Database;
} // namespace db

/** A user's presence as the State column of Users holds it: below 0 in, 0 (or empty) out, above 0 off. */
enum class Presence { In, Out, Off };

/** The State value the program writes for a presence. */
int StateValue(Presence presence);
/** The presence a stored State value stands for. */
Presence PresenceOf(const QVariant& state);
/** The back colour (&H00BBGGRR&) of a user's initials on the board; 0 is the grid's normal colour. */
quint32 PresenceColor(Presence presence);

/** One user's row on the board as a poll read it. */
struct BoardUser
{
    QString user; ///< the initials as stored
    Presence presence = Presence::Out;
    QString comment; ///< the status text, empty when there is none
    bool messageShown = false;
    QString message; ///< the message from this user on show to the board's user
};

/** What one poll of the shared company database found and did. */
struct BoardPoll
{
    bool read = false;        ///< false: the company file could not be read and the poll was skipped
    int jobCount = -1;        ///< rows of the company Projects table
    QVector<BoardUser> users; ///< in the order of the Users index "User"
    bool messageOnShow = false;
    int delivered = 0;   ///< queued messages delivered by this poll
    int stillQueued = 0; ///< queued messages left for a later poll
    QString error;       ///< why the poll, or part of it, failed
};

/** One message of the local queue, MessageBuffer. */
struct QueuedMessage
{
    qint64 row = 0;
    QString to; ///< the recipient, upper-cased
    QString message;
    QString mark; ///< the mark that tells whether the company database holds it already
};

/** What a delivery of the local message queue did. */
struct Delivery
{
    int delivered = 0;
    int stillQueued = 0;
    QString error;
};

/**
 * The presence and message board of one user over the shared company database and the local message
 * queue: reading every user's state, status text and the messages waiting for the user, delivering the
 * queue into the recipients' inboxes, and writing the user's state and status texts. It keeps the
 * messages on show (one per sender), which stay in the inbox until the user acknowledges them.
 * It holds no database: each call is given the open files.
 */
class PresenceBoard
{
public:
    explicit PresenceBoard(const QString& me = QString());

    /** The board's user (initials, compared without case). */
    QString me() const { return m_me; }
    void setMe(const QString& me);

    /**
     * One poll: the company job count, every user with state and status text, the first waiting message
     * of each sender not yet on show, then the delivery of the local queue (when local is given).
     * A company file that cannot be read skips the poll: nothing is changed and nothing is lost.
     */
    BoardPoll poll(db::Database& company, db::Database* local);

    /**
     * Delivers every queued row of the local MessageBuffer into its recipient's inbox, each exactly once
     * whatever fails or ends the program on the way. A row that cannot be delivered stays queued for the
     * next time, with the later rows to the same recipient; the rows to others are still delivered.
     */
    Delivery deliver(db::Database& company, db::Database& local);

    /** Writes the user's State, adding the user's Users row (State 0) when there is none. */
    bool setPresence(db::Database& company, Presence presence, QString* error = nullptr);
    /** Sets the Comment of the Users row of user (an empty text clears it); false when it has no row. */
    bool setComment(db::Database& company, const QString& user, const QString& text,
                    QString* error = nullptr);
    /**
     * Shows the user's klokk as their status text, stored being the status text as last read: with show,
     * wanted takes the place of an empty status or one of the program's own texts; without show, the
     * program's own text is cleared. A text the user typed stays. Returns the status text now stored.
     */
    QString showKlokk(db::Database& company, const QString& stored, bool show, const QString& wanted,
                      QString* error = nullptr);
    /**
     * On a server, calls changed from context's event loop as soon as another program writes a state, a
     * status text or a message (each write here tells the others), so that the board polls at once; the
     * poll interval stays for a shared file and for a notice lost. False for a file.
     */
    static bool listen(db::Database& company, QObject* context, std::function<void()> changed);
    /** The users of the Users table in index order; nullopt when the table cannot be read. */
    static std::optional<QStringList> readUsers(db::Database& company, QString* error = nullptr);

    /**
     * Takes the message from sender off show and out of the inbox. When the inbox cannot be written now
     * the message is still taken off show and deleted by a later poll, never shown again.
     */
    bool acknowledge(db::Database& company, const QString& sender);
    /** Forgets the messages on show; they stay in the inbox, so the next poll shows them again. */
    void forgetShown();
    bool isShown(const QString& sender) const;

private:
    struct Shown
    {
        qint64 inboxRow = 0;
        QString text;
    };
    bool deleteAcknowledged(db::Database& company);
    /** Delivers the oldest queued message of each recipient not held back in one transaction; the queue
     * rows the company file now holds. */
    QVector<qint64> deliverRound(db::Database& company, const QVector<QueuedMessage>& queue,
                                 QSet<QString>& heldBack, QString* error);

    QString m_me;
    QHash<QString, Shown> m_shown; ///< by upper-cased sender
    QSet<qint64> m_acknowledged;   ///< inbox rows acknowledged but not yet deleted
};

/** Whether a recipient can name an inbox: usable initials that are none of the company's own tables. */
bool DeliverableRecipient(const QString& to);

/**
 * The status text that shows a user's klokk: "Away since 16:03" while away, "In since 08:12 on P100" while
 * klokked in (without " on ..." when there is no job), empty otherwise.
 */
QString KlokkBoardText(bool klokkedIn, const QDateTime& inSince, const QString& jobId,
                       const QDateTime& awayStart);
/** Whether a status text is one KlokkBoardText makes, and so none the user typed. */
bool IsKlokkBoardText(const QString& text);

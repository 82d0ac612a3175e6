/*
 * Recognises PostgreSQL addresses, has libpq split them into options, and words the reason when
 * one cannot be used. The scheme test comes first; only text that passes it reaches libpq or the
 * string cutting done here. The password checks work on the text itself as well as on libpq's
 * options, since each shows cases the other does not. No connection is made.
 */
#include "storage/serverurl.h"

#include <QStringList>

#include <libpq-fe.h>

#include <memory>

namespace db {

namespace {

const QLatin1String LongScheme("postgresql://");
const QLatin1String ShortScheme("postgres://");

// libpq knows the scheme in lower case only.
QString withLowerScheme(const QString& url)
{
    const QString text = url.trimmed();
    // The 3 steps over "://" itself, so only the scheme is lowered; user, host and database names
    // keep their case. The text must hold "://", which isServerUrl has made sure of.
    const qsizetype length = text.indexOf(QLatin1String("://")) + 3;
    return text.left(length).toLower() + text.mid(length);
}

// The part between the scheme and the path or options: user, then hosts with their ports.
QString authorityOf(const QString& text)
{
    const qsizetype start = text.indexOf(QLatin1String("://")) + 3;
    qsizetype end = start;
    while (end < text.size() && text[end] != u'/' && text[end] != u'?')
        ++end;
    return text.mid(start, end - start);
}

// A colon in the user part, even before an empty password: the user meant to write one here.
bool passwordInUser(const QString& text)
{
    // Without an "@" the index is -1, and left(-1) would return the whole text; raised to 0 it
    // gives an empty user part, so the port colon in "h1:5432" does not count.
    const QString authority = authorityOf(text);
    return authority.left(qMax<qsizetype>(authority.lastIndexOf(QLatin1Char('@')), 0))
        .contains(QLatin1Char(':'));
}

QString notAnAddress(const QString& url)
{
    return QStringLiteral("\"%1\" is not a database server address. It is written as "
                          "postgresql://user@host:port/database.")
        .arg(withoutPassword(url));
}

} // namespace

bool isServerUrl(const QString& location)
{
    const QString text = location.trimmed();
    return text.startsWith(LongScheme, Qt::CaseInsensitive) ||
           text.startsWith(ShortScheme, Qt::CaseInsensitive);
}

std::optional<ServerUrlParts> serverUrlParts(const QString& url)
{
    if (!isServerUrl(url))
        return std::nullopt;
    char* message = nullptr;
    const QByteArray text = withLowerScheme(url).toUtf8();
    // The unique_ptr frees libpq's option array on every return; the message is a separate
    // allocation that needs PQfreemem.
    std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(
        PQconninfoParse(text.constData(), &message), PQconninfoFree);
    if (message)
        PQfreemem(message);
    if (!options)
        return std::nullopt;
    ServerUrlParts parts;
    // The array ends at an entry with a null keyword. libpq lists the options it knows, and those
    // without a value are left out.
    for (const PQconninfoOption* option = options.get(); option->keyword; ++option) {
        if (option->val)
            parts.append({QString::fromUtf8(option->keyword), QString::fromUtf8(option->val)});
    }
    return parts;
}

QString serverUrlProblem(const QString& url)
{
    const std::optional<ServerUrlParts> parts = serverUrlParts(url);
    if (!parts)
        return notAnAddress(url);
    // The text shows "anne:@h1", whose empty password libpq does not report; libpq's options show
    // one given as "?password=x". This is settled first because later messages quote the address
    // as written.
    bool password = passwordInUser(url.trimmed());
    for (const auto& part : *parts)
        password = password || part.first == QLatin1String("password");
    if (password)
        return QStringLiteral(
            "The database server address holds a password. KlokkTime never keeps a password: "
            "write the address without it (postgresql://user@host:port/database) and put the "
            "password into your ~/.pgpass file.");
    QString database;
    for (const auto& [keyword, value] : *parts) {
        if (keyword == QLatin1String("dbname"))
            database = value;
        // Qt's driver reads a semicolon as the end of an option.
        else if (value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('\'')))
            return QStringLiteral("The database server address %1 holds an option that cannot be used: %2.")
                .arg(url.trimmed(), keyword);
    }
    if (database.isEmpty())
        return QStringLiteral("The database server address %1 names no database. It is written as "
                              "postgresql://user@host:port/database.")
            .arg(url.trimmed());
    return {};
}

// Taken out by hand rather than through a URL parser, which refuses an address naming several hosts.
QString withoutPassword(const QString& url)
{
    // With a mistyped scheme there is no telling where a password sits, so any text with an "@" is
    // replaced whole.
    if (!isServerUrl(url))
        return url.contains(QLatin1Char('@')) ? QStringLiteral("(an address that cannot be read)") : url;
    const QString text = url.trimmed();
    const qsizetype start = text.indexOf(QLatin1String("://")) + 3;
    QString authority = authorityOf(text);
    QString rest = text.mid(start + authority.size());
    bool changed = false;
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    // The first colon and the last "@" bound the cut: "anne:a:b@h1" becomes "anne@h1".
    const qsizetype colon = authority.left(qMax<qsizetype>(at, 0)).indexOf(QLatin1Char(':'));
    if (at >= 0 && colon >= 0) {
        authority = authority.left(colon) + authority.mid(at);
        changed = true;
    }
    const qsizetype query = rest.indexOf(QLatin1Char('?'));
    if (query >= 0) {
        // "?password=x&sslmode=require" becomes "?sslmode=require"; if nothing is kept, the
        // question mark goes too.
        QStringList kept;
        for (const QString& item : rest.mid(query + 1).split(QLatin1Char('&'))) {
            if (item.section(QLatin1Char('='), 0, 0) == QLatin1String("password"))
                changed = true;
            else
                kept << item;
        }
        rest =
            rest.left(query) + (kept.isEmpty() ? QString() : QLatin1Char('?') + kept.join(QLatin1Char('&')));
    }
    return changed ? text.left(start) + authority + rest : url;
}

} // namespace db

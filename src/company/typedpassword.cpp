/*
 * Narrows a server address down to its host part, looks there for the colon that opens a password,
 * and falls back to a password option behind it. Positions are half-open and count from the start
 * of the whole text.
 */
#include "company/typedpassword.h"

#include "storage/serverconnection.h"

#include <QRegularExpression>

std::pair<qsizetype, qsizetype> TypedPasswordRange(const QString& text)
{
    if (!db::isServerUrl(text))
        return {0, 0};
    const qsizetype start = text.indexOf(QLatin1String("://")) + 3;
    qsizetype end = text.size();
    for (const QChar c : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = text.indexOf(c, start);
        if (at >= 0 && at < end)
            end = at;
    }
    const QString authority = text.mid(start, end - start);
    // The colon of user:password, never one inside a bracketed IPv6 address.
    qsizetype colon = -1;
    bool inBrackets = false;
    for (qsizetype i = 0; i < authority.size() && colon < 0; ++i) {
        if (authority.at(i) == QLatin1Char('['))
            inBrackets = true;
        else if (authority.at(i) == QLatin1Char(']'))
            inBrackets = false;
        else if (authority.at(i) == QLatin1Char(':') && !inBrackets)
            colon = i;
    }
    // The last "@" counts, so a password that itself contains one is covered whole.
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (colon < 0 || (at >= 0 && colon > at)) {
        // libpq also takes a password as an option of the address.
        static const QRegularExpression option(QStringLiteral("[?&](password=[^&#]*&?)"),
                                               QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = option.match(text, end);
        if (m.hasMatch())
            return {m.capturedStart(1), m.capturedEnd(1)};
        return {0, 0};
    }
    if (at >= 0)
        return {start + colon, start + at};
    // A colon with nothing after it yields the empty range too.
    const QString after = authority.mid(colon + 1);
    if (after.isEmpty() || after.at(0).isDigit())
        return {0, 0};
    return {start + colon, end};
}

#pragma once

#include <QString>

#include <utility>

/**
 * Where a password stands in a database server address as it is being typed: the range from the colon
 * that opens it up to the "@" or the end, or a "password=" option, or an empty range when the address
 * holds none. Before its "@" is typed a password is told from a port by its first character: a port
 * begins with a digit.
 */
std::pair<qsizetype, qsizetype> TypedPasswordRange(const QString& text);

#pragma once

#include <QPair>
#include <QString>
#include <QVector>

#include <optional>

namespace db {

/** Whether a database location is a PostgreSQL connection URL ("postgresql://...") rather than a file path.
 */
bool isServerUrl(const QString& location);

/**
 * Why a server URL cannot be used, in the user's words; empty when it can. A URL holding a password is
 * refused: the password belongs in the user's ~/.pgpass or another way libpq finds it, never in the settings.
 */
QString serverUrlProblem(const QString& url);

/** The URL with any password taken out, so that a refused URL can be shown or kept without it. */
QString withoutPassword(const QString& url);

/** The keywords and values of a libpq connection string, in the order written. */
using ServerUrlParts = QVector<QPair<QString, QString>>;

/**
 * What a server URL names, read by libpq itself, so that every URL libpq takes is taken, also one naming
 * several hosts ("postgresql://anne@h1:5432,h2:5433/klokk?target_session_attrs=read-write"); nullopt when
 * libpq cannot read it.
 */
std::optional<ServerUrlParts> serverUrlParts(const QString& url);

} // namespace db

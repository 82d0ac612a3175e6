#include "core/klokksettings.h"

#include "storage/database.h"
#include "storage/recordset.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr int kDefaultPollSeconds = 15;
// The main window polls at twice the interval while minimised; that doubled interval must still
// be one the timer accepts.
constexpr int kMaxPollSeconds = std::numeric_limits<qint32>::max() / 2000;
constexpr int kMaxIdleMinutes = 7 * 24 * 60;

const QString kValue = QStringLiteral("Value");
const QString kCapEnglish = QStringLiteral("CapEnglish");
const QString kNameIndex = QStringLiteral("NameIndex");

/** A check box value as the window takes it from its row: a whole number from 0 to 2. */
std::optional<bool> checkFrom(const QString& text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || d != std::floor(d) || d < 0 || d > 2)
        return std::nullopt;
    return d != 0;
}

std::optional<QString> cellText(const db::Recordset& table, const QString& column)
{
    const std::optional<QVariant> v = table.value(column);
    if (!v || !v->isValid() || v->isNull())
        return std::nullopt;
    return v->toString();
}

// How each setting lies in its row: which control's row, and whether it is a text, a check or the caption.
enum class CellKind { Text, Check, Caption };

struct SettingCell
{
    const char* row;
    CellKind kind;
    QString Settings::*text = nullptr;
    bool Settings::*flag = nullptr;
};

const SettingCell kCells[] = {
    {"UserName", CellKind::Text, &Settings::userName},
    {"Counter", CellKind::Caption},
    {"TipsCheck", CellKind::Check, nullptr, &Settings::showTips},
    {"EnterpriseMDBText", CellKind::Text, &Settings::companyDbPath},
    {"AdminCheck", CellKind::Check, nullptr, &Settings::canAddJobs},
    {"SuperCheck", CellKind::Check, nullptr, &Settings::canSetOthersStatus},
    {"AutoCheck", CellKind::Check, nullptr, &Settings::autoUpdateJobs},
    {"PollDelay", CellKind::Text, &Settings::pollDelay},
    {"IdleMinutes", CellKind::Text, &Settings::idleMinutes},
    {"BoardCheck", CellKind::Check, nullptr, &Settings::showKlokkOnBoard},
};

/** The caption a row shows: the current language's, else the English one, else none. */
QString captionOf(const db::Recordset& table, const QString& captionColumn)
{
    QString caption = cellText(table, captionColumn).value_or(QString());
    if (caption.isEmpty())
        caption = cellText(table, kCapEnglish).value_or(QString());
    return caption;
}

/**
 * Takes one row's cell into settings as the window would show it; false, leaving settings as they were,
 * when the cell does not read.
 */
bool readCell(const SettingCell& cell, const db::Recordset& table, const QString& captionColumn,
              Settings& settings)
{
    switch (cell.kind) {
    case CellKind::Text:
        if (const std::optional<QString> text = cellText(table, kValue)) {
            settings.*cell.text = *text;
            return true;
        }
        return false;
    case CellKind::Check:
        if (const std::optional<QString> text = cellText(table, kValue))
            if (const std::optional<bool> checked = checkFrom(*text)) {
                settings.*cell.flag = *checked;
                return true;
            }
        return false;
    case CellKind::Caption:
        settings.counter = CounterValue(captionOf(table, captionColumn));
        return true;
    }
    return false;
}

} // namespace

QString Settings::tableName()
{
    return QStringLiteral("AdminForm");
}

Settings Settings::read(db::Database& database, const QString& captionColumn, const Settings& fallback)
{
    Settings settings = fallback;
    if (!database.isOpen() || !database.tableExists(tableName()))
        return settings;
    auto table = database.openTable(tableName());
    if (!table)
        return settings;
    // Rows are taken in the table's order and by their exact name, as the window takes them.
    for (bool more = table->moveFirst(); more && !table->eof(); more = table->moveNext()) {
        const QString name = cellText(*table, QStringLiteral("Name")).value_or(QString());
        for (const SettingCell& cell : kCells)
            if (name == QLatin1String(cell.row))
                readCell(cell, *table, captionColumn, settings);
    }
    return settings;
}

bool Settings::write(db::Database& database, const QString& captionColumn, QString* why) const
{
    auto table = database.isOpen() ? database.openTable(tableName()) : nullptr;
    if (!table || !table->setIndex(kNameIndex)) {
        if (why)
            *why = table ? table->lastError() : database.lastError();
        return false;
    }
    const QString savepoint = QStringLiteral("klokk_settings");
    const bool inSavepoint = database.execute(QStringLiteral("SAVEPOINT ") + savepoint);
    bool stored = true;
    for (const SettingCell& cell : kCells) {
        const QString row = QLatin1String(cell.row);
        const bool found = table->seek(row) && !table->noMatch() && table->hasCurrent();
        // A cell that already reads as this value is left as it stands (a greyed check stays greyed).
        Settings stands = *this;
        if (found) {
            if (readCell(cell, *table, captionColumn, stands) && stands == *this)
                continue;
        }
        if (!(found ? table->edit() : table->addNew())) {
            stored = false;
            continue;
        }
        if (!found)
            table->setValue(QStringLiteral("Name"), row);
        bool set = false;
        switch (cell.kind) {
        case CellKind::Text:
            set = table->setValue(kValue, this->*cell.text);
            break;
        case CellKind::Check:
            set = table->setValue(kValue, (this->*cell.flag) ? 1 : 0);
            break;
        case CellKind::Caption:
            set = table->setValue(captionColumn, QString::number(counter));
            break;
        }
        if (!set || !table->update()) {
            table->cancelUpdate();
            stored = false;
        }
    }
    if (inSavepoint && !database.execute(QStringLiteral("RELEASE ") + savepoint)) {
        database.execute(QStringLiteral("ROLLBACK TO ") + savepoint);
        database.execute(QStringLiteral("RELEASE ") + savepoint);
        stored = false;
    }
    if (!stored && why)
        *why = table->lastError().isEmpty() ? database.lastError() : table->lastError();
    return stored;
}

int Settings::pollDelaySeconds() const
{
    return PollDelaySeconds(pollDelay);
}

int Settings::idleMinutesValue() const
{
    return IdleMinutesOf(idleMinutes);
}

int PollDelaySeconds(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || std::isnan(value))
        return kDefaultPollSeconds;
    double rounded = std::floor(value + 0.5);
    if (rounded - value == 0.5 && std::fmod(rounded, 2.0) != 0.0)
        rounded -= 1.0;
    if (rounded <= 0.0)
        return kDefaultPollSeconds;
    if (rounded > kMaxPollSeconds)
        return kMaxPollSeconds;
    return int(rounded);
}

int IdleMinutesOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 1 || value != std::floor(value))
        return 0;
    return value > kMaxIdleMinutes ? kMaxIdleMinutes : int(value);
}

qint32 CounterValue(const QString& caption)
{
    bool ok = false;
    const qint32 count = caption.trimmed().toInt(&ok);
    return ok ? count : 0;
}

/*
 * Runs one klokkctl command line against a klokk record database and turns the outcome into an
 * exit code. The arguments are split into a CommandLine, a Ctl looks the command up in a table,
 * and the command's method checks its options before it touches any records. openRecords then
 * settles how the records are reached: over D-Bus when the running program serves that same
 * database, otherwise by opening the file directly. That choice is kept in m_viaBus and m_records,
 * so a command may use either only after openRecords has succeeded. Results go to the out stream,
 * while refusals and failures go to err.
 */
#include "ctl/klokkctl.h"

#include "core/exchange.h"
#include "core/jobtext.h"
#include "core/recordfile.h"
#include "core/recordimport.h"
#include "storage/database.h"
#include "storage/datetimes.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <memory>
#include <optional>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

// QT_TRANSLATE_NOOP only marks the text for extraction, so this stays a plain char pointer that
// run and KlokkctlUsage translate when they print it. The source text is the lookup key together
// with the "klokkctl" context: after an edit here, translations of the old wording no longer match
// and the English text appears.
const char* const kUsage = QT_TRANSLATE_NOOP(
    "klokkctl",
    "Usage: klokkctl [--dir DIR] [--user INITIALS | --records FILE] COMMAND [OPTIONS]\n"
    "\n"
    "Reads and writes KlokkTime's klokk records from the command line.\n"
    "\n"
    "Commands:\n"
    "  status                         the klokk state: klokked in on which job since when, or out\n"
    "  in JOB                         klokk in on JOB (\"ID : Name\"), klokking out of an open record first\n"
    "  out [--at TIME]                klokk out now, or at TIME\n"
    "  jobs                           the recent jobs, newest first\n"
    "  report --from DATE --to DATE [--by job|day] [--format text|csv|json]\n"
    "                                 the hours per job, or per day and job, of the period\n"
    "  export --from DATE --to DATE --format csv|json|ics [--output FILE]\n"
    "                                 the period's records (klokked in on those days)\n"
    "  import FILE --format timewarrior|csv|ics [--dry-run] [--skip-bad]\n"
    "                                 adds the records of a file (\"-\" reads standard input) in one go;\n"
    "                                 a file with overlapping, open-ended or malformed entries is refused\n"
    "                                 unless --skip-bad leaves them out; --dry-run says what would be added\n"
    "\n"
    "Options:\n"
    "  --dir DIR        the program directory (default: the one klokkctl lies in, else the current one)\n"
    "  --user INITIALS  whose records (default: the initials of the login name)\n"
    "  --records FILE   the record database itself\n"
    "  -h, --help       this text\n"
    "\n"
    "TIME is ISO 8601 (2026-03-02T17:00:00+01:00; without an offset, the local clock) or HH:MM of today;\n"
    "DATE is 2026-03-02. Times are written as ISO 8601 with their offset.\n"
    "\n"
    "Exit status: 0 done, 1 refused or failed, 2 wrong command line, 3 the program holds the files.\n");

// The split arguments, not yet checked against a command. Option names are stored without their
// dashes. For "report --from 2026-03-02 --by=day", command is "report", values holds from and by,
// and positional stays empty.
struct CommandLine
{
    QString command;
    QStringList positional;
    QHash<QString, QString> values;
    QSet<QString> flags;
};

// Options that must carry a value. A new option has to be added here or in flagOptions for parse
// to accept it, and also in the allowOnly list of each command that takes it.
const QSet<QString>& valueOptions()
{
    static const QSet<QString> options{
        QStringLiteral("dir"), QStringLiteral("user"),   QStringLiteral("records"),
        QStringLiteral("at"),  QStringLiteral("from"),   QStringLiteral("to"),
        QStringLiteral("by"),  QStringLiteral("format"), QStringLiteral("output")};
    return options;
}

// Options that stand alone. parse stores "-h" under the same name as "--help", so run has one flag
// to test.
const QSet<QString>& flagOptions()
{
    static const QSet<QString> options{QStringLiteral("dry-run"), QStringLiteral("skip-bad"),
                                       QStringLiteral("help")};
    return options;
}

// Splits the arguments; false with the reason for one it does not know or a value that is missing.
bool parse(const QStringList& arguments, CommandLine* line, QString* why)
{
    // The index is also advanced inside the loop when an option takes the following argument as
    // its value.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("-h")) {
            line->flags.insert(QStringLiteral("help"));
            continue;
        }
        // The length test lets a bare "--" through as an ordinary word. A single "-" does not
        // match either, which is how "import -" gets its file name for standard input.
        if (argument.startsWith(QLatin1String("--")) && argument.size() > 2) {
            QString name = argument.mid(2);
            std::optional<QString> value;
            // Only the first "=" separates name and value, so a value may contain further ones:
            // "--output=a=b.csv" gives the name output and the value "a=b.csv".
            const qsizetype equals = name.indexOf(QLatin1Char('='));
            if (equals >= 0) {
                value = name.mid(equals + 1);
                name.truncate(equals);
            }
            // A flag written with a value, such as "--dry-run=1", is not taken here. It falls
            // through to the next test, where it is reported as an unknown option.
            if (flagOptions().contains(name) && !value) {
                line->flags.insert(name);
                continue;
            }
            if (!valueOptions().contains(name)) {
                *why = QCoreApplication::translate("klokkctl", "unknown option %1").arg(argument);
                return false;
            }
            if (!value) {
                // Reached only for the form without "=". "--at" as the last argument has nothing
                // to take and is refused, while "--at=" counts as given, with an empty value.
                if (i + 1 >= arguments.size()) {
                    *why = QCoreApplication::translate("klokkctl", "--%1 needs a value").arg(name);
                    return false;
                }
                // The next argument is taken whatever it looks like, even if it begins with
                // dashes.
                value = arguments.at(++i);
            }
            // insert replaces an earlier value, so the last one counts when an option is repeated.
            line->values.insert(name, *value);
            continue;
        }
        // The first plain word is the command and later ones are its arguments. Options may stand
        // before, between or after them.
        if (line->command.isEmpty())
            line->command = argument;
        else
            line->positional << argument;
    }
    return true;
}

QString loginName()
{
#ifdef Q_OS_UNIX
    // getpwuid returns a pointer to storage that later calls may overwrite, so the name is copied
    // into a QString at once. The effective user is asked for, and a user without an entry gives
    // an empty name, from which loginInitials makes "NN".
    if (const passwd* entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString();
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

// The initials the program makes of a login name: its letters and digits, upper case, at most 20.
QString loginInitials(const QString& login)
{
    QString initials;
    // Composing to form C first joins a letter and its combining accent into one character where
    // such a character exists, as the mark alone would not count as a letter and would be dropped.
    // " jo.doe-7 " becomes "JODOE7". Characters beyond the twentieth kept are skipped.
    for (const QChar c : login.trimmed().normalized(QString::NormalizationForm_C).toUpper()) {
        if (c.isLetterOrNumber() && initials.size() < 20)
            initials += c;
    }
    return initials.isEmpty() ? QStringLiteral("NN") : initials;
}

// An explicit --dir wins, without a check that it exists. Next comes the directory of the
// executable, but only if it has an entry named "klokk", and last the current directory.
QString programDirectory(const CommandLine& line)
{
    if (line.values.contains(QStringLiteral("dir")))
        return line.values.value(QStringLiteral("dir"));
    const QString beside = QCoreApplication::applicationDirPath();
    if (QFileInfo::exists(QDir(beside).filePath(QStringLiteral("klokk"))))
        return beside;
    return QDir::currentPath();
}

// --records names the file outright, which leaves --dir without effect on the path. Otherwise the
// file is the initials plus ".mdb" in the program directory: "--dir /srv/k --user jd" gives
// "/srv/k/JD.mdb". Initials given with --user are only trimmed and put in upper case, not filtered
// as loginInitials does with a login name.
QString recordPath(const CommandLine& line)
{
    if (line.values.contains(QStringLiteral("records")))
        return line.values.value(QStringLiteral("records"));
    const QString user = line.values.contains(QStringLiteral("user"))
                             ? line.values.value(QStringLiteral("user")).trimmed().toUpper()
                             : loginInitials(loginName());
    return QDir(programDirectory(line)).filePath(user + QStringLiteral(".mdb"));
}

// "HH:MM" or "HH:MM:SS" of today, or an ISO 8601 moment.
QDateTime parseTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    // A format must match the whole text, so "17:00:30" fails the first and is taken by the
    // second. "H" accepts "9:05" as well as "09:05". Text that fits neither is tried as an ISO
    // moment, and the caller has to check the result with isValid.
    for (const QString& format : {QStringLiteral("H:mm"), QStringLiteral("H:mm:ss")}) {
        const QTime time = QTime::fromString(trimmed, format);
        if (time.isValid())
            return QDateTime(db::currentDateTime().date(), time);
    }
    return exchange::parseIsoMoment(trimmed);
}

// Builds the "ID : Name" form in which jobs are shown and in which klokkIn passes a job over the
// bus.
QString entry(const QString& id, const QString& name)
{
    return id + QStringLiteral(" : ") + name;
}

// The bus address of the running program. kInterface is also the prefix of the error name by which
// call recognises a refusal by the program, so the two must change together.
const QString kService = QStringLiteral("org.klokktime.KlokkTime");
const QString kPath = QStringLiteral("/KlokkTime");
const QString kInterface = QStringLiteral("org.klokktime.KlokkTime1");

// The running program's record database, when one serves the session bus.
QString servedRecordDatabase()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // Asking whether the name is registered first avoids calling a service nobody owns.
    // interface() can be null, hence the test before it is used.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService))
        return QString();
    // Waits at most five seconds. A timeout, an error or an empty reply gives an empty path, which
    // sameFile never matches, so openRecords goes on to open the file itself.
    const QDBusMessage reply = bus.call(
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("RecordDatabase")),
        QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QString();
    return reply.arguments().first().toString();
}

bool sameFile(const QString& a, const QString& b)
{
    // Canonical paths resolve symbolic links and relative parts, so two spellings of one file
    // compare equal. The canonical path of a file that does not exist is empty, and without the
    // test for that, two missing files would count as the same one.
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// Carries out a single command. The methods behind the commands share one shape: check the command
// line, call openRecords, then take either the bus branch or the direct one. They return the exit
// code of the process, and the messages for a failure have been written by then.
class Ctl
{
public:
    Ctl(const CommandLine& line, QTextStream& out, QTextStream& err) : m_line(line), m_out(out), m_err(err) {}

    int run();

private:
    // For a command line that cannot be carried out as written; adds the hint to --help. refused
    // is for a proper command that the records, the files or the program would not allow.
    int usage(const QString& why)
    {
        m_err << "klokkctl: " << why << '\n'
              << QCoreApplication::translate("klokkctl", "Try klokkctl --help.") << '\n';
        return int(CtlExit::Usage);
    }
    int refused(const QString& why)
    {
        m_err << "klokkctl: " << why << '\n';
        return int(CtlExit::Refused);
    }
    bool allowOnly(const QStringList& options, int positional, QString* why) const;
    int openRecords();
    /** Calls the running program; false after telling the user why the call failed (see m_callFailure). */
    bool call(const QString& method, const QVariantList& arguments, QVariantList* reply = nullptr);
    bool period(QDate* from, QDate* to, QString* why) const;

    int status();
    int klokkIn();
    int klokkOut();
    int jobs();
    int report();
    int exportRecords();
    int importFile();

    // A reference, so the CommandLine must outlive the Ctl.
    const CommandLine& m_line;
    QTextStream& m_out;
    QTextStream& m_err;
    // Set by openRecords on the direct path only and null when m_viaBus is true, so it may be
    // dereferenced only where the bus branch has been ruled out.
    std::unique_ptr<db::Database> m_records;
    bool m_viaBus = false; ///< the program runs on these records: every command goes to it
    // The exit code that belongs to the last failed call. A method returns it right after call
    // gives false.
    int m_callFailure = int(CtlExit::Refused);
};

bool Ctl::call(const QString& method, const QVariantList& arguments, QVariantList* reply)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    // Ten minutes, given in milliseconds.
    message.setArguments(arguments);
    // An import of years of records takes its time in the program.
    const QDBusMessage answer = QDBusConnection::sessionBus().call(message, QDBus::Block, 600000);
    if (answer.type() == QDBusMessage::ReplyMessage) {
        if (reply)
            *reply = answer.arguments();
        return true;
    }
    // The program's own error name means that it received the request and turned it down, so its
    // message is shown as it stands and the exit code is Refused. Any other error, such as a
    // timeout or an unknown method, means no usable answer came, and the code is InUse.
    if (answer.errorName() == kInterface + QStringLiteral(".Error")) {
        m_err << "klokkctl: " << answer.errorMessage() << '\n';
        m_callFailure = int(CtlExit::Refused);
    } else {
        m_err << "klokkctl: "
              << QCoreApplication::translate("klokkctl", "the running KlokkTime did not answer: %1")
                     .arg(answer.errorMessage())
              << '\n';
        m_callFailure = int(CtlExit::InUse);
    }
    return false;
}

// Checks the command line against what one command takes: options lists its value options and
// flags together, and positional is the exact number of plain arguments. Refusing a stray option
// keeps a command from running as if the option had been obeyed; "status --from 2026-03-02" ends
// in an error.
bool Ctl::allowOnly(const QStringList& options, int positional, QString* why) const
{
    // These choose the record database, so no command has to list them.
    const QStringList everywhere{QStringLiteral("dir"), QStringLiteral("user"), QStringLiteral("records")};
    for (auto value = m_line.values.constBegin(); value != m_line.values.constEnd(); ++value) {
        if (!options.contains(value.key()) && !everywhere.contains(value.key())) {
            *why =
                QCoreApplication::translate("klokkctl", "%1 takes no --%2").arg(m_line.command, value.key());
            return false;
        }
    }
    for (const QString& flag : m_line.flags) {
        if (!options.contains(flag)) {
            *why = QCoreApplication::translate("klokkctl", "%1 takes no --%2").arg(m_line.command, flag);
            return false;
        }
    }
    // Commands here take either no argument or exactly one. With too many for a command that takes
    // none, the message names the first; otherwise it says what the command needs, whether the
    // argument is missing or there are several.
    if (m_line.positional.size() != positional) {
        *why = positional == 0
                   ? QCoreApplication::translate("klokkctl", "%1 takes no argument %2")
                         .arg(m_line.command, m_line.positional.value(0))
                   : QCoreApplication::translate("klokkctl", "%1 needs %2")
                         .arg(m_line.command, m_line.command == QLatin1String("in")
                                                  ? QCoreApplication::translate("klokkctl", "a job")
                                                  : QCoreApplication::translate("klokkctl", "one file"));
        return false;
    }
    return true;
}

// Returns Done once the records can be reached, with either m_viaBus or m_records set. Callers
// write "if (const int opened = openRecords()) return opened;", which works only as long as
// CtlExit::Done is zero.
int Ctl::openRecords()
{
    const QString path = recordPath(m_line);
    if (!QFileInfo::exists(path)) {
        return refused(QCoreApplication::translate(
                           "klokkctl",
                           "there is no record database %1: start KlokkTime once, or name the file with "
                           "--user or --records")
                           .arg(QDir::toNativeSeparators(path)));
    }
    // The records the program holds are reached through it, which also shows the change at once.
    if (sameFile(servedRecordDatabase(), path)) {
        m_viaBus = true;
        return int(CtlExit::Done);
    }
    QString error;
    db::OpenFailure failure = db::OpenFailure::None;
    m_records = exchange::openRecordFile(path, &error, &failure);
    if (m_records)
        return int(CtlExit::Done);
    // The file is locked although the bus gave no match for it, so neither way in works. This gets
    // its own exit code, which lets a script tell it from a refusal.
    if (failure == db::OpenFailure::InUse) {
        m_err << "klokkctl: "
              << QCoreApplication::translate(
                     "klokkctl",
                     "%1 is held by the running KlokkTime, which does not answer on the session bus")
                     .arg(QDir::toNativeSeparators(path))
              << '\n';
        return int(CtlExit::InUse);
    }
    return refused(error);
}

// Reads the two required dates. Both are set only when this returns true; on failure the first may
// already have been written. Equal dates pass, so a single day is a valid period.
bool Ctl::period(QDate* from, QDate* to, QString* why) const
{
    // --from is checked before --to, so when both are missing or wrong the complaint is about
    // --from.
    for (const QString& name : {QStringLiteral("from"), QStringLiteral("to")}) {
        if (!m_line.values.contains(name)) {
            *why = QCoreApplication::translate("klokkctl", "%1 needs --from DATE and --to DATE")
                       .arg(m_line.command);
            return false;
        }
        const QString text = m_line.values.value(name);
        const QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
        if (!date.isValid()) {
            *why = QCoreApplication::translate("klokkctl", "--%1 %2 is no date; write it as 2026-03-02")
                       .arg(name, text);
            return false;
        }
        *(name == QLatin1String("from") ? from : to) = date;
    }
    if (*from > *to) {
        *why = QCoreApplication::translate("klokkctl", "--from %1 lies after --to %2")
                   .arg(from->toString(Qt::ISODate), to->toString(Qt::ISODate));
        return false;
    }
    return true;
}

int Ctl::run()
{
    // Comes before the checks on the command, so "--help" works without a command, with an unknown
    // one, or next to options the command would refuse.
    if (m_line.flags.contains(QStringLiteral("help"))) {
        m_out << QCoreApplication::translate("klokkctl", kUsage);
        return int(CtlExit::Done);
    }
    // Maps each command word to its method. The methods need the same signature, no parameters and
    // an int exit code, to fit in the table.
    static const QHash<QString, int (Ctl::*)()> commands{
        {QStringLiteral("status"), &Ctl::status},     {QStringLiteral("in"), &Ctl::klokkIn},
        {QStringLiteral("out"), &Ctl::klokkOut},      {QStringLiteral("jobs"), &Ctl::jobs},
        {QStringLiteral("report"), &Ctl::report},     {QStringLiteral("export"), &Ctl::exportRecords},
        {QStringLiteral("import"), &Ctl::importFile},
    };
    if (m_line.command.isEmpty())
        return usage(QCoreApplication::translate("klokkctl", "no command given"));
    const auto command = commands.constFind(m_line.command);
    if (command == commands.constEnd())
        return usage(QCoreApplication::translate("klokkctl", "unknown command %1").arg(m_line.command));
    // recordPath would let --records win and ignore --user without a word, so the pair is refused.
    if (m_line.values.contains(QStringLiteral("user")) && m_line.values.contains(QStringLiteral("records")))
        return usage(QCoreApplication::translate("klokkctl", "give --user or --records, not both"));
    // The iterator yields a pointer to a member function: one star dereferences the iterator, and
    // "->*" calls the method on this object.
    return (this->**command)();
}

int Ctl::status()
{
    QString why;
    if (!allowOnly({}, 0, &why))
        return usage(why);
    if (const int opened = openRecords())
        return opened;
    if (m_viaBus) {
        // The State reply is read by position: 0 tells whether someone is klokked in, 1 is the job
        // text and 2 the ISO time of the klokk-in. value gives an empty variant for a missing
        // position, which reads as klokked out.
        QVariantList state;
        if (!call(QStringLiteral("State"), {}, &state))
            return m_callFailure;
        const QDateTime since = exchange::parseIsoMoment(state.value(2).toString());
        if (state.value(0).toBool())
            m_out << QCoreApplication::translate("klokkctl", "Klokked in on %1 since %2 (%3 hours).")
                         .arg(state.value(1).toString(), exchange::isoText(since),
                              exchange::hoursText(qMax<qint64>(0, since.secsTo(db::currentDateTime()))))
                  << '\n';
        else
            m_out << QCoreApplication::translate("klokkctl", "Klokked out.") << '\n';
        return int(CtlExit::Done);
    }
    QString error;
    const std::optional<exchange::NewestRecord> newest = exchange::newestRecord(*m_records, &error);
    // Tested before the missing record, as a failed read would otherwise be told as "no records
    // yet".
    if (!error.isEmpty())
        return refused(error);
    if (!newest) {
        m_out << QCoreApplication::translate("klokkctl", "Klokked out: there are no records yet.") << '\n';
    } else if (newest->open) {
        m_out << QCoreApplication::translate("klokkctl", "Klokked in on %1 since %2 (%3 hours).")
                     .arg(entry(newest->jobId, newest->jobName), exchange::isoText(newest->in),
                          exchange::hoursText(qMax<qint64>(0, newest->in.secsTo(db::currentDateTime()))))
              << '\n';
    } else {
        m_out << QCoreApplication::translate("klokkctl", "Klokked out since %1 (last on %2).")
                     .arg(exchange::isoText(newest->out), entry(newest->jobId, newest->jobName))
              << '\n';
    }
    return int(CtlExit::Done);
}

int Ctl::klokkIn()
{
    QString why;
    if (!allowOnly({}, 1, &why))
        return usage(why);
    // Split as the program splits a job it adds to its list: at the first ":", else at the first blank.
    const JobParts job = SplitTypedJob(m_line.positional.first());
    const QString& id = job.id;
    const QString& name = job.name;
    // Checked before the records are opened, so a blank job is a command line error and changes
    // nothing.
    if (id.isEmpty())
        return usage(QCoreApplication::translate("klokkctl", "in needs a job"));
    if (const int opened = openRecords())
        return opened;
    if (m_viaBus) {
        QVariantList state;
        // State is asked only after KlokkIn has succeeded. The message then shows the job and the
        // time as the program holds them, not what was typed or the clock of this process.
        if (!call(QStringLiteral("KlokkIn"), {entry(id, name)}) || !call(QStringLiteral("State"), {}, &state))
            return m_callFailure;
        m_out << QCoreApplication::translate("klokkctl", "Klokked in on %1 at %2.")
                     .arg(state.value(1).toString(), state.value(2).toString())
              << '\n';
        return int(CtlExit::Done);
    }
    // Passing the clock through its text form gives a moment with just the precision that text
    // carries, so the time stored and the time printed are the same.
    const QDateTime now = exchange::parseIsoMoment(exchange::isoText(db::currentDateTime()));
    QString error;
    if (!exchange::klokkInRecord(*m_records, id, name, now, &error))
        return refused(
            QCoreApplication::translate("klokkctl", "the klokk-in could not be stored: %1").arg(error));
    m_out << QCoreApplication::translate("klokkctl", "Klokked in on %1 at %2.")
                 .arg(entry(id, name), exchange::isoText(now))
          << '\n';
    return int(CtlExit::Done);
}

int Ctl::klokkOut()
{
    QString why;
    if (!allowOnly({QStringLiteral("at")}, 0, &why))
        return usage(why);
    // Brought to the precision of the text form, as in klokkIn. It is both the default klokk-out
    // time and the limit for --at.
    const QDateTime now = exchange::parseIsoMoment(exchange::isoText(db::currentDateTime()));
    QDateTime at = now;
    if (m_line.values.contains(QStringLiteral("at"))) {
        at = parseTime(m_line.values.value(QStringLiteral("at")));
        if (!at.isValid())
            return usage(QCoreApplication::translate(
                             "klokkctl", "--at %1 is no time; write it as 17:00 or 2026-03-02T17:00:00+01:00")
                             .arg(m_line.values.value(QStringLiteral("at"))));
        // "--at 17:00" given at 16:30 means 17:00 today and is refused here. This happens before
        // openRecords, so it holds for the bus and the direct path alike.
        if (at > now)
            return refused(
                QCoreApplication::translate("klokkctl", "%1 lies in the future").arg(exchange::isoText(at)));
    }
    if (const int opened = openRecords())
        return opened;
    if (m_viaBus) {
        QVariantList state;
        // Asked before the klokk-out, because the job and start of the open record are needed for
        // the message afterwards. It also lets a klokk-out without an open record be refused
        // without calling KlokkOutAt.
        if (!call(QStringLiteral("State"), {}, &state))
            return m_callFailure;
        if (!state.value(0).toBool())
            return refused(QCoreApplication::translate("klokkctl", "Not klokked in."));
        if (!call(QStringLiteral("KlokkOutAt"), {exchange::isoText(at)}))
            return m_callFailure;
        const QDateTime since = exchange::parseIsoMoment(state.value(2).toString());
        m_out << QCoreApplication::translate("klokkctl", "Klokked out of %1 at %2 (%3 hours).")
                     .arg(state.value(1).toString(), exchange::isoText(at),
                          exchange::hoursText(since.secsTo(at)))
              << '\n';
        return int(CtlExit::Done);
    }
    QString error;
    // Fetched for the messages below, which name the job and the klokk-in time; klokkOutRecord
    // hands back only a result and an error text.
    const std::optional<exchange::NewestRecord> newest = exchange::newestRecord(*m_records, &error);
    switch (exchange::klokkOutRecord(*m_records, at, &error)) {
    case exchange::KlokkOutResult::Closed:
        m_out << QCoreApplication::translate("klokkctl", "Klokked out of %1 at %2 (%3 hours).")
                     .arg(entry(newest->jobId, newest->jobName), exchange::isoText(at),
                          exchange::hoursText(newest->in.secsTo(at)))
              << '\n';
        return int(CtlExit::Done);
    case exchange::KlokkOutResult::NotKlokkedIn:
        return refused(QCoreApplication::translate("klokkctl", "not klokked in"));
    case exchange::KlokkOutResult::BeforeKlokkIn:
        return refused(QCoreApplication::translate("klokkctl", "%1 lies before the klokk-in at %2")
                           .arg(exchange::isoText(at), exchange::isoText(newest->in)));
    // Leaves the switch for the refusal below, which passes on the error text.
    case exchange::KlokkOutResult::Failed:
        break;
    }
    return refused(
        QCoreApplication::translate("klokkctl", "the klokk-out could not be stored: %1").arg(error));
}

int Ctl::jobs()
{
    QString why;
    if (!allowOnly({}, 0, &why))
        return usage(why);
    if (const int opened = openRecords())
        return opened;
    QString error;
    QStringList entries;
    if (m_viaBus) {
        QVariantList reply;
        if (!call(QStringLiteral("RecentJobs"), {}, &reply))
            return m_callFailure;
        entries = reply.value(0).toStringList();
    } else {
        // At most twelve jobs are asked for here; over the bus the length of the list is up to the
        // program.
        entries = exchange::recentJobEntries(*m_records, 12, &error);
    }
    // Only the direct path can fill error. A failed call has already told the user and returned.
    if (!error.isEmpty())
        return refused(error);
    for (const QString& job : entries)
        m_out << job << '\n';
    return int(CtlExit::Done);
}

int Ctl::report()
{
    QString why;
    QDate from;
    QDate to;
    if (!allowOnly(
            {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("by"), QStringLiteral("format")}, 0,
            &why) ||
        !period(&from, &to, &why))
        return usage(why);
    // The defaults make a plain "report --from ... --to ..." a text table per job. Both options
    // are checked before the records are opened, so a misspelt value is reported as a command line
    // error first.
    const QString by = m_line.values.value(QStringLiteral("by"), QStringLiteral("job"));
    if (by != QLatin1String("job") && by != QLatin1String("day"))
        return usage(QCoreApplication::translate("klokkctl", "--by is job or day, not %1").arg(by));
    const QString format = m_line.values.value(QStringLiteral("format"), QStringLiteral("text"));
    if (format != QLatin1String("text") && format != QLatin1String("csv") && format != QLatin1String("json"))
        return usage(
            QCoreApplication::translate("klokkctl", "--format of a report is text, csv or json, not %1")
                .arg(format));
    if (const int opened = openRecords())
        return opened;
    const exchange::ReportBy grouping =
        by == QLatin1String("day") ? exchange::ReportBy::Day : exchange::ReportBy::Job;
    // Both paths fill the same rows, so the formatting below does not depend on where the hours
    // came from.
    QList<exchange::HoursRow> rows;
    QString error;
    if (m_viaBus) {
        QVariantList reply;
        if (!call(grouping == exchange::ReportBy::Day ? QStringLiteral("HoursPerJobAndDay")
                                                      : QStringLiteral("HoursPerJob"),
                  {from.toString(Qt::ISODate), to.toString(Qt::ISODate)}, &reply))
            return m_callFailure;
        // The program answers with a JSON array in a string. An object without a "day" gives an
        // invalid QDate in its row. JSON numbers are read as doubles, which hold whole seconds
        // exactly far beyond any real period.
        for (const QJsonValue& value : QJsonDocument::fromJson(reply.value(0).toString().toUtf8()).array()) {
            const QJsonObject row = value.toObject();
            rows.append({QDate::fromString(row.value(QLatin1String("day")).toString(), Qt::ISODate),
                         row.value(QLatin1String("jobId")).toString(),
                         row.value(QLatin1String("jobName")).toString(),
                         qint64(row.value(QLatin1String("seconds")).toDouble())});
        }
    } else if (!exchange::hoursReport(*m_records, from, to, grouping, &rows, &error)) {
        return refused(error);
    }
    const QByteArray text = format == QLatin1String("csv")    ? exchange::reportCsv(rows, grouping)
                            : format == QLatin1String("json") ? exchange::reportJson(rows, grouping)
                                                              : exchange::reportText(rows, grouping);
    m_out << QString::fromUtf8(text);
    return int(CtlExit::Done);
}

int Ctl::exportRecords()
{
    QString why;
    QDate from;
    QDate to;
    if (!allowOnly({QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("format"),
                    QStringLiteral("output")},
                   0, &why) ||
        !period(&from, &to, &why))
        return usage(why);
    const std::optional<exchange::Format> format =
        exchange::formatNamed(m_line.values.value(QStringLiteral("format")));
    if (!format)
        return usage(QCoreApplication::translate("klokkctl", "export needs --format csv, json or ics"));
    if (const int opened = openRecords())
        return opened;
    // Opened only after the records are reachable, because Truncate empties an existing file: a
    // wrong database name must not cost the user an earlier export.
    QFile file;
    // "-" stands for standard output, whether given or left as the default.
    const QString output = m_line.values.value(QStringLiteral("output"), QStringLiteral("-"));
    const bool toFile = output != QLatin1String("-");
    if (toFile) {
        file.setFileName(output);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return refused(QCoreApplication::translate("klokkctl", "cannot write %1: %2")
                               .arg(QDir::toNativeSeparators(output), file.errorString()));
    } else {
        // The QFile writes to stdout past the m_out stream, so text still buffered there has to go
        // first to keep its place.
        m_out.flush();
        if (!file.open(stdout, QIODevice::WriteOnly))
            return refused(QCoreApplication::translate("klokkctl", "cannot write to standard output"));
    }
    if (m_viaBus) {
        QVariantList reply;
        if (!call(QStringLiteral("Export"),
                  {from.toString(Qt::ISODate), to.toString(Qt::ISODate),
                   m_line.values.value(QStringLiteral("format"))},
                  &reply))
            return m_callFailure;
        const QByteArray text = reply.value(0).toString().toUtf8();
        // write may only fill a buffer, so a full disk can show up as late as flush; both are
        // checked before success is reported.
        if (file.write(text) != text.size() || !file.flush())
            return refused(QCoreApplication::translate("klokkctl", "cannot write %1: %2")
                               .arg(toFile ? QDir::toNativeSeparators(output)
                                           : QCoreApplication::translate("klokkctl", "the output"),
                                    file.errorString()));
        return int(CtlExit::Done);
    }
    exchange::RecordWriter writer(file, *format);
    QString error;
    // Each record goes to the writer as it is read, so the export is not collected in memory here
    // first.
    const bool read = exchange::forEachRecord(
        *m_records, from, to, [&](const exchange::Record& record) { writer.write(record); }, &error);
    // finish has to come before flush so that whatever it writes is flushed too. It runs even
    // after a failed read, and the read error is then reported first, being the cause.
    const bool written = writer.finish() && file.flush();
    if (!read)
        return refused(
            QCoreApplication::translate("klokkctl", "the records could not be read: %1").arg(error));
    if (!written)
        return refused(QCoreApplication::translate("klokkctl", "cannot write %1: %2")
                           .arg(toFile ? QDir::toNativeSeparators(output)
                                       : QCoreApplication::translate("klokkctl", "the output"),
                                file.errorString()));
    // Written to err and only for a real file, so the data on standard output stays free of
    // messages.
    if (toFile)
        m_err << QCoreApplication::translate("klokkctl", "Wrote %1 records to %2.")
                     .arg(writer.count())
                     .arg(QDir::toNativeSeparators(output))
              << '\n';
    return int(CtlExit::Done);
}

int Ctl::importFile()
{
    QString why;
    if (!allowOnly({QStringLiteral("format"), QStringLiteral("dry-run"), QStringLiteral("skip-bad")}, 1,
                   &why))
        return usage(why);
    const std::optional<exchange::ImportFormat> format =
        exchange::importFormatNamed(m_line.values.value(QStringLiteral("format")));
    if (!format)
        return usage(
            QCoreApplication::translate("klokkctl", "import needs --format timewarrior, csv or ics"));
    const QString name = m_line.positional.first();
    QFile file;
    // The comma expression sets the file name before open runs, inside the one condition. Both
    // branches are true when opening failed.
    if (name == QLatin1String("-") ? !file.open(stdin, QIODevice::ReadOnly)
                                   : (file.setFileName(name), !file.open(QIODevice::ReadOnly)))
        return refused(QCoreApplication::translate("klokkctl", "cannot read %1: %2")
                           .arg(QDir::toNativeSeparators(name), file.errorString()));
    // Read whole, as both the parser and the bus call take the complete text. An unreadable file
    // is refused above, before the records are opened.
    const QByteArray text = file.readAll();
    if (const int opened = openRecords())
        return opened;
    exchange::ImportOptions options;
    options.dryRun = m_line.flags.contains(QStringLiteral("dry-run"));
    options.skipBad = m_line.flags.contains(QStringLiteral("skip-bad"));
    if (m_viaBus) {
        QVariantList reply;
        // The program receives the content, not the path, so standard input works the same way.
        // The bytes are decoded as UTF-8 because a D-Bus string is Unicode. The format name has
        // passed importFormatNamed by now and goes along as typed.
        if (!call(QStringLiteral("Import"),
                  {QString::fromUtf8(text), m_line.values.value(QStringLiteral("format")), options.dryRun,
                   options.skipBad},
                  &reply))
            return m_callFailure;
        m_out << reply.value(0).toString() << '\n';
        return int(CtlExit::Done);
    }
    // Parsing does not report problems here: what parseImport found is handed on with the options,
    // and the result tells whether the import was refused.
    const exchange::ImportResult result =
        exchange::importEntries(*m_records, exchange::parseImport(text, *format), options);
    const QString told = exchange::describeImport(result, options, name);
    if (result.refused) {
        m_err << told << '\n';
        // The advice to mend entries or use --skip-bad fits only a refusal over the entries. With
        // an error text the cause lies elsewhere, and the description stands alone.
        if (result.error.isEmpty())
            m_err << QCoreApplication::translate(
                         "klokkctl",
                         "Nothing was added. Mend the entries named, or give --skip-bad to add the others.")
                  << '\n';
        return int(CtlExit::Refused);
    }
    m_out << told << '\n';
    return int(CtlExit::Done);
}

} // namespace

// Gives the same text as --help, for callers that have no command line to run. It is translated at
// each call, so a translator has to be installed beforehand to take effect.
QString KlokkctlUsage()
{
    return QCoreApplication::translate("klokkctl", kUsage);
}

int RunKlokkctl(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    CommandLine line;
    QString why;
    // No Ctl exists yet, so the message is written here in the same form as Ctl::usage. This also
    // means that an unknown option is reported even when --help is present.
    if (!parse(arguments, &line, &why)) {
        err << "klokkctl: " << why << '\n'
            << QCoreApplication::translate("klokkctl", "Try klokkctl --help.") << '\n';
        return int(CtlExit::Usage);
    }
    // line is declared before ctl and so outlives it, as the reference in Ctl requires.
    Ctl ctl(line, out, err);
    const int code = ctl.run();
    // The streams belong to the caller and may still hold buffered text. Flushing here gets the
    // output out before the exit code is acted on.
    out.flush();
    err.flush();
    return code;
}

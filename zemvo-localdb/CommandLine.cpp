/*
 * Turns the program's arguments into a Request, or into the one-line reason why they are not one.
 * SplitArguments first sorts them into options and operands without looking at the command;
 * ParseCommandLine then checks these against kCommands, the table that also gives UsageText its
 * synopsis. The order of the checks decides which error is reported: a bad option comes before a
 * request for help, and that before a missing or unknown command. Each result also carries whether
 * --json was seen, so that an error can be printed in that form.
 */
#include "CommandLine.h"

#include <ZemvoInternal/WideText.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h> // CommandLineToArgvW
#endif

namespace zemvo::localdb {

namespace {

// The argumentCount must agree with the operands that the arguments text names: the count is
// enforced, the text is only shown. Options in brackets are not counted.
struct CommandSyntax
{
    const char* word;
    Request::Action action;
    const char* arguments; ///< as the usage shows them
    int argumentCount;
};

// Operands are read by position, so each row has to keep the order KEY, COMPONENT_ID, VERSION; a
// third operand is parsed as a version whatever the command.
const std::array<CommandSyntax, 6> kCommands = { {
    { "component", Request::Action::Component, "KEY COMPONENT_ID", 2 },
    { "syncable", Request::Action::Syncable, "KEY COMPONENT_ID VERSION [--must-exist]", 3 },
    { "timestamp", Request::Action::TimeStamp, "KEY", 1 },
    { "sync", Request::Action::Sync, "", 0 },
    { "update", Request::Action::Update, "KEY COMPONENT_ID VERSION", 3 },
    { "check", Request::Action::Check, "KEY", 1 },
} };

// The match is exact and case-sensitive. The result points into the constant table, so it stays
// valid and is not to be freed; null means an unknown word.
const CommandSyntax* FindCommand(const QString& word)
{
    for (const CommandSyntax& command : kCommands) {
        if (word == QLatin1String(command.word)) {
            return &command;
        }
    }
    return nullptr;
}

// "-5" is a number, as for Python's argparse: a version may be negative without "--".
bool IsNegativeNumber(const QString& argument)
{
    static const QRegularExpression number(QStringLiteral("^-[0-9]+$"));
    return number.match(argument).hasMatch();
}

bool IsOption(const QString& argument)
{
    // A lone "-" is an operand. "--" passes as an option here and is dealt with by SplitArguments.
    return argument.size() > 1 && argument.startsWith(QLatin1Char('-'))
        && !IsNegativeNumber(argument);
}

// The options and the operands, before their meaning is looked at. Our own reading, not
// QCommandLineParser's: that one takes "-5" for the unknown option "5", so that a negative VERSION
// would need "--" before it.
struct Words
{
    bool help = false;
    bool version = false;
    bool json = false;
    bool mustExist = false;
    QStringList appDataFolders;
    QStringList operands;
    QString error; ///< the first thing that is wrong, if any
};

// Makes one pass from left to right, after the program name. It goes on after an error, so that a
// --json further along is still seen and the error can be reported as JSON.
Words SplitArguments(const QStringList& arguments)
{
    Words words;
    auto fail = [&words](const QString& error) {
        // Later errors are dropped, so the user is told of the leftmost one.
        if (words.error.isEmpty()) {
            words.error = error;
        }
    };
    bool optionsEnded = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Once the options have ended everything is an operand, even a second "--".
        if (optionsEnded || !IsOption(argument)) {
            words.operands << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Only the first "=" separates: "--appdata=/a=b" names the folder "/a=b".
        const int equals = argument.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? argument : argument.left(equals);
        if (name == QLatin1String("--appdata")) {
            if (equals >= 0) {
                words.appDataFolders << argument.mid(equals + 1);
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken whatever it looks like, so "--appdata --json" names a
                // folder "--json" and does not turn JSON on. Moving i on keeps it from being read
                // a second time.
                words.appDataFolders << arguments.at(++i);
            } else {
                fail(QStringLiteral("option '--appdata' needs a folder"));
            }
            continue;
        }
        // This comes before the names are looked at, so "--json=1" and an unknown "--foo=1" get
        // the same message.
        if (equals >= 0) {
            fail(QStringLiteral("option '%1' takes no value").arg(name));
        } else if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            words.help = true;
        } else if (name == QLatin1String("--version")) {
            words.version = true;
        } else if (name == QLatin1String("--json")) {
            words.json = true;
        } else if (name == QLatin1String("--must-exist")) {
            words.mustExist = true;
        } else {
            fail(QStringLiteral("unknown option '%1'").arg(name));
        }
    }
    return words;
}

ParsedCommandLine UsageError(const QString& reason, bool json)
{
    // The empty request is what marks the result as a failure.
    return ParsedCommandLine { std::nullopt, reason, json };
}

// Whole decimal numbers only: "0x10", "1.5", "+5" and " 5" are not versions.
std::optional<int> ParseVersion(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+$"));
    // The pattern is stricter than toInt, which would skip the space in " 5" and accept the sign
    // in "+5".
    if (!decimal.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool isInteger = false;
    const int version = text.toInt(&isInteger, 10);
    // The form alone is not enough: 2147483648 passes the pattern but overflows an int and is
    // refused here, while -2147483648 is still accepted.
    return isInteger ? std::optional<int>(version) : std::nullopt;
}

} // namespace

QString UsageHint()
{
    return QStringLiteral("Try 'zemvo-localdb --help' for more information.");
}

QString UsageText()
{
    QString usage = QStringLiteral("Usage:\n");
    for (const CommandSyntax& command : kCommands) {
        // A command without arguments, such as sync, would leave a space before the line's end;
        // the replace takes it away.
        usage += QStringLiteral("  zemvo-localdb [--appdata DIR] [--json] %1 %2\n")
                     .arg(QLatin1String(command.word), QLatin1String(command.arguments))
                     .replace(QStringLiteral(" \n"), QStringLiteral("\n"));
    }
    usage += QStringLiteral(
        "  zemvo-localdb --help | -h | --version\n"
        "\n"
        "Answers what the local library of KEY holds and what the host would do with it,\n"
        "through the service the host loads. 'check KEY' examines the library and its\n"
        "setting, says what is wrong and what to do, and leaves every file as it was.\n"
        "\n"
        "Options, before or after the command word:\n"
        "  --appdata DIR  the application-data folder for this run (sets QORV_LOCAL_APPDATA);\n"
        "                 also --appdata=DIR\n"
        "  --json         print one JSON object on standard output, also for errors;\n"
        "                 --help --json gives the usage as {\"usage\": \"...\"}\n"
        "  --must-exist   syncable: whether the library holds the component at all\n"
        "  --             ends the options, for ids that begin with '-'; a negative\n"
        "                 VERSION such as -5 is a number without it\n"
        "VERSION is a whole decimal number in the 32-bit range (0x10, +5, 1.5 are usage errors).\n"
        "\n"
        "Exit status:\n"
        "  0  found, syncable, read, handed over; check: nothing wrong (notes aside)\n"
        "  1  not found, not syncable, failed; check: a problem found, also where the\n"
        "     verdict is 'usable, with N problem(s)' (lookups work, something needs fixing);\n"
        "     Qt's SQLite driver missing (component, syncable, check)\n"
        "  2  a usage error\n"
        "\n"
        "Messages:\n"
        "  Answers go to standard output: the component's fields, 'yes: ...' or 'no: ...' with\n"
        "  the rule that decided, the time stamp, 'handed over ...', or check's findings.\n"
        "  Messages on standard error begin with 'zemvo-localdb: ':\n"
        "    zemvo-localdb: <usage error>, then the line \"Try 'zemvo-localdb --help' ...\"\n"
        "    zemvo-localdb: component 'C' not found in library 'K': <why, in the service's\n"
        "                   words>, and zemvo-localdb: to fix: <what to do> where known\n"
        "    zemvo-localdb: note: no local copy, because <why>  (syncable; to fix: as above)\n"
        "    zemvo-localdb: <the service's message>  (timestamp, sync, update)\n"
        "    zemvo-localdb: Qt's SQLite driver QSQLITE is not available ..., with the plugin\n"
        "                   folders searched and what to install\n"
        "  check ends with 'problem:'/'fix:' pairs and 'note:' lines, if any, and one line\n"
        "  'verdict: ...' that agrees with the exit status.\n"
        "  With --json: one object on standard output; {\"error\": \"...\"} on a usage error or\n"
        "  failure, \"reason\" and \"note\" beside the answer's own fields.\n");
    return usage;
}

ParsedCommandLine ParseCommandLine(const QStringList& arguments)
{
    const Words words = SplitArguments(arguments);
    // Bad options are reported even beside --help, so "--help --foo" is a usage error.
    if (!words.error.isEmpty()) {
        return UsageError(words.error, words.json);
    }
    Request request;
    request.json = words.json;
    // Help wins when both are given. Operands and --appdata are not checked on this path, so
    // "--help foo" still succeeds.
    if (words.help || words.version) {
        request.action = words.help ? Request::Action::Help : Request::Action::Version;
        return ParsedCommandLine { request, QString(), words.json };
    }
    // A repeated folder is refused, so neither the first nor the last silently wins.
    if (words.appDataFolders.size() > 1) {
        return UsageError(QStringLiteral("option '--appdata' given more than once"), words.json);
    }
    if (!words.appDataFolders.isEmpty()) {
        // Reached by "--appdata=" with nothing after it, or by an empty argument following
        // "--appdata".
        if (words.appDataFolders.first().isEmpty()) {
            return UsageError(QStringLiteral("option '--appdata' needs a folder"), words.json);
        }
        request.appDataFolder = words.appDataFolders.first();
    }

    QStringList operands = words.operands;
    if (operands.isEmpty()) {
        return UsageError(QStringLiteral("no command given"), words.json);
    }
    // The first operand is the command word, wherever the options stand; what remains are the
    // command's own arguments.
    const QString word = operands.takeFirst();
    const CommandSyntax* command = FindCommand(word);
    if (!command) {
        return UsageError(QStringLiteral("unknown command '%1'").arg(word), words.json);
    }
    // For example, "check" alone gives "'check' takes KEY, got 0 argument(s)", and "sync x" gives
    // "'sync' takes no arguments, got 1 argument(s)".
    if (operands.size() != command->argumentCount) {
        return UsageError(QStringLiteral("'%1' takes %2, got %3 argument(s)")
                              .arg(word,
                                   command->argumentCount == 0 ? QStringLiteral("no arguments")
                                                               : QLatin1String(command->arguments),
                                   QString::number(operands.size())),
                          words.json);
    }
    request.action = command->action;
    request.mustExistLocally = words.mustExist;
    if (request.mustExistLocally && request.action != Request::Action::Syncable) {
        return UsageError(QStringLiteral("option '--must-exist' belongs to 'syncable' only"),
                          words.json);
    }
    // The count already matches the command, so the size alone tells which fields to fill. For
    // timestamp that is libraryKey; componentId stays empty and version stays 0.
    if (!operands.isEmpty()) {
        request.libraryKey = operands.at(0);
    }
    if (operands.size() > 1) {
        request.componentId = operands.at(1);
    }
    if (operands.size() > 2) {
        const std::optional<int> version = ParseVersion(operands.at(2));
        if (!version) {
            return UsageError(
                QStringLiteral("VERSION '%1' is not a whole decimal number in the 32-bit range")
                    .arg(operands.at(2)),
                words.json);
        }
        request.version = *version;
    }
    return ParsedCommandLine { request, QString(), words.json };
}

QStringList ProgramArguments(int argc, char** argv)
{
    QStringList arguments;
#ifdef _WIN32
    // The wide command line, as Qt reads it, but each argument taken unit by unit.
    (void)argc;
    (void)argv;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // The array is null when the split fails; the loop then does nothing and the list comes back
    // empty.
    for (int i = 0; wide && i < count; ++i) {
        arguments << qorv::WideText::FromWide(std::wstring(wide[i]));
    }
    // The array and its strings are one block that the caller has to free; LocalFree accepts null.
    LocalFree(wide);
#else
    // Decoded in the locale's encoding, as Qt does. Where its decoder drops a leading UTF-8
    // byte-order mark, it drops the one put in front of each argument and keeps the rest.
    static const QByteArray mark("\xEF\xBB\xBF");
    // Tries the decoder on the mark alone. One that keeps the mark must not be given an extra, or
    // each argument would begin with U+FEFF.
    const bool dropsMark = QString::fromLocal8Bit(mark).isEmpty();
    for (int i = 0; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        arguments << QString::fromLocal8Bit(dropsMark ? mark + argument : argument);
    }
#endif
    return arguments;
}

} // namespace zemvo::localdb

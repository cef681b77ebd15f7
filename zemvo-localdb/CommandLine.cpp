#include "CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <array>

namespace zemvolocaldb {

namespace {

struct CommandSyntax
{
    const char* word;
    Request::Action action;
    const char* arguments; ///< as the usage shows them
    int argumentCount;
};

const std::array<CommandSyntax, 6> kCommands = { {
    { "component", Request::Action::Component, "KEY COMPONENT_ID", 2 },
    { "syncable", Request::Action::Syncable, "KEY COMPONENT_ID VERSION [--must-exist]", 3 },
    { "timestamp", Request::Action::TimeStamp, "KEY", 1 },
    { "sync", Request::Action::Sync, "", 0 },
    { "update", Request::Action::Update, "KEY COMPONENT_ID VERSION", 3 },
    { "check", Request::Action::Check, "KEY", 1 },
} };

const CommandSyntax* FindCommand(const QString& word)
{
    for (const CommandSyntax& command : kCommands) {
        if (word == QLatin1String(command.word)) {
            return &command;
        }
    }
    return nullptr;
}

ParsedCommandLine UsageError(const QString& reason)
{
    return ParsedCommandLine { std::nullopt, reason };
}

} // namespace

QString UsageText()
{
    QString usage = QStringLiteral("Usage:\n");
    for (const CommandSyntax& command : kCommands) {
        usage += QStringLiteral("  zemvo-localdb [--appdata DIR] [--json] %1 %2\n")
                     .arg(QLatin1String(command.word), QLatin1String(command.arguments))
                     .replace(QStringLiteral(" \n"), QStringLiteral("\n"));
    }
    usage += QStringLiteral(
        "  zemvo-localdb --help | --version\n"
        "\n"
        "Options:\n"
        "  --appdata DIR  the application-data folder for this run (sets QORV_LOCAL_APPDATA)\n"
        "  --json         print one JSON object on standard output\n"
        "  --must-exist   syncable: whether the library holds the component at all\n"
        "  --             ends the options, for ids or versions that begin with '-'\n"
        "\n"
        "Exit status: 0 found, syncable, read or handed over; 1 not found, not syncable or\n"
        "failed; 2 a usage error.\n");
    return usage;
}

ParsedCommandLine ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption appData(QStringLiteral("appdata"),
                                     QStringLiteral("application-data folder"),
                                     QStringLiteral("DIR"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("JSON output"));
    const QCommandLineOption mustExist(QStringLiteral("must-exist"), QStringLiteral("must exist"));
    const QCommandLineOption help(QStringList { QStringLiteral("h"), QStringLiteral("help") },
                                  QStringLiteral("help"));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("version"));
    parser.addOptions({ appData, json, mustExist, help, version });

    if (!parser.parse(arguments)) {
        return UsageError(parser.errorText());
    }
    Request request;
    if (parser.isSet(help) || parser.isSet(version)) {
        request.action = parser.isSet(help) ? Request::Action::Help : Request::Action::Version;
        return ParsedCommandLine { request, QString() };
    }
    if (parser.values(appData).size() > 1) {
        return UsageError(QStringLiteral("--appdata given more than once"));
    }
    if (parser.isSet(appData)) {
        if (parser.value(appData).isEmpty()) {
            return UsageError(QStringLiteral("--appdata needs a folder"));
        }
        request.appDataFolder = parser.value(appData);
    }
    request.json = parser.isSet(json);

    QStringList words = parser.positionalArguments();
    if (words.isEmpty()) {
        return UsageError(QStringLiteral("no command given"));
    }
    const QString word = words.takeFirst();
    const CommandSyntax* command = FindCommand(word);
    if (!command) {
        return UsageError(QStringLiteral("unknown command '%1'").arg(word));
    }
    if (words.size() != command->argumentCount) {
        return UsageError(QStringLiteral("%1 takes %2, got %3 argument(s)")
                              .arg(word,
                                   command->argumentCount == 0 ? QStringLiteral("no arguments")
                                                               : QLatin1String(command->arguments),
                                   QString::number(words.size())));
    }
    request.action = command->action;
    request.mustExistLocally = parser.isSet(mustExist);
    if (request.mustExistLocally && request.action != Request::Action::Syncable) {
        return UsageError(QStringLiteral("--must-exist belongs to syncable only"));
    }
    if (!words.isEmpty()) {
        request.libraryKey = words.at(0);
    }
    if (words.size() > 1) {
        request.componentId = words.at(1);
    }
    if (words.size() > 2) {
        bool isInteger = false;
        request.version = words.at(2).toInt(&isInteger, 10);
        if (!isInteger) {
            return UsageError(
                QStringLiteral("VERSION '%1' is not a 32-bit signed integer").arg(words.at(2)));
        }
    }
    return ParsedCommandLine { request, QString() };
}

} // namespace zemvolocaldb

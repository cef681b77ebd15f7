// zemvo-localdb: answers, from a shell, what the local library of a key holds and what the
// host would do with it. A small host of the service: it installs a command manager with the
// two sync commands and calls the service only through its public header.

#include "CommandLine.h"
#include "LibraryCheck.h"
#include "Outcome.h"
#include "RecordingCommand.h"

#include <NorqDevService/CommandManager.h>
#include <Qorv.Tools/PathUtils.h>
#include <ZemvoLocalDbService/ProcessEnvironment.h>
#include <ZemvoLocalDbService/SyncCommandIds.h>
#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QStringList>

#include <cstdio>
#include <memory>

#ifdef _WIN32
#include <fcntl.h> // _O_BINARY
#include <io.h> // _setmode
#endif

using namespace zemvolocaldb;

namespace {

// Timestamps beyond this lose digits as JSON numbers of Qt's writer.
constexpr std::int64_t kLargestExactJsonInteger = (std::int64_t(1) << 53);

const qorv::ZemvoLocalDbService* Service()
{
    return qorv::ZemvoLocalDbService::Get();
}

Outcome LookUpComponent(const Request& request)
{
    const auto component = Service()->GetComponentOfMaxVersion(request.libraryKey.toStdWString(),
                                                               request.componentId.toStdWString());
    Outcome outcome;
    if (!component) {
        outcome.exitCode = 1;
        outcome.json.insert(QStringLiteral("found"), false);
        outcome.error = QStringLiteral("component '%1' not found in library '%2'")
                            .arg(request.componentId, request.libraryKey);
        return outcome;
    }
    const Fields fields = {
        { QStringLiteral("id"), QString::fromStdWString(component->Id) },
        { QStringLiteral("version"), QString::number(component->Version) },
        { QStringLiteral("name"), QString::fromStdWString(component->Name) },
        { QStringLiteral("publicCompId"), QString::fromStdWString(component->PublicCompId) },
        { QStringLiteral("categoryCode"), QString::fromStdWString(component->CategoryCode) },
    };
    for (const auto& field : fields) {
        outcome.json.insert(field.first, field.second);
    }
    outcome.json.insert(QStringLiteral("version"), component->Version);
    outcome.text = AlignedFields(fields);
    return outcome;
}

Outcome JudgeSyncability(const Request& request)
{
    const bool syncable = Service()->IsComponentSyncable(request.libraryKey.toStdWString(),
                                                         request.componentId.toStdWString(),
                                                         request.version, request.mustExistLocally);
    Outcome outcome;
    outcome.exitCode = syncable ? 0 : 1;
    outcome.json.insert(QStringLiteral("syncable"), syncable);
    outcome.text = YesNo(syncable) + QLatin1Char('\n');
    return outcome;
}

void InsertTimeStamp(QJsonObject& json, std::int64_t timeStamp)
{
    json.insert(QStringLiteral("timestamp"), static_cast<qint64>(timeStamp));
    if (timeStamp > kLargestExactJsonInteger || timeStamp < -kLargestExactJsonInteger) {
        json.insert(QStringLiteral("timestampText"), QString::number(timeStamp));
    }
}

Outcome ReadTimeStamp(const Request& request)
{
    std::wstring message;
    const std::int64_t timeStamp
        = Service()->GetLastSyncTimeStamp(request.libraryKey.toStdWString(), message);
    Outcome outcome;
    if (!message.empty()) {
        outcome.exitCode = 1;
        outcome.error = QString::fromStdWString(message);
        outcome.json.insert(QStringLiteral("error"), outcome.error);
        return outcome;
    }
    InsertTimeStamp(outcome.json, timeStamp);
    outcome.text = QString::number(timeStamp) + QLatin1Char('\n');
    return outcome;
}

QString ParametersText(const norq::CommandParameters& parameters)
{
    if (parameters.empty()) {
        return QStringLiteral("no parameters");
    }
    QStringList entries;
    for (const auto& parameter : parameters) {
        entries << QString::fromStdWString(parameter.first) + QLatin1Char('=')
                + (parameter.second.IsEmpty() ? QStringLiteral("(empty)")
                                              : QString::number(parameter.second.ToInt()));
    }
    entries.sort();
    return QStringLiteral("parameters ") + entries.join(QStringLiteral(", "));
}

QJsonObject ParametersJson(const norq::CommandParameters& parameters)
{
    QJsonObject json;
    for (const auto& parameter : parameters) {
        json.insert(QString::fromStdWString(parameter.first),
                    parameter.second.IsEmpty() ? QJsonValue()
                                               : QJsonValue(parameter.second.ToInt()));
    }
    return json;
}

// The outcome of a hand-over, with what the command received when it ran.
Outcome HandOverOutcome(bool handedOver, const std::wstring& message, const std::wstring& commandId,
                        const RecordingCommand& command)
{
    Outcome outcome;
    outcome.json.insert(QStringLiteral("handedOver"), handedOver);
    if (!handedOver) {
        outcome.exitCode = 1;
        outcome.error = QString::fromStdWString(message);
        outcome.json.insert(QStringLiteral("error"), outcome.error);
        return outcome;
    }
    const QString id = QString::fromStdWString(commandId);
    const norq::CommandParameters received = command.Received().value_or(norq::CommandParameters());
    outcome.json.insert(QStringLiteral("command"), id);
    outcome.json.insert(QStringLiteral("parameters"), ParametersJson(received));
    outcome.text = QStringLiteral("handed over %1 with %2\n").arg(id, ParametersText(received));
    return outcome;
}

QJsonObject FindingsJson(const LibraryFindings& findings)
{
    QJsonObject columns;
    for (const auto& column : findings.columns) {
        columns.insert(column.name, column.exists);
    }
    QJsonObject json {
        { QStringLiteral("databasePath"), findings.databasePath },
        { QStringLiteral("databaseExists"), findings.databaseExists },
        { QStringLiteral("timeStampPath"), findings.timeStampPath },
        { QStringLiteral("timeStampExists"), findings.timeStampExists },
        { QStringLiteral("databaseOpens"), findings.databaseOpens },
        { QStringLiteral("tableExists"), findings.tableExists },
        { QStringLiteral("columns"), columns },
        { QStringLiteral("rows"), static_cast<qint64>(findings.rowCount) },
        { QStringLiteral("distinctIds"), static_cast<qint64>(findings.distinctIdCount) },
        { QStringLiteral("queryPlan"), QJsonArray::fromStringList(findings.queryPlan) },
        { QStringLiteral("indexed"), findings.indexed },
        { QStringLiteral("usable"), findings.Usable() },
    };
    if (!findings.databaseError.isEmpty()) {
        json.insert(QStringLiteral("databaseError"), findings.databaseError);
    }
    if (!findings.suggestedIndex.isEmpty()) {
        json.insert(QStringLiteral("suggestedIndex"), findings.suggestedIndex);
    }
    if (findings.timeStampError.isEmpty()) {
        InsertTimeStamp(json, findings.timeStamp);
    } else {
        json.insert(QStringLiteral("timestampError"), findings.timeStampError);
    }
    return json;
}

QString FindingsText(const LibraryFindings& findings)
{
    Fields fields = {
        { QStringLiteral("database path"), findings.databasePath },
        { QStringLiteral("database exists"), YesNo(findings.databaseExists) },
        { QStringLiteral("time stamp path"), findings.timeStampPath },
        { QStringLiteral("time stamp exists"), YesNo(findings.timeStampExists) },
        { QStringLiteral("database opens"), YesNo(findings.databaseOpens) },
    };
    if (!findings.databaseError.isEmpty()) {
        fields.append({ QStringLiteral("database error"), findings.databaseError });
    }
    fields.append({ QStringLiteral("table ComponentId"), YesNo(findings.tableExists) });
    for (const auto& column : findings.columns) {
        fields.append({ QStringLiteral("column ") + column.name, YesNo(column.exists) });
    }
    if (findings.tableExists) {
        fields.append({ QStringLiteral("rows"), QString::number(findings.rowCount) });
        fields.append(
            { QStringLiteral("distinct ids"), QString::number(findings.distinctIdCount) });
        for (const QString& step : findings.queryPlan) {
            fields.append({ QStringLiteral("query plan"), step });
        }
        fields.append({ QStringLiteral("indexed"), YesNo(findings.indexed) });
    }
    if (!findings.suggestedIndex.isEmpty()) {
        fields.append({ QStringLiteral("suggested index"), findings.suggestedIndex });
    }
    fields.append({ QStringLiteral("time stamp"),
                    findings.timeStampError.isEmpty() ? QString::number(findings.timeStamp)
                                                      : findings.timeStampError });
    fields.append({ QStringLiteral("usable"), YesNo(findings.Usable()) });
    return AlignedFields(fields);
}

Outcome ExplainLibrary(const Request& request)
{
    const LibraryFindings findings
        = CheckLibrary(QString::fromStdWString(qorv::PathUtils::GetAppDataLocalAppFolderPath()),
                       request.libraryKey.toStdWString());
    Outcome outcome;
    outcome.exitCode = findings.Usable() && findings.indexed ? 0 : 1;
    outcome.json = FindingsJson(findings);
    outcome.text = FindingsText(findings);
    return outcome;
}

int Run(const Request& request)
{
    norq::CommandManager commands;
    const auto syncCommand = std::make_shared<RecordingCommand>();
    const auto updateCommand = std::make_shared<RecordingCommand>();
    commands.RegisterCommand(qorv::SyncCommandIds::SyncComponents(), syncCommand);
    commands.RegisterCommand(qorv::SyncCommandIds::UpdateComponents(), updateCommand);
    norq::ICommandManager::Set(&commands);

    Outcome outcome;
    std::wstring message;
    switch (request.action) {
    case Request::Action::Component:
        outcome = LookUpComponent(request);
        break;
    case Request::Action::Syncable:
        outcome = JudgeSyncability(request);
        break;
    case Request::Action::TimeStamp:
        outcome = ReadTimeStamp(request);
        break;
    case Request::Action::Sync:
        outcome = HandOverOutcome(Service()->SyncComponents(message), message,
                                  qorv::SyncCommandIds::SyncComponents(), *syncCommand);
        break;
    case Request::Action::Update:
        outcome = HandOverOutcome(
            Service()->SyncComponent(request.libraryKey.toStdWString(),
                                     request.componentId.toStdWString(), request.version, message),
            message, qorv::SyncCommandIds::UpdateComponents(), *updateCommand);
        break;
    case Request::Action::Check:
        outcome = ExplainLibrary(request);
        break;
    case Request::Action::Help:
    case Request::Action::Version:
        break;
    }
    norq::ICommandManager::Set(nullptr);
    Print(outcome, request.json);
    return outcome.exitCode;
}

} // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    // LF line ends on Windows too: the same bytes on every platform for a script reading
    // --json, and the console shows them alike.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zemvo-localdb"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZEMVO_VERSION));

    const ParsedCommandLine parsed = ParseCommandLine(QCoreApplication::arguments());
    if (!parsed.request) {
        std::fprintf(stderr, "zemvo-localdb: %s\n\n%s", parsed.usageError.toUtf8().constData(),
                     UsageText().toUtf8().constData());
        return 2;
    }
    const Request& request = *parsed.request;
    if (request.action == Request::Action::Help) {
        std::fputs(UsageText().toUtf8().constData(), stdout);
        return 0;
    }
    if (request.action == Request::Action::Version) {
        std::printf("zemvo-localdb %s\n", ZEMVO_VERSION);
        return 0;
    }
    // The service reads its folder once, on the first Get: set it before.
    if (request.appDataFolder) {
        qorv::ProcessEnvironment::Set("QORV_LOCAL_APPDATA", *request.appDataFolder);
    }
    return Run(request);
}

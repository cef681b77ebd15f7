// zemvo-localdb: answers, from a shell, what the local library of a key holds and what the
// host would do with it. A small host of the service: it installs a command manager with the
// two sync commands and calls the service through its public header, except for the lookup,
// whose outcome it answers from: that and what it shows of the library's files and the command
// ids come from the service's internals (<ZemvoInternal/...>), so that it looks up and names
// them as the service does.

#include "CommandLine.h"
#include "Environment.h"
#include "FindingsReport.h"
#include "LibraryCheck.h"
#include "Outcome.h"

#include <NorqDevService/CommandManager.h>
#include <ZemvoInternal/LoggingCategory.h>
#include <ZemvoInternal/ServiceMessages.h>
#include <ZemvoInternal/SyncCommandIds.h>
#include <ZemvoInternal/SyncabilityRule.h>
#include <ZemvoInternal/WideText.h>
#include <ZemvoLocalDbService/ZemvoLocalDbService.h>
#include <ZemvoLocalDbService/private/ComponentLookup_p.h>
#include <ZemvoSupport/ProcessEnvironment.h>
#include <ZemvoSupport/RecordingCommand.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#ifdef _WIN32
#include <fcntl.h> // _O_BINARY
#include <io.h> // _setmode
#endif

using namespace zemvo::localdb;
using zemvo::support::RecordingCommand;

namespace {

const qorv::ZemvoLocalDbService* Service()
{
    return qorv::ZemvoLocalDbService::Get();
}

// What the service's lookups need and this run lacks: Qt's SQLite driver.
std::optional<Outcome> DriverMissing(const Environment& environment, QJsonObject json)
{
    if (environment.driverAvailable) {
        return std::nullopt;
    }
    Outcome outcome;
    outcome.exitCode = 1;
    outcome.error = DriverMissingMessage(environment);
    json.insert(QStringLiteral("error"), DriverMissingSummary());
    json.insert(QStringLiteral("pluginFolders"),
                QJsonArray::fromStringList(environment.pluginFolders));
    json.insert(QStringLiteral("fix"), qorv::ServiceMessages::DriverFix());
    outcome.json = json;
    return outcome;
}

// The one lookup an answer rests on: the service's own, with the reason it gives.
struct Lookup
{
    // Null when the lookup gave no component, whatever the cause. The three texts are filled only
    // in that case and stay empty when a component was found.
    std::shared_ptr<qorv::IProjectComponent> component;
    QString reason; ///< the service's words when it found nothing, as a host's log shows them
    QString why; ///< the same without the key and the id the program's own sentence names
    QString fix; ///< the program's advice for that reason, when it has one
};

Lookup LookUp(const Environment& environment, const Request& request)
{
    const std::wstring key = request.libraryKey.toStdWString();
    const std::wstring id = request.componentId.toStdWString();
    const qorv::LookupOutcome outcome = qorv::ComponentLookup::LookUpNewest(key, id);
    Lookup lookup;
    lookup.component = outcome.component;
    if (lookup.component) {
        return lookup;
    }
    const qorv::ServiceMessages::LookupText text
        = qorv::ServiceMessages::DescribeLookup(outcome, key, id);
    lookup.reason = text.Line();
    lookup.why = text.reason;
    if (text.reason.isEmpty()) {
        lookup.reason = lookup.why = QStringLiteral("the service gave no reason");
    }
    lookup.fix = LookupFix(environment, key, outcome);
    return lookup;
}

Outcome LookUpComponent(const Environment& environment, const Request& request)
{
    // Without the driver no lookup is tried, and the answer carries the driver's error instead of
    // a reason for the component.
    if (auto missing = DriverMissing(environment, { { QStringLiteral("found"), false } })) {
        return *missing;
    }
    const Lookup lookup = LookUp(environment, request);
    const auto& component = lookup.component;
    Outcome outcome;
    if (!component) {
        outcome.exitCode = 1;
        const QString& reason = lookup.reason;
        const QString& fix = lookup.fix;
        outcome.json.insert(QStringLiteral("found"), false);
        outcome.json.insert(QStringLiteral("reason"), reason);
        // The three values go into one arg call, which replaces all the markers in a single pass.
        // With chained calls, a component id that itself contains "%2" would have the library key
        // put into it.
        outcome.error = QStringLiteral("component '%1' not found in library '%2': %3")
                            .arg(request.componentId, request.libraryKey, lookup.why);
        if (!fix.isEmpty()) {
            outcome.json.insert(QStringLiteral("fix"), fix);
            // The line break makes the advice a line of its own, and Print then gives each of the
            // two lines the program's prefix. In JSON the advice has its own key instead.
            outcome.error += QStringLiteral("\nto fix: ") + fix;
        }
        return outcome;
    }
    const Fields fields = {
        { QStringLiteral("id"), qorv::WideText::FromWide(component->Id) },
        { QStringLiteral("version"), QString::number(component->Version) },
        { QStringLiteral("name"), qorv::WideText::FromWide(component->Name) },
        { QStringLiteral("publicCompId"), qorv::WideText::FromWide(component->PublicCompId) },
        { QStringLiteral("categoryCode"), qorv::WideText::FromWide(component->CategoryCode) },
    };
    // The same list feeds the JSON and the text, so both show the same names and values. The loop
    // writes every value as a string.
    for (const auto& field : fields) {
        outcome.json.insert(field.first, field.second);
    }
    // Inserting under an existing key replaces its value: version 7 went in as "7" in the loop and
    // becomes the number 7 here. This line therefore has to follow the loop.
    outcome.json.insert(QStringLiteral("version"), component->Version);
    outcome.text = AlignedFields(fields);
    return outcome;
}

// The rule that decided, in the terms of the local copy.
QString SyncabilityReason(const Request& request, const qorv::IProjectComponent* local)
{
    // This order of tests has to match the rule whose answer it explains, since the text is worked
    // out apart from that answer. A missing copy comes first, because the later lines read its
    // version.
    if (!local) {
        return QStringLiteral("no local copy");
    }
    const QString localVersion = QString::number(local->Version);
    // The requested version is left out of this sentence, so the reader is not told of a
    // comparison that is not named as the ground for the answer.
    if (request.mustExistLocally) {
        return QStringLiteral("local copy at version %1").arg(localVersion);
    }
    // Local version 3 with 5 requested gives "local version 3 < 5"; 5 with 5 gives "local version
    // 5 >= 5", so equal versions fall on the ">=" side.
    return QStringLiteral("local version %1 %2 %3")
        .arg(localVersion,
             local->Version < request.version ? QStringLiteral("<") : QStringLiteral(">="),
             QString::number(request.version));
}

Outcome JudgeSyncability(const Environment& environment, const Request& request)
{
    if (auto missing = DriverMissing(environment, QJsonObject())) {
        return *missing;
    }
    // The service's rule on one lookup: the answer and its reason rest on the same row.
    const Lookup lookup = LookUp(environment, request);
    // The rule gets a raw pointer, which stays valid because the lookup holds its share of the
    // component until the function returns. It is null both when there is no such row and when the
    // lookup failed.
    const auto& local = lookup.component;
    const bool syncable
        = qorv::SyncabilityRule::IsSyncable(local.get(), request.version, request.mustExistLocally);
    Outcome outcome;
    // A "no" exits with 1 like a failure but is still an answer: its text goes to standard output,
    // and the error stays empty. Scripts can branch on the exit status alone.
    outcome.exitCode = syncable ? 0 : 1;
    const QString reason = SyncabilityReason(request, local.get());
    outcome.json.insert(QStringLiteral("syncable"), syncable);
    outcome.json.insert(QStringLiteral("reason"), reason);
    if (local) {
        outcome.json.insert(QStringLiteral("localVersion"), local->Version);
    }
    outcome.text = YesNo(syncable) + QStringLiteral(": ") + reason + QLatin1Char('\n');
    // The cause of a missing copy is a note and not an error, because the question has been
    // answered either way. It tells the reader whether the copy is really absent or could not be
    // read.
    if (!local) {
        outcome.note = QStringLiteral("no local copy, because ") + lookup.why;
        // Stored before the advice is appended: the JSON note holds the cause alone, with the
        // advice under "fix", while the text note carries both on separate lines.
        outcome.json.insert(QStringLiteral("note"), outcome.note);
        if (!lookup.fix.isEmpty()) {
            outcome.note += QStringLiteral("\nto fix: ") + lookup.fix;
            outcome.json.insert(QStringLiteral("fix"), lookup.fix);
        }
    }
    return outcome;
}

// The service reads the time stamp itself and no driver check comes first, unlike in the two
// answers that rest on a component lookup.
Outcome ReadTimeStamp(const Request& request)
{
    std::wstring message;
    const std::int64_t timeStamp
        = Service()->GetLastSyncTimeStamp(request.libraryKey.toStdWString(), message);
    Outcome outcome;
    // The message decides between success and failure, not the number: a returned 0 with an empty
    // message is printed as a valid time stamp.
    if (!message.empty()) {
        outcome.exitCode = 1;
        outcome.error = qorv::WideText::FromWide(message);
        outcome.json.insert(QStringLiteral("error"), outcome.error);
        return outcome;
    }
    InsertTimeStamp(outcome.json, timeStamp);
    outcome.text = QString::number(timeStamp) + QLatin1Char('\n');
    return outcome;
}

// Only what every host's command platform offers: a value read as an integer.
QString ParametersText(const norq::CommandParameters& parameters)
{
    if (parameters.empty()) {
        return QStringLiteral("no parameters");
    }
    QStringList entries;
    for (const auto& parameter : parameters) {
        entries << qorv::WideText::FromWide(parameter.first) + QLatin1Char('=')
                + QString::number(parameter.second.ToInt());
    }
    // Sorted as text so that the line does not depend on the order in which the container yields
    // its entries: "b=2" and "a=10" always come out as "a=10, b=2".
    entries.sort();
    return QStringLiteral("parameters ") + entries.join(QStringLiteral(", "));
}

QJsonObject ParametersJson(const norq::CommandParameters& parameters)
{
    QJsonObject json;
    for (const auto& parameter : parameters) {
        json.insert(qorv::WideText::FromWide(parameter.first), parameter.second.ToInt());
    }
    return json;
}

// The outcome of a hand-over, with what the command received when it ran.
Outcome HandOverOutcome(bool handedOver, const std::wstring& message, const std::wstring& commandId,
                        const RecordingCommand& command)
{
    Outcome outcome;
    outcome.json.insert(QStringLiteral("handedOver"), handedOver);
    // On a refusal the recorder is not looked at, and the JSON has neither "command" nor
    // "parameters"; the service's message becomes the error.
    if (!handedOver) {
        outcome.exitCode = 1;
        outcome.error = qorv::WideText::FromWide(message);
        outcome.json.insert(QStringLiteral("error"), outcome.error);
        return outcome;
    }
    const QString id = qorv::WideText::FromWide(commandId);
    // If the recorder holds no run, an empty set takes its place: the JSON then shows an empty
    // object and the text says "no parameters".
    const norq::CommandParameters received = command.Received().value_or(norq::CommandParameters());
    outcome.json.insert(QStringLiteral("command"), id);
    outcome.json.insert(QStringLiteral("parameters"), ParametersJson(received));
    outcome.text = QStringLiteral("handed over %1 with %2\n").arg(id, ParametersText(received));
    return outcome;
}

Outcome ExplainLibrary(const Environment& environment, const Request& request)
{
    // The driver is not demanded first, as the lookups do: a missing driver is among the things
    // this report has to show, so it is produced in full either way.
    const LibraryFindings findings = CheckLibrary(environment, request.libraryKey.toStdWString());
    Outcome outcome;
    // The exit status follows Healthy, not Usable, so a library reported as usable still exits
    // with 1 when it is not healthy. The findings go to standard output in both cases.
    outcome.exitCode = findings.Healthy() ? 0 : 1;
    outcome.json = FindingsJson(environment, findings);
    outcome.text = FindingsText(environment, findings);
    return outcome;
}

// Exits with 0 even when the driver is missing, since the versions can be told without it.
Outcome ShowVersions(const Environment& environment)
{
    Outcome outcome;
    outcome.json = EnvironmentJson(environment);
    outcome.text = QStringLiteral("zemvo-localdb %1\nQt %2 (built with %3)\nSQLite %4\n")
                       .arg(environment.programVersion, environment.qtRunTimeVersion,
                            environment.qtBuildVersion, SqliteText(environment));
    return outcome;
}

QLoggingCategory::CategoryFilter s_pRulesFilter = nullptr;

void SilenceServiceCategory(QLoggingCategory* category)
{
    // Null during the first pass that installFilter makes over the existing categories, as the old
    // filter is known only once the call returns. Later categories go through the rules first, and
    // the service's levels are then turned off over them.
    if (s_pRulesFilter) {
        s_pRulesFilter(category);
    }
    if (std::strcmp(category->categoryName(), qorv::LoggingCategory::Name()) == 0) {
        for (const QtMsgType type : { QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg }) {
            category->setEnabled(type, false);
        }
    }
}

// The service's logging category off for the run, whatever QT_LOGGING_RULES says: the program
// answers from the lookup's outcome, and standard error holds only the program's own lines.
// Every other category goes by the rules.
void KeepServiceCategoryQuiet()
{
    s_pRulesFilter = QLoggingCategory::installFilter(SilenceServiceCategory);
}

int Run(const Request& request)
{
    const Environment environment = ExamineEnvironment(request.appDataFolder);
    norq::CommandManager commands;
    // Run keeps its own share of both recorders after registering them, so it can read what they
    // received once the service call is over.
    const auto syncCommand = std::make_shared<RecordingCommand>();
    const auto updateCommand = std::make_shared<RecordingCommand>();
    commands.RegisterCommand(qorv::SyncCommandIds::SyncComponents(), syncCommand);
    commands.RegisterCommand(qorv::SyncCommandIds::UpdateComponents(), updateCommand);
    // The manager is handed over as a plain pointer to a local object, so it must be in place
    // before the service is called and taken out again before this function returns.
    norq::ICommandManager::Set(&commands);
    KeepServiceCategoryQuiet();

    Outcome outcome;
    std::wstring message;
    switch (request.action) {
    case Request::Action::Component:
        outcome = LookUpComponent(environment, request);
        break;
    case Request::Action::Syncable:
        outcome = JudgeSyncability(environment, request);
        break;
    case Request::Action::TimeStamp:
        outcome = ReadTimeStamp(request);
        break;
    case Request::Action::Sync:
        // The message is passed by reference and read only inside HandOverOutcome, after all
        // arguments have been evaluated. It therefore holds what the service call wrote, although
        // both stand in the same argument list; passing it by value would lose that guarantee.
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
        outcome = ExplainLibrary(environment, request);
        break;
    case Request::Action::Version:
        outcome = ShowVersions(environment);
        break;
    // main answers help before it gets here. The case keeps the switch complete and would leave an
    // empty outcome with exit status 0.
    case Request::Action::Help:
        break;
    }
    // Cleared while the manager still exists, so that no pointer to it remains once the local
    // object is destroyed.
    norq::ICommandManager::Set(nullptr);
    Print(outcome, request.json);
    return outcome.exitCode;
}

// The status 2 sets a wrong command line apart from the 1 of a negative or failed answer. The
// message goes to standard error in both modes; with --json an object goes to standard output as
// well, so a script reading it still finds one.
int ReportUsageError(const ParsedCommandLine& parsed)
{
    const QString message = ProgramMessage(parsed.usageError) + UsageHint() + QLatin1Char('\n');
    std::fputs(message.toUtf8().constData(), stderr);
    if (parsed.json) {
        Outcome outcome;
        outcome.json.insert(QStringLiteral("error"), parsed.usageError);
        Print(outcome, true);
    }
    return 2;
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

    const ParsedCommandLine parsed = ParseCommandLine(ProgramArguments(argc, argv));
    if (!parsed.request) {
        return ReportUsageError(parsed);
    }
    const Request& request = *parsed.request;
    if (request.action == Request::Action::Help && request.json) {
        // --json promises one object, for help too.
        Outcome outcome;
        outcome.json.insert(QStringLiteral("usage"), UsageText());
        Print(outcome, true);
        return 0;
    }
    if (request.action == Request::Action::Help) {
        std::fputs(UsageText().toUtf8().constData(), stdout);
        return 0;
    }
    // The service reads its folder once, on the first Get: set it before.
    if (request.appDataFolder) {
        zemvo::support::ProcessEnvironment::Set("QORV_LOCAL_APPDATA", *request.appDataFolder);
    }
    return Run(request);
}

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zemvo::localdb {

/// What one run of the program is asked to do.
struct Request
{
    enum class Action { Help, Version, Component, Syncable, TimeStamp, Sync, Update, Check };

    Action action = Action::Help;
    bool json = false;
    std::optional<QString> appDataFolder; ///< --appdata, when given
    QString libraryKey;
    QString componentId;
    int version = 0;
    bool mustExistLocally = false;
};

/// The request, or the one-line reason why the arguments are not one. json tells, also for a
/// usage error, whether --json was among the options.
struct ParsedCommandLine
{
    std::optional<Request> request;
    QString usageError;
    bool json = false;
};

/// The program's arguments as given, every code unit kept: Qt's own list drops a leading
/// U+FEFF of each, taking it for a byte-order mark.
QStringList ProgramArguments(int argc, char** argv);

/// Reads the program's arguments (the program name first). Options may stand anywhere; "--"
/// ends them, so that an id may begin with "-". An argument that is a negative whole number
/// ("-5") is an operand, not an option.
ParsedCommandLine ParseCommandLine(const QStringList& arguments);

/// The synopsis, options, exit statuses and message families, as --help prints them.
QString UsageText();

/// The line that follows a usage error on standard error.
QString UsageHint();

} // namespace zemvo::localdb

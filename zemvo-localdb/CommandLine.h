#pragma once

#include <QString>

#include <optional>

namespace zemvolocaldb {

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

/// The request, or the one-line reason why the arguments are not one.
struct ParsedCommandLine
{
    std::optional<Request> request;
    QString usageError;
};

/// Reads the program's arguments (the program name first). Options may stand anywhere; "--"
/// ends them, so that an id or a version may begin with "-".
ParsedCommandLine ParseCommandLine(const QStringList& arguments);

/// The synopsis and options, as --help prints them.
QString UsageText();

} // namespace zemvolocaldb

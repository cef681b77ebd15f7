/*
 * Builds the sentences the service reports, as std::wstring for the error messages of its
 * operations and as QString for log lines. A failed lookup is told in pieces: DescribeLookup turns
 * a LookupOutcome into a subject and a reason, LookupFix says what to do about it, and
 * LookupAdvice wraps that fix as a tail for the same line. An empty string is the signal for
 * "nothing to say", both between the helpers and towards callers. The functions keep no state, so
 * they can be called in any order; the pieces are worded to be joined, so their punctuation and
 * spaces belong together.
 */
#include <ZemvoInternal/ServiceMessages.h>

#include <ZemvoInternal/LocalLibraryLayout.h>
#include <ZemvoInternal/LookupOutcome.h>
#include <ZemvoInternal/WideText.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLatin1Char>
#include <QStringList>

namespace qorv::ServiceMessages {

namespace {

// The prefix has to bring its own trailing space: "fail to open file " with /a/time.txt gives fail
// to open file '/a/time.txt'. The quotes must match those of Quoted, because TimeStampNotRead
// searches a finished message for the path in that form.
std::wstring QuotedPath(const char* prefix, const QString& path)
{
    return (QLatin1String(prefix) + QLatin1Char('\'') + path + QLatin1Char('\'')).toStdWString();
}

QString Quoted(const QString& text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString Quoted(const std::wstring& text)
{
    return Quoted(WideText::FromWide(text));
}

QString Library(const std::wstring& libraryKey)
{
    // The trailing colon and space are part of the subject, so a reason can be appended to it
    // directly.
    return QStringLiteral("library ") + Quoted(libraryKey) + QStringLiteral(": ");
}

QString Component(const std::wstring& libraryKey, const std::wstring& componentId)
{
    // Library closes the phrase, so id c1 in key k1 gives "component 'c1' in library 'k1': ".
    return QStringLiteral("component ") + Quoted(componentId) + QStringLiteral(" in ")
        + Library(libraryKey);
}

QString LockFix(const QString& databasePath)
{
    // Only the file name is shown here, so a/b/ProductLibrary.db3 appears as ProductLibrary.db3;
    // ReplaceFix gives the whole path instead.
    return QStringLiteral("let the writer finish, or end the process that holds %1 open")
        .arg(QFileInfo(databasePath).fileName());
}

QString PlainValuesFix()
{
    return QStringLiteral("sync the library again with a writer that stores plain values in "
                          "table %1: the query fails where a view or a generated column "
                          "computes a row's value")
        .arg(LocalLibraryLayout::ComponentTable());
}

QString TakingConnection(const LookupOutcome& outcome)
{
    // An empty name marks a handle that belongs to another thread, for which the database and
    // driver fields have nothing to show. The name itself is not printed: it serves only as this
    // test.
    if (outcome.takenByName.isEmpty()) {
        return QStringLiteral("a connection of another thread");
    }
    // The call to arg binds tighter than the plus signs, so it fills the placeholder of the last
    // literal alone. A "%1" inside the database path is therefore left as it is.
    return QStringLiteral("a connection to ") + Quoted(outcome.takenByDatabase)
        + QStringLiteral(" (driver %1)").arg(outcome.takenByDriver);
}

// The reason of a cause the library as a whole has.
QString LibraryReason(const LookupOutcome& outcome, const std::wstring& libraryKey)
{
    const QString path = Quoted(outcome.databasePath);
    switch (outcome.cause) {
    case LookupCause::NoDatabaseFile:
        return QStringLiteral("no database file ") + path;
    case LookupCause::DriverNotAvailable:
        return DriverNotAvailable() + QStringLiteral(", ") + path + QStringLiteral(" is not read");
    case LookupCause::NameTaken:
        return QStringLiteral("the connection name ") + Quoted(libraryKey)
            + QStringLiteral(" is taken by ") + TakingConnection(outcome)
            + QStringLiteral(", which is left alone, so ") + path + QStringLiteral(" is not read");
    case LookupCause::NotOpened:
        return QStringLiteral("cannot open ") + path + QStringLiteral(": ") + outcome.error.text();
    case LookupCause::ConnectionFailed:
        return QStringLiteral("no connection: ") + outcome.exceptionText;
    // Found, ConnectionLost and the causes of a component's query end up here. The empty result is
    // what makes DescribeLookup go on to ComponentReason, so a new library cause needs a case
    // above.
    default:
        return QString();
    }
}

// The reason of a cause the component's query has.
QString ComponentReason(const LookupOutcome& outcome)
{
    const QString path = Quoted(outcome.databasePath);
    switch (outcome.cause) {
    case LookupCause::QueryNotPrepared:
        return QStringLiteral("the query does not prepare on ") + path + QStringLiteral(": ")
            + outcome.error.text();
    // What sqlite3_bind_text16 would make of the id is another id: it is not looked up.
    case LookupCause::IdNotBindable:
        return QStringLiteral("an id that begins with U+FEFF or U+FFFE is not looked up: SQLite "
                              "would read that unit as a byte-order mark and search for another "
                              "id");
    case LookupCause::QueryFailed:
        return QStringLiteral("the query failed on ") + path + QStringLiteral(": ")
            + outcome.error.text();
    case LookupCause::NoRow:
        return QStringLiteral("no row with that id in ") + path;
    case LookupCause::LookupFailed:
        return QStringLiteral("the lookup failed: ") + outcome.exceptionText;
    // After LibraryReason has had its turn, Found and ConnectionLost are what is left for this
    // branch, and both stay without a reason.
    default:
        return QString();
    }
}

} // namespace

std::wstring TimeStampFileMissing(const QString& path)
{
    return QuotedPath("time stamp file not exist ", path);
}

std::wstring FileNotOpened(const QString& path)
{
    return QuotedPath("fail to open file ", path);
}

std::wstring TimeStampNotFound()
{
    return L"time stamp not found";
}

std::wstring TimeStampNotParsed()
{
    return L"fail to parse time stamp to int64_t";
}

std::wstring NoCommandManager()
{
    return L"fail to get command manager";
}

std::wstring CommandNotFound(const std::wstring& commandId)
{
    // The literal holds characters outside ASCII, so the compiler has to read this source in the
    // encoding it is saved in, or the message changes.
    return L"未找到命令'" + commandId + L"'";
}

std::wstring FromException(const std::exception& exception)
{
    // Bytes that are not valid UTF-8 do not fail here; Qt puts replacement characters in their
    // place.
    return QString::fromUtf8(exception.what()).toStdWString();
}

LookupText DescribeLookup(const LookupOutcome& outcome, const std::wstring& libraryKey,
                          const std::wstring& componentId)
{
    // The first non-empty reason decides the subject as well: NoDatabaseFile is told of the
    // library, NoRow of the component in it. The two helpers handle separate causes, so no reason
    // hides another.
    const QString ofLibrary = LibraryReason(outcome, libraryKey);
    if (!ofLibrary.isEmpty()) {
        return { Library(libraryKey), ofLibrary };
    }
    const QString ofComponent = ComponentReason(outcome);
    if (!ofComponent.isEmpty()) {
        return { Component(libraryKey, componentId), ofComponent };
    }
    return {};
}

QString LookupFix(LookupCause cause, int resultCode, const QString& databasePath)
{
    // The result code is looked at before the cause, because it can say more: a busy database gets
    // the same advice whether opening, preparing or running met it. Code 0, which stands for no
    // error, and codes without a case here fall through to the switch on the cause.
    switch (resultCode) {
    case SqliteResultCode::Busy:
        return LockFix(databasePath);
    case SqliteResultCode::Error:
        // Before it runs, the query names the table and its columns: one of them is not there.
        // While it runs, only what a row computes can fail.
        if (cause == LookupCause::QueryNotPrepared) {
            return ComponentTableFix();
        }
        // Code 1 with another cause, such as NotOpened, returns empty at this point and never
        // reaches the second switch.
        return cause == LookupCause::QueryFailed ? PlainValuesFix() : QString();
    case SqliteResultCode::Corrupt:
    case SqliteResultCode::NotADatabase:
        return ReplaceFix(databasePath);
    default:
        break;
    }
    switch (cause) {
    case LookupCause::NoDatabaseFile:
        return QStringLiteral("sync the library; if it lies elsewhere, check the key and the "
                              "application-data folder");
    case LookupCause::DriverNotAvailable:
        return DriverFix();
    case LookupCause::NameTaken:
        return QStringLiteral("give that connection a name that is no library key");
    // NoRow with code 0 arrives here, for example: the lookup worked, and there is nothing to
    // repair.
    default:
        return QString();
    }
}

QString ComponentTableFix()
{
    // The six names go in through one arg call, which substitutes them in a single pass, in the
    // order of the placeholders: the table first, then the columns.
    return QStringLiteral("sync the library again with a writer that stores table %1 with the "
                          "columns %2, %3, %4, %5 and %6")
        .arg(LocalLibraryLayout::ComponentTable(), LocalLibraryLayout::IdColumn(),
             LocalLibraryLayout::VersionColumn(), LocalLibraryLayout::NameColumn(),
             LocalLibraryLayout::PublicCompIdColumn(), LocalLibraryLayout::CategoryCodeColumn());
}

QString ReplaceFix(const QString& databasePath)
{
    return QStringLiteral("replace %1 with a good copy: sync the library again").arg(databasePath);
}

QString DriverNotAvailable()
{
    return QStringLiteral("Qt's SQLite driver %1 is not available")
        .arg(LocalLibraryLayout::DriverName());
}

QString DriverSearched(const QStringList& pluginFolders)
{
    QStringList folders;
    for (const QString& folder : pluginFolders) {
        // Qt looks for SQL drivers in this subfolder of a plugin folder, so /app is listed as
        // '/app/sqldrivers'.
        folders.append(Quoted(folder + QStringLiteral("/sqldrivers")));
    }
    return QStringLiteral("Qt looked for the plugin in ")
        + (folders.isEmpty() ? QStringLiteral("no folder") : folders.join(QStringLiteral(", ")));
}

// What a host has to ship: on Windows the plugin beside the executable, where Qt looks first and
// a deployment puts it, with the SQLite it loads, which looks the same as no driver when it is
// missing; elsewhere in a plugin folder, which Debian's package fills.
QString DriverFix()
{
    // Used by both branches below: as the whole advice on Windows, and as the closing part of the
    // sentence elsewhere.
    const QString windows = QStringLiteral(
        "ship sqldrivers/qsqlite.dll beside the executable or in one of the plugin folders Qt "
        "searched, and the sqlite3.dll it loads where Qt uses the system's SQLite");
#ifdef _WIN32
    return windows;
#else
    return QStringLiteral("install Debian's package %1, or ship sqldrivers/libqsqlite.so in one "
                          "of the plugin folders Qt searched; on Windows %2")
        .arg(LocalLibraryLayout::DriverPackageOnDebian(), windows);
#endif
}

QString LookupAdvice(const LookupOutcome& outcome)
{
    // Computed for every cause, though only the two cases below use it. Their outcomes need result
    // code 0 to get the text for their cause, since LookupFix puts the code first.
    const QString fix = LookupFix(outcome.cause, outcome.ResultCode(), outcome.databasePath);
    switch (outcome.cause) {
    case LookupCause::DriverNotAvailable:
        // Starts with a comma because it continues the reason DescribeLookup gives for this cause,
        // which ends in "is not read". The folders are asked for at the time of the call, so they
        // are the ones in force then.
        return QStringLiteral(", nor is any library: ")
            + DriverSearched(QCoreApplication::libraryPaths()) + QStringLiteral("; ") + fix;
    case LookupCause::NameTaken:
        return QStringLiteral("; ") + fix;
    default:
        return QString();
    }
}

// The reasons of the time stamp's failures that do not name the path get it added.
QString TimeStampNotRead(const std::wstring& libraryKey, const QString& path,
                         const std::wstring& reason)
{
    // The test is for the quoted path, not the bare one. A message from FileNotOpened already
    // contains it and stays unchanged, while "time stamp not found" gets " in '/a/time.txt'"
    // added. An empty path, as when composing it threw, adds nothing.
    const QString text = QString::fromStdWString(reason);
    return Library(libraryKey) + QStringLiteral("no time stamp: ") + text
        + (path.isEmpty() || text.contains(Quoted(path)) ? QString()
                                                         : QStringLiteral(" in ") + Quoted(path));
}

QString HandedOver(const std::wstring& commandId, const QString& parameters, bool answer)
{
    // The parameters follow the quoted id without a separator, so a text that is not empty must
    // begin with a space, as the one from UpdateParameters does.
    return QStringLiteral("command ") + Quoted(commandId) + parameters
        + QStringLiteral(" handed to the command manager, which answered ")
        + (answer ? QStringLiteral("true") : QStringLiteral("false"));
}

QString UpdateParameters(const std::wstring& componentId, int version)
{
    // Id c1 and version 7 give " with 'c1' = 7".
    return QStringLiteral(" with ") + Quoted(componentId) + QStringLiteral(" = ")
        + QString::number(version);
}

QString NotHandedOver(const std::wstring& commandId, const std::wstring& reason)
{
    return QStringLiteral("command ") + Quoted(commandId) + QStringLiteral(" not handed over: ")
        + QString::fromStdWString(reason);
}

QString TwoQtMajors(int ownMajor, const QString& ownCore, int otherMajor, const QString& otherCore)
{
    // The majors are turned into strings first because the arg overload that fills several
    // placeholders in one pass takes strings. That pass also keeps a percent sign in a library's
    // file name from being read as a placeholder. With own major 5 and other major 6, the advice
    // names -DZEMVO_QT_MAJOR=6 for a Qt 6 host, or Qt 5 for whatever loads the other library.
    return QStringLiteral("Qt %1 and Qt %2 in one process: Qorv.ZemvoLocalDbService is a build for "
                          "Qt %1 (%3), and the process has also loaded %4; the two share no "
                          "types, objects or event loop. Rebuild so that one Qt major is loaded: "
                          "the service with -DZEMVO_QT_MAJOR=%2 for a Qt %2 host, or with Qt %1 "
                          "what loads %4 (the host or its platform libraries)")
        .arg(QString::number(ownMajor), QString::number(otherMajor), ownCore, otherCore);
}

} // namespace qorv::ServiceMessages

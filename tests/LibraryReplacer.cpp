// A sync process that puts a new library file in the place of the one the service reads.
//   zemvo_library_replacer WAY DATABASE SWAPS REPORT
// Swap S puts in a library whose one row is component "7" at version S ("name-S", "pub-S",
// "cat-S"), as the writer's libraries are (WriterProcess.h); the one before swap 1 holds
// version 0. Each new library is written whole beside DATABASE, then put in its place:
//   remove-move   removes DATABASE, then moves the new file in by a move that never replaces
//                 (Windows: DeleteFileW, MoveFileW; POSIX: unlink, link and unlink)
//   move-over     moves the new file over DATABASE (MoveFileExW with
//                 MOVEFILE_REPLACE_EXISTING; rename)
//   replace-file  ReplaceFileW, without a backup (Windows only)
//   in-place      rewrites the row of DATABASE through SQLite, one transaction a swap, with no
//                 busy timeout
// A step the system refuses (a reader has the file open: a sharing violation, access denied,
// SQLITE_BUSY) is counted by its error and tried again, up to kAttempts times a step. Before
// each swap DATABASE must be the file of the last swap (by its size); a move that finds a file
// in its way counts that file as foreign, and as empty too when it holds no byte, removes it
// and moves again. Writes REPORT, one "name count" a line (swaps, refusals by error, the most
// refusals of one swap, foreign and empty files), and exits 0 once every swap went in.

#include <sqlite3.h>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace {

constexpr int kAttempts = 1000000;

#ifdef _WIN32
using Path = std::wstring;
using Error = DWORD;
constexpr wchar_t kNextSuffix[] = L".new";

std::string Utf8(const Path& path)
{
    const int size
        = WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, text.data(), size, nullptr, nullptr);
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::string ErrorName(Error error)
{
    switch (error) {
    case ERROR_SHARING_VIOLATION:
        return "sharing-violation";
    case ERROR_ACCESS_DENIED:
        return "access-denied";
    case ERROR_LOCK_VIOLATION:
        return "lock-violation";
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
        return "unable-to-remove-replaced";
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
        return "unable-to-move-replacement";
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
        return "unable-to-move-replacement-2";
    default:
        return "error-" + std::to_string(error);
    }
}

bool IsMissing(Error error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool IsInTheWay(Error error)
{
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
}

Error Remove(const Path& path)
{
    return DeleteFileW(path.c_str()) ? 0 : GetLastError();
}

Error MoveIn(const Path& from, const Path& to)
{
    return MoveFileW(from.c_str(), to.c_str()) ? 0 : GetLastError();
}

Error MoveOver(const Path& from, const Path& to)
{
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : GetLastError();
}

Error Replace(const Path& from, const Path& to)
{
    return ReplaceFileW(to.c_str(), from.c_str(), nullptr, 0, nullptr, nullptr) ? 0
                                                                                : GetLastError();
}

// -1 when there is no file.
long long FileSize(const Path& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        return -1;
    }
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}
#else
using Path = std::string;
using Error = int;
constexpr char kNextSuffix[] = ".new";

std::string Utf8(const Path& path)
{
    return path;
}

std::string ErrorName(Error error)
{
    return "errno-" + std::to_string(error);
}

bool IsMissing(Error error)
{
    return error == ENOENT;
}

bool IsInTheWay(Error error)
{
    return error == EEXIST;
}

Error Remove(const Path& path)
{
    return unlink(path.c_str()) == 0 ? 0 : errno;
}

// A link that finds a file at the new name fails: the move never replaces.
Error MoveIn(const Path& from, const Path& to)
{
    if (link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    return Remove(from);
}

Error MoveOver(const Path& from, const Path& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

Error Replace(const Path&, const Path&)
{
    return ENOSYS;
}

long long FileSize(const Path& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}
#endif

constexpr char kSchema[] = "CREATE TABLE ComponentId (Id TEXT, Version INTEGER, Name TEXT,"
                           " PublicCompId TEXT, CategoryCode TEXT);"
                           "CREATE INDEX ComponentId_Id_Version ON ComponentId (Id, Version);";

std::string RowSql(int version)
{
    const std::string v = std::to_string(version);
    return "INSERT INTO ComponentId VALUES ('7', " + v + ", 'name-" + v + "', 'pub-" + v
        + "', 'cat-" + v + "');";
}

bool Execute(sqlite3* database, const std::string& sql)
{
    char* error = nullptr;
    const int status = sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &error);
    if (status != SQLITE_OK && status != SQLITE_BUSY) {
        std::fprintf(stderr, "replacer: %s: %s\n", sql.c_str(), error ? error : "?");
    }
    sqlite3_free(error);
    return status == SQLITE_OK;
}

class Replacer
{
public:
    Replacer(std::string way, Path database)
        : m_way(std::move(way))
        , m_database(std::move(database))
        , m_next(m_database + kNextSuffix)
    { }
    ~Replacer() { sqlite3_close(m_connection); }

    Replacer(const Replacer&) = delete;
    Replacer& operator=(const Replacer&) = delete;

    bool IsKnownWay() const
    {
        return m_way == "remove-move" || m_way == "move-over" || m_way == "in-place"
#ifdef _WIN32
            || m_way == "replace-file"
#endif
            ;
    }

    bool Run(int swaps)
    {
        m_size = FileSize(m_database);
        if (m_size <= 0) {
            std::fprintf(stderr, "replacer: no library at %s\n", Utf8(m_database).c_str());
            return false;
        }
        if (m_way == "in-place") {
            if (!OpenInPlace()) {
                return false;
            }
        }
        for (int swap = 1; swap <= swaps; ++swap) {
            m_refusedThisSwap = 0;
            if (m_way != "in-place") {
                CheckOurs();
            }
            if (!(m_way == "in-place" ? RewriteInPlace(swap) : PutInPlace(swap))) {
                std::fprintf(stderr, "replacer: swap %d failed\n", swap);
                return false;
            }
            ++m_counts["swaps"];
            if (m_refusedThisSwap > m_counts["most-refusals-of-one-swap"]) {
                m_counts["most-refusals-of-one-swap"] = m_refusedThisSwap;
            }
        }
        if (m_way != "in-place") {
            CheckOurs();
        }
        return true;
    }

    bool Report(const std::string& path)
    {
        std::ofstream file(path);
        for (const char* name : { "swaps", "most-refusals-of-one-swap", "foreign-files",
                                  "empty-files", "replaced-file-gone" }) {
            file << name << ' ' << m_counts[name] << '\n';
        }
        for (const auto& [name, count] : m_refusals) {
            file << "refused-" << name << ' ' << count << '\n';
        }
        return static_cast<bool>(file);
    }

private:
    void Refused(const std::string& name)
    {
        ++m_refusals[name];
        ++m_refusedThisSwap;
        std::this_thread::yield();
    }

    // DATABASE must be the file the last swap put there.
    void CheckOurs()
    {
        const long long size = FileSize(m_database);
        if (size != m_size) {
            std::fprintf(stderr, "replacer: %s holds %lld bytes, not %lld\n",
                         Utf8(m_database).c_str(), size, m_size);
            ++m_counts["foreign-files"];
            m_counts["empty-files"] += size == 0 ? 1 : 0;
        }
    }

    bool WriteNext(int version)
    {
        Remove(m_next);
        sqlite3* database = nullptr;
        const bool written = sqlite3_open(Utf8(m_next).c_str(), &database) == SQLITE_OK
            && Execute(database, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;")
            && Execute(database, std::string(kSchema) + RowSql(version));
        sqlite3_close(database);
        m_size = FileSize(m_next);
        return written && m_size > 0;
    }

    // Tries a step until it is not refused; the error it ended with, 0 when it succeeded.
    template<typename Step> Error Retried(Step step)
    {
        Error error = 0;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            error = step();
            if (error == 0 || IsMissing(error) || IsInTheWay(error)) {
                return error;
            }
            Refused(ErrorName(error));
        }
        std::fprintf(stderr, "replacer: refused %d times: %s\n", kAttempts,
                     ErrorName(error).c_str());
        return error;
    }

    bool RemoveDatabase()
    {
        const Error error = Retried([this] { return Remove(m_database); });
        return error == 0 || IsMissing(error);
    }

    // Moves the new file in where nothing is, removing any file found in its way.
    bool MoveInto()
    {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            const Error error = Retried([this] { return MoveIn(m_next, m_database); });
            if (error == 0) {
                return true;
            }
            if (!IsInTheWay(error)) {
                std::fprintf(stderr, "replacer: move in: %s\n", ErrorName(error).c_str());
                return false;
            }
            const long long size = FileSize(m_database);
            std::fprintf(stderr, "replacer: a file of %lld bytes in the way\n", size);
            ++m_counts["foreign-files"];
            m_counts["empty-files"] += size == 0 ? 1 : 0;
            if (!RemoveDatabase()) {
                return false;
            }
        }
        return false;
    }

    bool PutInPlace(int version)
    {
        if (!WriteNext(version)) {
            return false;
        }
        if (m_way == "remove-move") {
            return RemoveDatabase() && MoveInto();
        }
        const Error error = m_way == "move-over"
            ? Retried([this] { return MoveOver(m_next, m_database); })
            : Retried([this] { return Replace(m_next, m_database); });
        if (error == 0) {
            return true;
        }
        // A replace that removed the old file but could not move the new one in leaves the
        // path empty: the new file is moved in as into a path a remove emptied.
        if (IsMissing(error) && FileSize(m_database) < 0 && FileSize(m_next) > 0) {
            ++m_counts["replaced-file-gone"];
            return MoveInto();
        }
        std::fprintf(stderr, "replacer: %s: %s\n", m_way.c_str(), ErrorName(error).c_str());
        return false;
    }

    bool OpenInPlace()
    {
        if (sqlite3_open_v2(Utf8(m_database).c_str(), &m_connection, SQLITE_OPEN_READWRITE, nullptr)
            != SQLITE_OK) {
            std::fprintf(stderr, "replacer: cannot open %s\n", Utf8(m_database).c_str());
            return false;
        }
        return true;
    }

    // A statement refused with SQLITE_BUSY is tried again; an open transaction is kept.
    bool Step(const std::string& sql)
    {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (Execute(m_connection, sql)) {
                return true;
            }
            if (sqlite3_errcode(m_connection) != SQLITE_BUSY) {
                return false;
            }
            Refused("busy");
        }
        return false;
    }

    bool RewriteInPlace(int version)
    {
        return Step("BEGIN IMMEDIATE") && Step("DELETE FROM ComponentId; " + RowSql(version))
            && Step("COMMIT");
    }

    std::string m_way;
    Path m_database;
    Path m_next;
    long long m_size = 0;
    sqlite3* m_connection = nullptr;
    int m_refusedThisSwap = 0;
    std::map<std::string, int> m_counts;
    std::map<std::string, int> m_refusals;
};

} // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    // The paths as Windows holds them, whatever the code page.
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    const Path database = wide && count == 5 ? Path(wide[2]) : Path();
    LocalFree(wide);
#else
    const Path database = argc == 5 ? Path(argv[2]) : Path();
#endif
    Replacer replacer(argc == 5 ? argv[1] : "", database);
    if (argc != 5 || !replacer.IsKnownWay() || std::atoi(argv[3]) <= 0) {
        std::fputs("usage: zemvo_library_replacer remove-move|move-over|replace-file|in-place"
                   " DATABASE SWAPS REPORT\n",
                   stderr);
        return 2;
    }
    if (!replacer.Run(std::atoi(argv[3]))) {
        replacer.Report(argv[4]);
        return 3;
    }
    return replacer.Report(argv[4]) ? 0 : 3;
}

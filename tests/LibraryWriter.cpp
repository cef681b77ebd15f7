// Another process writing to a library database while the service reads it.
//   zemvo_library_writer append DATABASE journal|wal COUNT
//       appends versions 1..COUNT of component "7", one transaction each. Exit 0 when every
//       write went in.
//   zemvo_library_writer serve DATABASE journal|wal COMMANDS
//       keeps one connection open and takes commands from the files COMMANDS/1, COMMANDS/2, ...
//       (one line each, written whole under another name and renamed; removed once read),
//       answering each once it is done with one line in COMMANDS/1.reply, COMMANDS/2.reply, ...
//       (written the same way):
//         append V   commits a row of component "7" at version V          -> "committed V"
//         spill N    begins a transaction and writes N uncommitted rows of component "7" at
//                    versions from 1000000 on, with a cache so small that changed pages reach
//                    the database file: killed now, the writer leaves a hot journal
//                                                                          -> "spilled"
//         lock       takes an exclusive lock and keeps it                  -> "locked"
//         unlock     commits, which gives the lock up                      -> "unlocked"
//         quit       closes the connection and exits 0
//       Without a command for kIdleLimitMs it exits 3, so a writer whose test died goes too.
//       (Not standard input and output: under wine, lines between a Qt 6 QProcess and its child
//       were seen to stay undelivered while other processes kept the machine busy.)
//       In WAL mode automatic checkpoints are off, so commits stay in the -wal file.
//   zemvo_library_writer swap DATABASE OLD NEW COUNT
//       a sync that never replaces: COUNT times removes DATABASE and hard-links OLD and NEW in
//       turn in its place. A link that finds a file there counts as refused (with that file
//       when it is empty, a file nobody but a reader can have made), which is removed again.
//       Prints "swaps S refused R empty E" and exits 0 once every swap went in.
// Every field of a row names its version ("name-5", "pub-5", "cat-5"), so a reader can tell a
// whole row from a mixed one.

#include <sqlite3.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Long enough that a reader never blocks a write into failure.
constexpr int kWriterBusyTimeoutMs = 30000;
constexpr int kFirstUncommittedVersion = 1000000;
constexpr int kPollMs = 2;
constexpr int kIdleLimitMs = 600000;
constexpr int kSwapAttempts = 100000;

bool Execute(sqlite3* database, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "writer: %s: %s\n", sql.c_str(), error ? error : "?");
        sqlite3_free(error);
        return false;
    }
    return true;
}

bool IsWal(const char* mode)
{
    return std::strcmp(mode, "wal") == 0;
}

bool SetJournalMode(sqlite3* database, const char* mode)
{
    return Execute(database,
                   std::string("PRAGMA journal_mode = ") + (IsWal(mode) ? "WAL" : "DELETE"));
}

class Writer
{
public:
    explicit Writer(sqlite3* database)
        : m_database(database)
    {
        if (sqlite3_prepare_v2(database,
                               "INSERT INTO ComponentId VALUES "
                               "('7', ?1, 'name-' || ?1, 'pub-' || ?1, 'cat-' || ?1)",
                               -1, &m_insert, nullptr)
            != SQLITE_OK) {
            std::fprintf(stderr, "writer: %s\n", sqlite3_errmsg(database));
        }
    }
    ~Writer() { sqlite3_finalize(m_insert); }

    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool IsReady() const { return m_insert != nullptr; }

    bool Insert(int version)
    {
        const bool inserted = sqlite3_bind_int(m_insert, 1, version) == SQLITE_OK
            && sqlite3_step(m_insert) == SQLITE_DONE;
        if (!inserted) {
            std::fprintf(stderr, "writer: version %d: %s\n", version, sqlite3_errmsg(m_database));
        }
        sqlite3_reset(m_insert);
        return inserted;
    }

    bool Commit(int version)
    {
        return Execute(m_database, "BEGIN IMMEDIATE") && Insert(version)
            && Execute(m_database, "COMMIT");
    }

    bool Spill(int rows)
    {
        if (!Execute(m_database, "PRAGMA cache_size = 2")
            || !Execute(m_database, "BEGIN IMMEDIATE")) {
            return false;
        }
        for (int row = 0; row < rows; ++row) {
            if (!Insert(kFirstUncommittedVersion + row)) {
                return false;
            }
        }
        return true;
    }

private:
    sqlite3* m_database;
    sqlite3_stmt* m_insert = nullptr;
};

int Append(sqlite3* database, const char* mode, int count)
{
    Writer writer(database);
    if (!SetJournalMode(database, mode) || !writer.IsReady()) {
        return 3;
    }
    for (int version = 1; version <= count; ++version) {
        if (!writer.Commit(version)) {
            return 3;
        }
    }
    return 0;
}

// Each command is answered with one line once it is done.
// Where the answer to the command being handled goes.
std::string& AnswerPath()
{
    static std::string s_path;
    return s_path;
}

bool Answer(const std::string& line)
{
    const std::string part = AnswerPath() + ".part";
    {
        std::ofstream file(part);
        if (!(file << line << '\n')) {
            std::fprintf(stderr, "writer: cannot write %s\n", part.c_str());
            return false;
        }
    }
    if (std::rename(part.c_str(), AnswerPath().c_str()) != 0) {
        std::fprintf(stderr, "writer: cannot rename %s\n", part.c_str());
        return false;
    }
    return true;
}

bool Handle(sqlite3* database, Writer& writer, const std::string& line)
{
    const std::size_t space = line.find(' ');
    const std::string command = line.substr(0, space);
    const int number = space == std::string::npos ? 0 : std::atoi(line.c_str() + space + 1);
    if (command == "append") {
        return writer.Commit(number) && Answer("committed " + std::to_string(number));
    }
    if (command == "spill") {
        return writer.Spill(number) && Answer("spilled");
    }
    if (command == "lock") {
        return Execute(database, "BEGIN EXCLUSIVE") && Answer("locked");
    }
    if (command == "unlock") {
        return Execute(database, "COMMIT") && Answer("unlocked");
    }
    std::fprintf(stderr, "writer: unknown command '%s'\n", line.c_str());
    return false;
}

// The next command's line, or false once none came for kIdleLimitMs.
bool NextCommand(const std::string& folder, int number, std::string& line)
{
    const std::string path = folder + "/" + std::to_string(number);
    for (int waited = 0; waited < kIdleLimitMs; waited += kPollMs) {
        std::ifstream file(path);
        if (file && std::getline(file, line)) {
            file.close();
            std::remove(path.c_str());
            AnswerPath() = path + ".reply";
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    std::fprintf(stderr, "writer: no command %d in %s\n", number, folder.c_str());
    return false;
}

int Serve(sqlite3* database, const char* mode, const std::string& commands)
{
    Writer writer(database);
    if (!SetJournalMode(database, mode)
        || (IsWal(mode) && !Execute(database, "PRAGMA wal_autocheckpoint = 0"))
        || !writer.IsReady()) {
        return 3;
    }
    std::string line;
    for (int number = 1;; ++number) {
        if (!NextCommand(commands, number, line)) {
            return 3;
        }
        if (line == "quit") {
            return 0;
        }
        if (!Handle(database, writer, line)) {
            return 3;
        }
    }
}

// Removes the file, or makes sure none is there; on Windows a file a reader holds open is not
// removed, and the removal is tried again.
bool RemoveFile(const char* path)
{
#ifdef _WIN32
    for (int attempt = 0; attempt < kSwapAttempts; ++attempt) {
        if (DeleteFileA(path) || GetLastError() == ERROR_FILE_NOT_FOUND) {
            return true;
        }
        std::this_thread::yield();
    }
#else
    if (unlink(path) == 0 || errno == ENOENT) {
        return true;
    }
#endif
    std::fprintf(stderr, "writer: cannot remove %s\n", path);
    return false;
}

enum class Linked { Done, FileInTheWay, Failed };

Linked LinkInPlace(const char* source, const char* path)
{
#ifdef _WIN32
    if (CreateHardLinkA(path, source, nullptr)) {
        return Linked::Done;
    }
    return GetLastError() == ERROR_ALREADY_EXISTS ? Linked::FileInTheWay : Linked::Failed;
#else
    if (link(source, path) == 0) {
        return Linked::Done;
    }
    return errno == EEXIST ? Linked::FileInTheWay : Linked::Failed;
#endif
}

bool IsEmptyFile(const char* path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    return file && file.tellg() == 0;
}

int Swap(const char* path, const char* oldPath, const char* newPath, int count)
{
    int refused = 0;
    int empty = 0;
    for (int swap = 0; swap < count; ++swap) {
        const char* source = swap % 2 == 0 ? newPath : oldPath;
        if (!RemoveFile(path)) {
            return 3;
        }
        Linked linked = LinkInPlace(source, path);
        for (int attempt = 1; linked == Linked::FileInTheWay && attempt < kSwapAttempts;
             ++attempt) {
            ++refused;
            empty += IsEmptyFile(path) ? 1 : 0;
            if (!RemoveFile(path)) {
                return 3;
            }
            linked = LinkInPlace(source, path);
        }
        if (linked != Linked::Done) {
            std::fprintf(stderr, "writer: cannot link %s to %s\n", source, path);
            return 3;
        }
    }
    std::printf("swaps %d refused %d empty %d\n", count, refused, empty);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool append = argc == 5 && std::strcmp(argv[1], "append") == 0;
    const bool serve = argc == 5 && std::strcmp(argv[1], "serve") == 0;
    const bool swap = argc == 6 && std::strcmp(argv[1], "swap") == 0;
    if (!append && !serve && !swap) {
        std::fputs("usage: zemvo_library_writer append DATABASE journal|wal COUNT\n"
                   "       zemvo_library_writer serve DATABASE journal|wal COMMANDS\n"
                   "       zemvo_library_writer swap DATABASE OLD NEW COUNT\n",
                   stderr);
        return 2;
    }
    if (swap) {
        return Swap(argv[2], argv[3], argv[4], std::atoi(argv[5]));
    }
    sqlite3* database = nullptr;
    if (sqlite3_open_v2(argv[2], &database, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "writer: cannot open %s\n", argv[2]);
        sqlite3_close(database);
        return 3;
    }
    sqlite3_busy_timeout(database, kWriterBusyTimeoutMs);
    const int status = append ? Append(database, argv[3], std::atoi(argv[4]))
                              : Serve(database, argv[3], argv[4]);
    sqlite3_close(database);
    return status;
}

// Another process writing to a library database while the service reads it.
//   zemvo_library_writer append DATABASE journal|wal COUNT
//       appends versions 1..COUNT of component "7", one transaction each. Exit 0 when every
//       write went in.
//   zemvo_library_writer serve DATABASE journal|wal
//       keeps one connection open and takes commands from standard input, one per line,
//       answering each with one line once it is done:
//         append V   commits a row of component "7" at version V          -> "committed V"
//         spill N    begins a transaction and writes N uncommitted rows of component "7" at
//                    versions from 1000000 on, with a cache so small that changed pages reach
//                    the database file: killed now, the writer leaves a hot journal
//                                                                          -> "spilled"
//         lock       takes an exclusive lock and keeps it                  -> "locked"
//         unlock     commits, which gives the lock up                      -> "unlocked"
//         quit       closes the connection and exits 0
//       In WAL mode automatic checkpoints are off, so commits stay in the -wal file.
// Every field of a row names its version ("name-5", "pub-5", "cat-5"), so a reader can tell a
// whole row from a mixed one.

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Long enough that a reader never blocks a write into failure.
constexpr int kWriterBusyTimeoutMs = 30000;
constexpr int kFirstUncommittedVersion = 1000000;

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
bool Answer(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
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

int Serve(sqlite3* database, const char* mode)
{
    Writer writer(database);
    if (!SetJournalMode(database, mode)
        || (IsWal(mode) && !Execute(database, "PRAGMA wal_autocheckpoint = 0"))
        || !writer.IsReady()) {
        return 3;
    }
    std::string line;
    while (std::getline(std::cin, line) && line != "quit") {
        if (!Handle(database, writer, line)) {
            return 3;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool append = argc == 5 && std::strcmp(argv[1], "append") == 0;
    const bool serve = argc == 4 && std::strcmp(argv[1], "serve") == 0;
    if (!append && !serve) {
        std::fputs("usage: zemvo_library_writer append DATABASE journal|wal COUNT\n"
                   "       zemvo_library_writer serve DATABASE journal|wal\n",
                   stderr);
        return 2;
    }
    sqlite3* database = nullptr;
    if (sqlite3_open_v2(argv[2], &database, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "writer: cannot open %s\n", argv[2]);
        sqlite3_close(database);
        return 3;
    }
    sqlite3_busy_timeout(database, kWriterBusyTimeoutMs);
    const int status
        = append ? Append(database, argv[3], std::atoi(argv[4])) : Serve(database, argv[3]);
    sqlite3_close(database);
    return status;
}

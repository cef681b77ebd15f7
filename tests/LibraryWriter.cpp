// Another process writing to a library database while the service reads it.
//   zemvo_library_writer append DATABASE journal|wal COUNT
//       appends versions 1..COUNT of component "7", one transaction each; every field of a
//       row names its version ("name-5", "pub-5", "cat-5"). Exit 0 when every write went in.
//   zemvo_library_writer hold DATABASE MILLISECONDS
//       holds an exclusive lock for that long, printing "locked" once it has it.

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Long enough that a reader never blocks a write into failure.
constexpr int kWriterBusyTimeoutMs = 30000;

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

int Append(sqlite3* database, const char* mode, int count)
{
    const std::string journalMode = std::strcmp(mode, "wal") == 0 ? "WAL" : "DELETE";
    if (!Execute(database, "PRAGMA journal_mode = " + journalMode)) {
        return 3;
    }
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(
            database,
            "INSERT INTO ComponentId VALUES ('7', ?1, 'name-' || ?1, 'pub-' || ?1, 'cat-' || ?1)",
            -1, &insert, nullptr)
        != SQLITE_OK) {
        std::fprintf(stderr, "writer: %s\n", sqlite3_errmsg(database));
        return 3;
    }
    int status = 0;
    for (int version = 1; version <= count && status == 0; ++version) {
        const bool written = Execute(database, "BEGIN IMMEDIATE")
            && sqlite3_bind_int(insert, 1, version) == SQLITE_OK
            && sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK
            && Execute(database, "COMMIT");
        if (!written) {
            std::fprintf(stderr, "writer: version %d: %s\n", version, sqlite3_errmsg(database));
            status = 3;
        }
    }
    sqlite3_finalize(insert);
    return status;
}

int Hold(sqlite3* database, int milliseconds)
{
    if (!Execute(database, "BEGIN EXCLUSIVE")) {
        return 3;
    }
    std::puts("locked");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return Execute(database, "COMMIT") ? 0 : 3;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: zemvo_library_writer append DATABASE journal|wal COUNT\n"
                   "       zemvo_library_writer hold DATABASE MILLISECONDS\n",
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
    int status = 2;
    if (std::strcmp(argv[1], "append") == 0 && argc == 5) {
        status = Append(database, argv[3], std::atoi(argv[4]));
    } else if (std::strcmp(argv[1], "hold") == 0) {
        status = Hold(database, std::atoi(argv[3]));
    }
    sqlite3_close(database);
    return status;
}

#pragma once

// The lookup and the time stamp read done with the sqlite3 C library and C stdio alone, one
// function per step. The benchmarks, the step tables and the cold-start program all run these
// same functions, so a step's figures and the whole's come from the same code. No Qt in the
// steps: the cold-start program for raw SQLite links no Qt SQL; only their inputs, the query
// text and the relative paths, come from the library's layout through Qt Core.

#include "Steps.h"

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <string>

namespace zemvo::bench {

/// The five columns as they leave SQLite.
struct RawRow
{
    std::string id;
    int version = 0;
    std::string name;
    std::string publicCompId;
    std::string categoryCode;
};

/// One raw lookup: its inputs, set once, and the handles its steps pass on.
struct RawLookup
{
    std::string appDataFolder; ///< as the file system takes it
    std::string key;
    std::string relativePath; ///< the database below the key's folder
    std::string sql; ///< the service's lookup text, UTF-8
    std::string componentId;

    std::string path; ///< composed once here, and again by RawFindDatabase
    sqlite3* database = nullptr;
    sqlite3_stmt* statement = nullptr;
    RawRow row;

    /// The library of the key below the folder, both as the file system takes them.
    RawLookup(std::string folder, std::string libraryKey);
    RawLookup(const RawLookup&) = delete;
    RawLookup& operator=(const RawLookup&) = delete;
    ~RawLookup(); ///< finalizes and closes whatever a failed step left open
};

// Every step throws std::runtime_error when SQLite or the file system says no. These four are
// also run on their own, for one connection and one prepared statement for all lookups; the
// others are reached through the tables.
ZEMVO_BENCH_STEP void RawOpen(RawLookup& lookup);
ZEMVO_BENCH_STEP void RawPrepare(RawLookup& lookup);
ZEMVO_BENCH_STEP void RawBindAndStep(RawLookup& lookup);
ZEMVO_BENCH_STEP void RawReadColumns(RawLookup& lookup);

/// The calls the service's lookup makes, in its order: open, close, open, prepare, bind,
/// step, read the five columns, finalize, close.
void RawSameCalls(RawLookup& lookup);
/// The least a lookup needs: open, prepare, bind, step, read, finalize, close.
void RawOneOpen(RawLookup& lookup);

/// The raw counterpart of each step of the service's lookup, row for row with the Qt replay's
/// table (QtSteps.h). The file check is not part of RawSameCalls: it is SQLite's calls that
/// the headline compares.
constexpr std::size_t kLookupStepCount = 10;
extern const std::array<Step<RawLookup>, kLookupStepCount> kRawLookupSteps;

/// The time stamp file read with C stdio: its first line as a base-10 integer.
struct RawTimeStampRead
{
    std::string appDataFolder;
    std::string key;
    std::string relativePath;

    std::string path;
    std::FILE* file = nullptr;
    std::string content;
    std::string firstLine;
    long long value = 0;

    /// The time stamp of the key below the folder, both as the file system takes them.
    RawTimeStampRead(std::string folder, std::string libraryKey);
    RawTimeStampRead(const RawTimeStampRead&) = delete;
    RawTimeStampRead& operator=(const RawTimeStampRead&) = delete;
    ~RawTimeStampRead();
};

/// All the steps; the value lands in read.value.
void RawReadTimeStamp(RawTimeStampRead& read);

constexpr std::size_t kTimeStampStepCount = 7;
extern const std::array<Step<RawTimeStampRead>, kTimeStampStepCount> kRawTimeStampSteps;

} // namespace zemvo::bench

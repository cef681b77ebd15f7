#pragma once

// The lookup and the time stamp read done with the sqlite3 C library and C stdio alone, one
// function per step. The benchmarks, the step tables and the cold-start program all run these
// same functions, so a step's figures and the whole's come from the same code. No Qt here:
// the cold-start program for raw SQLite links no Qt SQL.

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <string>

// Out of line so that callgrind gives each step its own inclusive count.
#if defined(__GNUC__)
#define ZEMVO_BENCH_STEP __attribute__((noinline))
#else
#define ZEMVO_BENCH_STEP
#endif

// A step's table entry: its label, the function and the function's name for the profile.
#define ZEMVO_BENCH_STEP_ENTRY(label, function) \
    { \
        label, function, "zemvobench::" #function \
    }

namespace zemvobench {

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
    std::string appDataFolder; ///< UTF-8, as the file system takes it
    std::string key;
    std::string relativePath; ///< the database below the key's folder
    std::string sql; ///< the service's lookup text, UTF-8
    std::string componentId;

    std::string path; ///< set by RawFindDatabase, or by the caller once
    sqlite3* database = nullptr;
    sqlite3_stmt* statement = nullptr;
    RawRow row;

    RawLookup() = default;
    RawLookup(const RawLookup&) = delete;
    RawLookup& operator=(const RawLookup&) = delete;
    ~RawLookup(); ///< finalizes and closes whatever a failed step left open
};

using RawLookupStep = void (*)(RawLookup&);

/// A step and the label it has in the report. A null step is one the raw side does not need.
struct RawLookupStepEntry
{
    const char* label;
    RawLookupStep run;
    const char* function; ///< as callgrind names it
};

// Every step throws std::runtime_error when SQLite or the file system says no.
ZEMVO_BENCH_STEP void RawFindDatabase(RawLookup& lookup); ///< compose the path, access()
ZEMVO_BENCH_STEP void RawOpen(RawLookup& lookup);
ZEMVO_BENCH_STEP void RawCloseAndOpen(RawLookup& lookup);
ZEMVO_BENCH_STEP void RawPrepare(RawLookup& lookup);
ZEMVO_BENCH_STEP void RawBindAndStep(RawLookup& lookup);
ZEMVO_BENCH_STEP void RawReadColumns(RawLookup& lookup);
ZEMVO_BENCH_STEP void RawFinalize(RawLookup& lookup);
ZEMVO_BENCH_STEP void RawClose(RawLookup& lookup);

/// The calls the service's lookup makes, in its order: open, close, open, prepare, bind,
/// step, read the five columns, finalize, close.
void RawSameCalls(RawLookup& lookup);
/// The least a lookup needs: open, prepare, bind, step, read, finalize, close.
void RawOneOpen(RawLookup& lookup);

/// The raw counterpart of each step of the service's lookup, row for row with the Qt replay's
/// table (QtSteps.h). The file check is not part of RawSameCalls: it is SQLite's calls that
/// the headline compares.
constexpr std::size_t kLookupStepCount = 10;
extern const std::array<RawLookupStepEntry, kLookupStepCount> kRawLookupSteps;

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

    RawTimeStampRead() = default;
    RawTimeStampRead(const RawTimeStampRead&) = delete;
    RawTimeStampRead& operator=(const RawTimeStampRead&) = delete;
    ~RawTimeStampRead();
};

using RawTimeStampStep = void (*)(RawTimeStampRead&);

struct RawTimeStampStepEntry
{
    const char* label;
    RawTimeStampStep run;
    const char* function; ///< as callgrind names it
};

ZEMVO_BENCH_STEP void RawComposeTimeStampPath(RawTimeStampRead& read);
ZEMVO_BENCH_STEP void RawTimeStampCheckFile(RawTimeStampRead& read); ///< stat, S_ISREG
ZEMVO_BENCH_STEP void RawTimeStampOpen(RawTimeStampRead& read);
ZEMVO_BENCH_STEP void RawTimeStampReadAll(RawTimeStampRead& read);
ZEMVO_BENCH_STEP void RawTimeStampClose(RawTimeStampRead& read);
ZEMVO_BENCH_STEP void RawTimeStampFirstLine(RawTimeStampRead& read);
ZEMVO_BENCH_STEP void RawTimeStampParse(RawTimeStampRead& read);

/// All the steps; the value lands in read.value.
void RawReadTimeStamp(RawTimeStampRead& read);

constexpr std::size_t kTimeStampStepCount = 7;
extern const std::array<RawTimeStampStepEntry, kTimeStampStepCount> kRawTimeStampSteps;

} // namespace zemvobench

#pragma once

// Reading the time stamp file of a library, as GetLastSyncTimeStamp does. Shared by the service
// and its tests; not installed and not part of the API.

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

namespace qorv::TimeStampFile {

/// What a reading came to: the time stamp, or -1 and the message of the failure.
struct Reading
{
    std::int64_t timeStamp = -1;
    std::wstring errorMessage; ///< empty on success
    QString path; ///< the file read; empty when composing its path failed
};

/// Reads the time stamp of the file at the path composePath gives. An exception derived from
/// std::exception, composePath's own among them, fails with the exception's text: a path that
/// was never composed is not a missing file.
Reading Read(const std::function<QString()>& composePath);

} // namespace qorv::TimeStampFile

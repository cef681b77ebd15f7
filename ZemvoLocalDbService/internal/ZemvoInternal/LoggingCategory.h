#pragma once

// The name of the service's Qt logging category. Shared by the service and the diagnostic
// program of this repository; not installed and not part of the API.
//
// Switched like a Qt module's category: QT_LOGGING_RULES="qorv.zemvo.localdb.debug=true" shows
// why each lookup, time stamp read or hand-over came back empty or failed; warnings, on by
// default, only say what a host has to fix.

namespace qorv::LoggingCategory {

inline const char* Name()
{
    return "qorv.zemvo.localdb";
}

} // namespace qorv::LoggingCategory

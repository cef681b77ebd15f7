#pragma once

#include "BenchmarkLibrary.h"

#include <QString>

namespace zemvobench {

/// Replays the service's lookup with the same Qt calls, one step at a time, timing each, and
/// times the service itself in the same run. Writes the figures as JSON to the file.
void WriteLookupSteps(const BenchmarkLibrary& library, const QString& appDataFolder,
                      long long lookups, const QString& outputPath);

} // namespace zemvobench

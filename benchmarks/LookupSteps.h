#pragma once

#include "BenchmarkLibrary.h"

#include <QString>

namespace zemvo::bench {

/// Times each step of the service's lookup and of its time stamp read, replayed with the same
/// Qt calls, and each step of their raw counterparts, taking turns with the service itself in
/// the same run. Checks on every turn that all three give the same record and time stamp.
/// Writes the figures as JSON to the file.
///
/// The measured turns run inside MeasureLookupTurns and MeasureTimeStampTurns, after a few
/// turns to warm up, so that callgrind can count them alone (--toggle-collect).
void WriteLookupSteps(const BenchmarkLibrary& library, long long lookups,
                      const QString& outputPath);

} // namespace zemvo::bench

#pragma once

#include "LibraryCheck.h"

#include <ZemvoLocalDbService/private/ComponentLookup_p.h>

#include <QString>

// Judging what the examination found: the problems, each with what to do about it, the notes,
// and the verdict. Reads no file.

namespace zemvo::localdb {

struct Environment;

/// The problems and notes of what the files alone show: no database, no regular file, a
/// journal or a WAL library in a folder SQLite cannot write.
void JudgeFiles(const Environment& environment, LibraryFindings& findings);

/// Every problem and note of the findings, the most serious problems first.
void JudgeLibrary(const Environment& environment, LibraryFindings& findings);

/// What to do about a lookup that failed on what the file holds, by its cause and SQLite's
/// result code; empty where the program knows nothing to do.
QString FixOfFailedLookup(const QString& databasePath, qorv::LookupCause cause, int resultCode);

} // namespace zemvo::localdb

#pragma once

#include "LibraryCheck.h"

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

/// The problems that make every lookup fail before its query does: the database does not open,
/// is damaged or has no table. False where no query can run: the rest is not judged.
bool JudgeReadable(LibraryFindings& findings);

} // namespace zemvo::localdb

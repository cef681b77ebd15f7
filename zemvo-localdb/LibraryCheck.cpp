#include "LibraryCheck.h"

#include "Environment.h"
#include "LibraryExamination.h"
#include "LibraryJudgement.h"

#include <algorithm>

namespace zemvo::localdb {

LibraryFindings CheckLibrary(const Environment& environment, const std::wstring& libraryKey)
{
    LibraryFindings findings = ExamineFiles(environment, libraryKey);
    // Without a regular file there is nothing to open: opening would only create a missing
    // file or block on a FIFO.
    if (findings.databaseIsRegularFile && environment.driverAvailable) {
        ExamineDatabase(findings);
    }
    ExamineTimeStamp(libraryKey, findings);
    JudgeLibrary(environment, findings);
    return findings;
}

QString LookupFix(const Environment& environment, const std::wstring& libraryKey,
                  const qorv::LookupOutcome& outcome)
{
    LibraryFindings findings = ExamineFiles(environment, libraryKey);
    // A journal the lookup could not roll back; check tells it from a finished one by reading.
    findings.hotJournal = IsNonEmptyRegularFile(JournalPath(findings.databasePath));
    JudgeFiles(environment, findings);
    const auto problem = std::find_if(findings.problems.begin(), findings.problems.end(),
                                      [](const Problem& found) { return found.unusable; });
    if (problem != findings.problems.end()) {
        return problem->fix;
    }
    QString fix = FixOfFailedLookup(findings.databasePath, outcome.cause, outcome.ResultCode());
    if (fix.isEmpty() || outcome.ResultCode() == kSqliteBusy) {
        return fix;
    }
    // The query failed on what the file holds: only the whole examination tells which of its
    // problems comes first (a damaged file may also lack its table). That costs a check, but
    // only for a library no lookup can read.
    const LibraryFindings examined = CheckLibrary(environment, libraryKey);
    return examined.Usable() ? fix : examined.problems.front().fix;
}

} // namespace zemvo::localdb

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

LookupAdvice AdviseOnFailedLookup(const Environment& environment, const std::wstring& libraryKey,
                                  const qorv::LookupOutcome& outcome)
{
    LookupAdvice advice { ExamineFiles(environment, libraryKey), QString() };
    LibraryFindings& findings = advice.findings;
    // A journal the lookup could not roll back; check tells it from a finished one by reading.
    findings.hotJournal = IsNonEmptyRegularFile(JournalPath(findings.databasePath));
    JudgeFiles(environment, findings);
    const auto problem = std::find_if(findings.problems.begin(), findings.problems.end(),
                                      [](const Problem& found) { return found.unusable; });
    if (problem != findings.problems.end()) {
        advice.fix = problem->fix;
        return advice;
    }
    advice.fix = FixOfFailedLookup(findings.databasePath, outcome.cause, outcome.ResultCode());
    if (advice.fix.isEmpty() || outcome.ResultCode() == kSqliteBusy) {
        return advice;
    }
    // The query failed on what the file holds: only the whole examination tells which of its
    // problems comes first (a damaged file may also lack its table). That costs a check, but
    // only for a library no lookup can read.
    findings = CheckLibrary(environment, libraryKey);
    if (!findings.Usable()) {
        advice.fix = findings.problems.front().fix;
    }
    return advice;
}

QString LookupFix(const Environment& environment, const std::wstring& libraryKey,
                  const qorv::LookupOutcome& outcome)
{
    return AdviseOnFailedLookup(environment, libraryKey, outcome).fix;
}

} // namespace zemvo::localdb

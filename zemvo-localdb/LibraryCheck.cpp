#include "LibraryCheck.h"

#include "Environment.h"
#include "LibraryExamination.h"
#include "LibraryJudgement.h"

#include <ZemvoInternal/LookupOutcome.h>
#include <ZemvoInternal/ServiceMessages.h>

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

namespace {

// The fix of the first problem that makes lookups fail; empty without one.
QString FirstUnusableFix(const LibraryFindings& findings)
{
    const auto problem = std::find_if(findings.problems.begin(), findings.problems.end(),
                                      [](const Problem& found) { return found.unusable; });
    return problem != findings.problems.end() ? problem->fix : QString();
}

} // namespace

LookupAdvice AdviseOnFailedLookup(const Environment& environment, const std::wstring& libraryKey,
                                  const qorv::LookupOutcome& outcome)
{
    LookupAdvice advice { ExamineFiles(environment, libraryKey), QString() };
    LibraryFindings& findings = advice.findings;
    // A journal the lookup could not roll back; check tells it from a finished one by reading.
    findings.hotJournal = IsNonEmptyRegularFile(JournalPath(findings.databasePath));
    JudgeFiles(environment, findings);
    advice.fix = FirstUnusableFix(findings);
    if (!advice.fix.isEmpty()) {
        return advice;
    }
    advice.fix = qorv::ServiceMessages::LookupFix(outcome.cause, outcome.ResultCode(),
                                                  findings.databasePath);
    if (advice.fix.isEmpty() || outcome.ResultCode() == qorv::SqliteResultCode::Busy
        || !findings.databaseIsRegularFile || !environment.driverAvailable) {
        return advice;
    }
    // The query failed on what the file holds, which may have a problem that comes first (a
    // damaged file may also lack its table): only what tells that is read.
    ExamineDatabase(findings, Reading::Readability);
    JudgeReadable(findings);
    const QString ofDatabase = FirstUnusableFix(findings);
    if (!ofDatabase.isEmpty()) {
        advice.fix = ofDatabase;
    }
    return advice;
}

QString LookupFix(const Environment& environment, const std::wstring& libraryKey,
                  const qorv::LookupOutcome& outcome)
{
    return AdviseOnFailedLookup(environment, libraryKey, outcome).fix;
}

} // namespace zemvo::localdb

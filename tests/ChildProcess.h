#pragma once

#include <QProcess>

namespace zemvo::test {

/// The line a test prints when a process it started never ran, scripts/windows-test reads it.
inline constexpr char kChildNeverRan[] = "zemvo-test: a child process never ran:";

/// Under wine on a busy machine the loader was seen to end a new process before its first
/// instruction: CreateProcess fails, or the process exits with STATUS_DLL_INIT_FAILED. Says so
/// on the test's output, so that the run can tell this from a failure of the program; nothing
/// elsewhere, where neither happens to a program that exists.
void NoteIfNeverRan(const QProcess& process);

} // namespace zemvo::test

/*
 * Turns a QProcess that never got to run into one line on standard output on Windows, and does
 * nothing elsewhere.
 */
#include "ChildProcess.h"

#include <iostream>

namespace zemvo::test {

void NoteIfNeverRan(const QProcess& process)
{
#ifdef _WIN32
    constexpr unsigned kDllInitFailed = 0xC0000142u;
    const bool failedToStart = process.error() == QProcess::FailedToStart;
    // exitCode() is signed and holds only after the end, hence the state check and the cast.
    const bool loaderEnded = process.state() == QProcess::NotRunning
        && static_cast<unsigned>(process.exitCode()) == kDllInitFailed;
    if (failedToStart || loaderEnded) {
        std::cout << kChildNeverRan << ' ' << process.program().toStdString()
                  << (failedToStart ? " (failed to start)" : " (STATUS_DLL_INIT_FAILED)")
                  << std::endl;
    }
#else
    static_cast<void>(process);
#endif
}

} // namespace zemvo::test

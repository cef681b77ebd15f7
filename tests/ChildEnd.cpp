// Ends as told, so that a test can see how a process it started ended:
//   zemvo_child_end exit CODE    exits with CODE (decimal or 0x hex; all 32 bits on Windows)
//   zemvo_child_end crash        ends as a crash does: a signal, on Windows the exit status of
//                                an access violation (without starting a debugger, as wine's
//                                would for a real one)
//   zemvo_child_end sleep        sleeps for a minute, for a test that gives up waiting sooner

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "exit") == 0) {
        const unsigned long code = std::strtoul(argv[2], nullptr, 0);
#ifdef _WIN32
        ExitProcess(static_cast<UINT>(code));
#else
        return static_cast<int>(code & 0xffU);
#endif
    }
    if (argc == 2 && std::strcmp(argv[1], "crash") == 0) {
#ifdef _WIN32
        constexpr UINT kAccessViolation = 0xC0000005U;
        TerminateProcess(GetCurrentProcess(), kAccessViolation);
#else
        std::raise(SIGSEGV);
#endif
        return 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "sleep") == 0) {
        std::this_thread::sleep_for(std::chrono::minutes(1));
        return 0;
    }
    return 2;
}

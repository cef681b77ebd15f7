// A host in miniature that loads a library before its first Get of the service, as a host of
// the other Qt major loads that Qt, and then calls Get twice.
//   zemvo_mixed_qt_probe [LIBRARY]
// LIBRARY by name or path; exit status 3 when it does not load. Qt's messages go where Qt's own
// handler sends them: standard error (on Windows with QT_FORCE_STDERR_LOGGING=1 set).

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <QString>

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// Kept loaded until the process ends, as a host keeps its Qt.
bool Load(const char* library)
{
#if defined(_WIN32)
    return LoadLibraryW(reinterpret_cast<const wchar_t*>(QString::fromLocal8Bit(library).utf16()))
        != nullptr;
#else
    return dlopen(library, RTLD_NOW | RTLD_LOCAL) != nullptr;
#endif
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && !Load(argv[1])) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 3;
    }
    const qorv::ZemvoLocalDbService* first = qorv::ZemvoLocalDbService::Get();
    const bool same = qorv::ZemvoLocalDbService::Get() == first;
    std::printf("%s\n", first && same ? "one instance" : "no instance");
    return 0;
}

#include <ZemvoInternal/LoadedQtCore.h>

#include <algorithm>
#include <iterator>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__)
#include <dlfcn.h>
#endif

namespace qorv::LoadedQtCore {

namespace {

// Each major's Core by the name the loader knows it by, 5 first; on Windows also the debug
// build's. Elsewhere the service does not look.
#if defined(_WIN32)
using Name = const wchar_t*;
const Name kNames[][2]
    = { { L"Qt5Core.dll", L"Qt5Cored.dll" }, { L"Qt6Core.dll", L"Qt6Cored.dll" } };

// GetModuleHandleW finds a loaded module by its base name, wherever it was loaded from, and
// takes no reference.
bool IsLoaded(Name name)
{
    return GetModuleHandleW(name) != nullptr;
}

QString Text(Name name)
{
    return QString::fromWCharArray(name);
}
#elif defined(__linux__)
using Name = const char*;
const Name kNames[][2] = { { "libQt5Core.so.5", nullptr }, { "libQt6Core.so.6", nullptr } };

// With RTLD_NOLOAD the loader only answers whether an object of that name or SONAME is in the
// process; the reference it then takes is given back at once.
bool IsLoaded(Name name)
{
    void* handle = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) {
        return false;
    }
    dlclose(handle);
    return true;
}

QString Text(Name name)
{
    return QString::fromLatin1(name);
}
#endif

} // namespace

QString FileName(int major)
{
#if defined(_WIN32) || defined(__linux__)
    constexpr int first = 5;
    constexpr int count = static_cast<int>(std::size(kNames));
    if (major < first || major >= first + count) {
        return QString();
    }
    const auto& names = kNames[major - first];
    const auto* found = std::find_if(std::begin(names), std::end(names),
                                     [](Name name) { return name && IsLoaded(name); });
    if (found != std::end(names)) {
        return Text(*found);
    }
#else
    static_cast<void>(major);
#endif
    return QString();
}

} // namespace qorv::LoadedQtCore

/*
 * Works out the application-data folder from environment variables, read anew at each call. A
 * value in QORV_LOCAL_APPDATA wins and is returned as it is; otherwise "/Qorv" is appended to the
 * platform's usual place. A variable that is unset and one that is empty count the same.
 */
#include <Qorv.Tools/PathUtils.h>

#include <cstdlib>

namespace qorv {

namespace {

#ifdef _WIN32
std::wstring Variable(const wchar_t* name)
{
    const wchar_t* value = _wgetenv(name);
    return value ? std::wstring(value) : std::wstring();
}
#else
// The environment holds UTF-8 on the systems this platform runs on; a byte that does not
// decode stands for itself.
std::wstring FromUtf8(const std::string& bytes)
{
    std::wstring text;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The high bits of the lead byte give the length of the sequence; 0 marks a byte that
        // cannot begin one, such as 0x80.
        const std::size_t length = lead < 0x80 ? 1
            : lead >> 5 == 0x6                 ? 2
            : lead >> 4 == 0xE                 ? 3
            : lead >> 3 == 0x1E                ? 4
                                               : 0;
        bool valid = length != 0 && i + length <= bytes.size();
        // The mask strips the length bits. For C3 A9 it leaves 3, and the loop makes (3 << 6) |
        // 0x29 = 0xE9.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            // One byte is consumed, not the whole failed sequence, so C3 41 gives U+00C3 and then
            // a proper "A".
            text.push_back(static_cast<wchar_t>(lead));
            ++i;
            continue;
        }
        text.push_back(static_cast<wchar_t>(code));
        i += length;
    }
    return text;
}

std::wstring Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? FromUtf8(value) : std::wstring();
}
#endif

} // namespace

std::wstring PathUtils::GetAppDataLocalAppFolderPath()
{
#ifdef _WIN32
    const std::wstring setting = Variable(L"QORV_LOCAL_APPDATA");
    if (!setting.empty()) {
        return setting;
    }
    return Variable(L"LOCALAPPDATA") + L"/Qorv";
#else
    const std::wstring setting = Variable("QORV_LOCAL_APPDATA");
    if (!setting.empty()) {
        return setting;
    }
    const std::wstring dataHome = Variable("XDG_DATA_HOME");
    if (!dataHome.empty()) {
        return dataHome + L"/Qorv";
    }
    return Variable("HOME") + L"/.local/share/Qorv";
#endif
}

} // namespace qorv

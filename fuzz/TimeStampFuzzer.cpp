// Any bytes as the time stamp file: GetLastSyncTimeStamp answers the value that the file's rules
// give, read here from the bytes apart from Qt, with an empty message, or -1 with the message
// for a first line that is no time stamp; and it leaves the file as it was.

#include "FuzzHost.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

using zemvo::fuzz::Fail;
using zemvo::fuzz::FuzzHost;

namespace {

using namespace std::string_view_literals;

bool SkipPrefix(std::string_view& text, std::string_view prefix)
{
    if (text.substr(0, prefix.size()) != prefix) {
        return false;
    }
    text.remove_prefix(prefix.size());
    return true;
}

// The blanks allowed round the digits, as UTF-8: ASCII's white space, and with Qt 5 Unicode's.
bool SkipBlank(std::string_view& text)
{
    static constexpr std::string_view asciiBlanks[]
        = { "\t"sv, "\n"sv, "\v"sv, "\f"sv, "\r"sv, " "sv };
    static constexpr std::string_view unicodeBlanks[] = {
        "\u0085"sv, "\u00A0"sv, "\u1680"sv, "\u2000"sv, "\u2001"sv, "\u2002"sv, "\u2003"sv,
        "\u2004"sv, "\u2005"sv, "\u2006"sv, "\u2007"sv, "\u2008"sv, "\u2009"sv, "\u200A"sv,
        "\u2028"sv, "\u2029"sv, "\u202F"sv, "\u205F"sv, "\u3000"sv,
    };
    const auto skip = [&text](std::string_view blank) {
        return SkipPrefix(text, blank);
    };
    return std::any_of(std::begin(asciiBlanks), std::end(asciiBlanks), skip)
        || (QT_VERSION_MAJOR == 5
            && std::any_of(std::begin(unicodeBlanks), std::end(unicodeBlanks), skip));
}

void SkipBlanks(std::string_view& text)
{
    while (SkipBlank(text)) { }
}

// The first line up to a NUL, after one byte-order mark at the start of the file: blanks, a
// sign, ASCII digits of a signed 64-bit value, blanks.
std::optional<std::int64_t> TimeStampByTheRules(std::string_view content)
{
    std::string_view text = content.substr(0, content.find("\r\n"sv));
    text = text.substr(0, text.find('\0'));
    SkipPrefix(text, "\xEF\xBB\xBF"sv);
    SkipBlanks(text);
    bool negative = false;
    if (SkipPrefix(text, "-"sv)) {
        negative = true;
    } else if (!SkipPrefix(text, "+"sv) && QT_VERSION_MAJOR == 5) {
        // Qt 5 takes U+2212 MINUS SIGN for the sign too.
        negative = SkipPrefix(text, "\u2212"sv);
    }
    const std::uint64_t limit = negative
        ? std::uint64_t { 1 } << 63
        : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t magnitude = 0;
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        const auto digit = static_cast<std::uint64_t>(text[digits] - '0');
        if (magnitude > (limit - digit) / 10) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + digit;
        ++digits;
    }
    if (digits == 0) {
        return std::nullopt;
    }
    text.remove_prefix(digits);
    SkipBlanks(text);
    if (!text.empty()) {
        return std::nullopt;
    }
    if (!negative) {
        return static_cast<std::int64_t>(magnitude);
    }
    // -2^63 has no positive counterpart: negate in unsigned arithmetic.
    return static_cast<std::int64_t>(~magnitude + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzHost& host = FuzzHost::Instance();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    host.Place(host.TimeStampPath(), bytes);

    std::wstring message = L"left over";
    const std::int64_t timeStamp
        = qorv::ZemvoLocalDbService::Get()->GetLastSyncTimeStamp(host.Key(), message);

    const std::optional<std::int64_t> expected
        = TimeStampByTheRules(std::string_view(bytes.constData(), size));
    if (expected) {
        // A stored -1 is a value too: -1 with an empty message.
        if (timeStamp != *expected || !message.empty()) {
            Fail("the file holds a time stamp, but it was not answered as stored");
        }
    } else if (timeStamp != -1 || message != L"fail to parse time stamp to int64_t") {
        Fail("the file holds no time stamp, but it was not refused as one that does not parse");
    }
    if (FuzzHost::Read(host.TimeStampPath()) != bytes) {
        Fail("the time stamp file changed");
    }
    return 0;
}

#pragma once

// How a std::wstring of the API becomes a QString, every code unit kept. Shared by the
// service and the diagnostic program; not installed and not part of the API.
//
// QString::fromStdWString reads its input the way a file is read: Qt's UTF-32 decoder (16-bit
// wchar_t: its UTF-16 decoder) takes a leading U+FEFF for a byte-order mark and drops it, and
// a leading byte-swapped mark (0xFFFE0000, on Windows U+FFFE) makes it swap every unit that
// follows. A key or an id is never such a file: "\uFEFF7" would name "7". The way back,
// QString::toStdWString, reads and writes no mark and needs nothing of this.

#include <QChar>
#include <QString>

#include <cwchar>
#include <string>

namespace qorv::WideText {

/// The text with every code unit as it stands. Lone surrogates and (with 32-bit wchar_t)
/// values beyond U+10FFFF come out as Qt's own conversion makes them.
inline QString FromWide(const std::wstring& text)
{
#if WCHAR_MAX <= 0xFFFF
    // Already UTF-16: the units are copied, none read as a mark.
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<int>(text.size()));
#else
    constexpr wchar_t byteOrderMark = 0xFEFF;
    constexpr auto swappedMark = static_cast<wchar_t>(0xFFFE0000U);
    if (text.empty() || (text.front() != byteOrderMark && text.front() != swappedMark)) {
        return QString::fromStdWString(text);
    }
    // Qt's decoder takes the first unit for a mark only: given a mark of the native order in
    // front, it drops that one and reads the text after it unit by unit, in that order.
    return QString::fromStdWString(byteOrderMark + text);
#endif
}

/// Whether SQLite takes the text bound as a value unchanged. Qt's SQLite driver binds a
/// QString with sqlite3_bind_text16, and SQLite reads a leading U+FEFF there as a byte-order
/// mark of the native order and drops it, and a leading U+FFFE as one of the other order and
/// swaps the bytes of every unit after it: "\uFFFE7" would be searched as U+3700.
inline bool BindsUnchanged(const QString& text)
{
    return text.isEmpty() || (text.front().unicode() != 0xFEFF && text.front().unicode() != 0xFFFE);
}

} // namespace qorv::WideText

#pragma once

// A file's path as the "file:" URI SQLite opens on a connection with QSQLITE_OPEN_URI: Qt's
// driver passes SQLite's open parameters (mode=rw, immutable=1) through such a name alone.
// Shared by the service and the diagnostic program; not installed and not part of the API.

#include <QByteArray>
#include <QChar>
#include <QString>

namespace qorv::SqliteUri {

/// How the path reads: POSIX, or Windows with its drive letters, UNC names and backslashes.
enum class PathStyle { Posix, Windows };

#ifdef _WIN32
constexpr PathStyle kNativeStyle = PathStyle::Windows;
#else
constexpr PathStyle kNativeStyle = PathStyle::Posix;
#endif

/// The URI of the file at the path, the parameters (already encoded, "a=1&b=2") after a '?'.
///
/// SQLite reads '?' in a URI as the start of its parameters, '#' as the start of a fragment and
/// '%HH' as the byte HH of the path's UTF-8: every byte but an ASCII letter, digit, "-._~", '/'
/// or ':' is written as '%HH', so the path comes back byte for byte. An absolute path gets the
/// empty authority ("file:///x"); a relative one none ("file:x"), and stays relative.
///
/// Windows: SQLite finds a drive only after a slash ("file:///C:/x") and names the file with
/// forward slashes, which Windows takes as separators as it takes backslashes: backslashes
/// become slashes. A UNC name keeps its two slashes inside the path ("file:////server/share"),
/// since SQLite refuses an authority other than "localhost".
inline QString FromPath(const QString& path, const QString& parameters,
                        PathStyle style = kNativeStyle)
{
    QString name = path;
    if (style == PathStyle::Windows) {
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    const bool drive = style == PathStyle::Windows && name.size() >= 2
        && name.at(1) == QLatin1Char(':') && name.at(0).unicode() < 0x80 && name.at(0).isLetter();
    QByteArray uri("file:");
    if (drive) {
        uri += "///";
    } else if (name.startsWith(QLatin1Char('/'))) {
        uri += "//";
    }
    const QByteArray bytes = name.toUtf8();
    uri.reserve(uri.size() + bytes.size() * 3 + parameters.size() + 1);
    constexpr char hexDigits[] = "0123456789ABCDEF";
    for (const char byte : bytes) {
        const auto unit = static_cast<unsigned char>(byte);
        const bool plain = (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z')
            || (unit >= '0' && unit <= '9') || unit == '-' || unit == '.' || unit == '_'
            || unit == '~' || unit == '/' || unit == ':';
        if (plain) {
            uri += byte;
        } else {
            uri += '%';
            uri += hexDigits[unit >> 4];
            uri += hexDigits[unit & 0x0f];
        }
    }
    if (!parameters.isEmpty()) {
        uri += '?';
        uri += parameters.toUtf8();
    }
    return QString::fromLatin1(uri);
}

/// Opens the file read-write, never creating it: SQLite's open parameter "mode=rw".
inline QString ReadWriteParameters()
{
    return QStringLiteral("mode=rw");
}

/// Qt's SQLite driver reads the database name as a URI.
inline QString UriConnectOption()
{
    return QStringLiteral("QSQLITE_OPEN_URI");
}

} // namespace qorv::SqliteUri

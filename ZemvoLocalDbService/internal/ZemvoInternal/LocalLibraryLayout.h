#pragma once

// Where a local library's files lie and how its database is read. Shared by the service and
// the diagnostic program of this repository; not installed and not part of the API.

#include "WideText.h"

#include <QString>

#include <string>

namespace qorv::LocalLibraryLayout {

/// The Qt SQL driver every library connection uses.
inline QString DriverName()
{
    return QStringLiteral("QSQLITE");
}

/// Debian's package of that driver, for the Qt major this is built with.
inline QString DriverPackageOnDebian()
{
    return QStringLiteral("libqt%1sql%1-sqlite").arg(QT_VERSION_MAJOR);
}

inline QString DatabaseRelativePath()
{
    return QStringLiteral("ProductLibrary/ProductLibrary.db3");
}

inline QString TimeStampRelativePath()
{
    return QStringLiteral("ProductLibrary/time.txt");
}

/// The lookup of the newest row of a component; the one placeholder takes the component id.
inline QString NewestRowQuery()
{
    return QStringLiteral("SELECT * FROM ComponentId WHERE Id = ? ORDER BY Version DESC LIMIT 1");
}

inline QString ComponentTable()
{
    return QStringLiteral("ComponentId");
}

inline QString IdColumn()
{
    return QStringLiteral("Id");
}
inline QString VersionColumn()
{
    return QStringLiteral("Version");
}
inline QString NameColumn()
{
    return QStringLiteral("Name");
}
inline QString PublicCompIdColumn()
{
    return QStringLiteral("PublicCompId");
}
inline QString CategoryCodeColumn()
{
    return QStringLiteral("CategoryCode");
}

/// Folder, slash, key, slash, relative path. The three go into the template in one
/// substitution, so text they bring along (a "%1", a backslash) is never read as a place
/// marker and stays as it is.
inline QString ComposeLocalPath(const QString& appDataFolder, const std::wstring& libraryKey,
                                const QString& relativePath)
{
    return QStringLiteral("%1/%2/%3")
        .arg(appDataFolder, WideText::FromWide(libraryKey), relativePath);
}

} // namespace qorv::LocalLibraryLayout

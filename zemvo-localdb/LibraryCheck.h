#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace zemvolocaldb {

/// What the check of one key's local library found.
struct LibraryFindings
{
    struct Column
    {
        QString name;
        bool exists = false;
    };

    QString databasePath;
    bool databaseExists = false;
    QString timeStampPath;
    bool timeStampExists = false;

    bool databaseOpens = false;
    QString databaseError; ///< why it does not open, when it does not
    bool tableExists = false;
    std::vector<Column> columns; ///< the five the service reads, in its order
    std::int64_t rowCount = -1; ///< -1 when the table cannot be counted
    std::int64_t distinctIdCount = -1;

    QStringList queryPlan; ///< EXPLAIN QUERY PLAN of the service's lookup
    bool indexed = false;
    QString suggestedIndex; ///< the index to add when the lookup is not served by one

    std::int64_t timeStamp = -1;
    QString timeStampError;

    bool AllColumnsExist() const;
    /// Lookups and the time stamp work.
    bool Usable() const;
};

/// Examines the key's library without touching the service's connection: a read-only
/// connection of its own, removed again afterwards. Reads the time stamp through the service.
LibraryFindings CheckLibrary(const QString& appDataFolder, const std::wstring& libraryKey);

} // namespace zemvolocaldb

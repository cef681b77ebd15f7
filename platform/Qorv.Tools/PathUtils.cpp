#include "PathUtils.h"

#include <QStandardPaths>
#include <QString>

namespace qorv {

namespace {
const char kAppDataVariable[] = "QORV_LOCAL_APPDATA";
}

std::wstring PathUtils::GetAppDataLocalAppFolderPath()
{
    // qEnvironmentVariable decodes the value as the platform does for file names.
    const QString configured = qEnvironmentVariable(kAppDataVariable);
    if (!configured.isEmpty()) {
        return configured.toStdWString();
    }
    const QString genericData
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return (genericData + QStringLiteral("/Qorv")).toStdWString();
}

} // namespace qorv

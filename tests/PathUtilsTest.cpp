#include <Qorv.Tools/PathUtils.h>

#include <QByteArray>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// Sets (or, with a null value, unsets) an environment variable for one scope.
class EnvironmentOverride
{
public:
    EnvironmentOverride(const char* name, const QByteArray& value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_original(qgetenv(name))
    {
        Apply(value.isNull() ? nullptr : &value);
    }
    ~EnvironmentOverride() { Apply(m_wasSet ? &m_original : nullptr); }

    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    void Apply(const QByteArray* value) const
    {
        if (value) {
            qputenv(m_name, *value);
        } else {
            qunsetenv(m_name);
        }
    }

    const char* m_name;
    bool m_wasSet;
    QByteArray m_original;
};

std::wstring Folder()
{
    return qorv::PathUtils::GetAppDataLocalAppFolderPath();
}

TEST(PathUtilsTest, SettingIsTakenAsItStands)
{
    const EnvironmentOverride setting("QORV_LOCAL_APPDATA", "C:\\Users\\u\\%1/数据/");
    EXPECT_EQ(Folder(), L"C:\\Users\\u\\%1/数据/");
}

TEST(PathUtilsTest, SettingIsReadOnEveryCall)
{
    const EnvironmentOverride first("QORV_LOCAL_APPDATA", "/first");
    EXPECT_EQ(Folder(), L"/first");
    const EnvironmentOverride second("QORV_LOCAL_APPDATA", "/second");
    EXPECT_EQ(Folder(), L"/second");
}

#ifndef Q_OS_WIN
TEST(PathUtilsTest, WithoutTheSettingUsesTheXdgDataFolder)
{
    const EnvironmentOverride empty("QORV_LOCAL_APPDATA", "");
    const EnvironmentOverride xdg("XDG_DATA_HOME", "/xdg/data");
    EXPECT_EQ(Folder(), L"/xdg/data/Qorv");
}

TEST(PathUtilsTest, WithoutAnySettingUsesTheHomeDataFolder)
{
    const EnvironmentOverride unset("QORV_LOCAL_APPDATA", QByteArray());
    const EnvironmentOverride xdg("XDG_DATA_HOME", QByteArray());
    EXPECT_EQ(Folder(), (QDir::homePath() + QStringLiteral("/.local/share/Qorv")).toStdWString());
}
#endif

} // namespace

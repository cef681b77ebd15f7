/*
 * Checks which folder is chosen for application data: QORV_LOCAL_APPDATA as it stands when it
 * holds text, otherwise the platform's own data folder with "/Qorv" added. Each test changes the
 * environment of the whole process through scoped overrides, which put the former values back in
 * reverse order, and then asks for the folder. The fallback tests differ between Windows and other
 * platforms.
 */
#include <Qorv.Tools/PathUtils.h>
#include <ZemvoSupport/ProcessEnvironment.h>

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

namespace {

// Sets (or, with a null value, unsets) an environment variable for one scope.
class EnvironmentOverride
{
public:
    // The former state is read in the initialisers, before the body changes the variable.
    EnvironmentOverride(const char* name, const QString& value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_original(qEnvironmentVariable(name))
    {
        // Null and empty differ here: QString() unsets the variable, while QStringLiteral("") sets
        // it to an empty text.
        Apply(value.isNull() ? nullptr : &value);
    }
    // m_wasSet keeps a variable that was set but empty from being removed instead of restored.
    ~EnvironmentOverride() { Apply(m_wasSet ? &m_original : nullptr); }

    // A copy would restore the variable a second time, possibly over a later override.
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    void Apply(const QString* value) const
    {
        if (value) {
            zemvo::support::ProcessEnvironment::Set(m_name, *value);
        } else {
            qunsetenv(m_name);
        }
    }

    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* m_name;
    bool m_wasSet;
    QString m_original;
};

std::wstring Folder()
{
    return qorv::PathUtils::GetAppDataLocalAppFolderPath();
}

TEST(PathUtilsTest, SettingIsTakenAsItStands)
{
    // The mixed separators, the "%1", the non-ASCII letters and the final slash must all come back
    // unchanged, with no "/Qorv" added.
    const EnvironmentOverride setting("QORV_LOCAL_APPDATA",
                                      QStringLiteral("C:\\Users\\u\\%1/数据/"));
    EXPECT_EQ(Folder(), L"C:\\Users\\u\\%1/数据/");
}

TEST(PathUtilsTest, SettingIsReadOnEveryCall)
{
    const EnvironmentOverride first("QORV_LOCAL_APPDATA", QStringLiteral("/first"));
    EXPECT_EQ(Folder(), L"/first");
    // Nested in the first override; a folder remembered from the first call would fail the next
    // check.
    const EnvironmentOverride second("QORV_LOCAL_APPDATA", QStringLiteral("/second"));
    EXPECT_EQ(Folder(), L"/second");
}

#ifdef Q_OS_WIN
// Windows' own folder for the user's local application data, as %LOCALAPPDATA% names it (under
// wine C:/users/<user>/AppData/Local). Compared with either kind of separator: the stand-ins
// give forward slashes as Qt does, a host's platform may keep the variable's backslashes.
std::wstring LocalAppDataQorv()
{
    return (QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"))
            + QStringLiteral("/Qorv"))
        .toStdWString();
}

std::wstring FolderWithForwardSlashes()
{
    return QDir::fromNativeSeparators(QString::fromStdWString(Folder())).toStdWString();
}

TEST(PathUtilsTest, WithoutTheSettingUsesTheLocalAppDataFolder)
{
    // With an empty variable the expected path would shrink to "/Qorv".
    ASSERT_FALSE(qEnvironmentVariable("LOCALAPPDATA").isEmpty());
    const EnvironmentOverride empty("QORV_LOCAL_APPDATA", QStringLiteral(""));
    EXPECT_EQ(FolderWithForwardSlashes(), LocalAppDataQorv());
    const EnvironmentOverride unset("QORV_LOCAL_APPDATA", QString());
    EXPECT_EQ(FolderWithForwardSlashes(), LocalAppDataQorv());
}
#else
TEST(PathUtilsTest, WithoutTheSettingUsesTheXdgDataFolder)
{
    // An empty setting must count as none, or the folder would be an empty path.
    const EnvironmentOverride empty("QORV_LOCAL_APPDATA", QStringLiteral(""));
    const EnvironmentOverride xdg("XDG_DATA_HOME", QStringLiteral("/xdg/data"));
    EXPECT_EQ(Folder(), L"/xdg/data/Qorv");
}

TEST(PathUtilsTest, WithoutAnySettingUsesTheHomeDataFolder)
{
    const EnvironmentOverride unset("QORV_LOCAL_APPDATA", QString());
    const EnvironmentOverride xdg("XDG_DATA_HOME", QString());
    EXPECT_EQ(Folder(), (QDir::homePath() + QStringLiteral("/.local/share/Qorv")).toStdWString());
}
#endif

} // namespace

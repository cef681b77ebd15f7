#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

/// Readable QStrings in GoogleTest's messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace zemvo::test {

/// The application-data folder that the test main gave this process, before the service's
/// first Get.
QString AppDataFolder();
void SetAppDataFolder(const QString& folder);

/// A library key that no other test of this process uses: the service keeps one folder and
/// one connection per key for the life of the process.
std::wstring UniqueLibraryKey(const std::wstring& stem = L"key");

/// Names the instances of a table-driven test after the name each case row carries.
struct CaseName
{
    template<typename Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};

/// Prints a case row by its name; GoogleTest would otherwise print its bytes, padding and
/// string buffers included.
#define ZEMVO_PRINT_CASE_BY_NAME(Case) \
    friend void PrintTo(const Case& row, std::ostream* out) \
    { \
        *out << row.name; \
    }

} // namespace zemvo::test

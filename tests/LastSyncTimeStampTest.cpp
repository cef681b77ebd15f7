/*
 * Checks the time stamp that GetLastSyncTimeStamp returns for a library key and the message it
 * leaves with the caller. Each test that calls the service builds its own library through
 * LocalLibraryFixture, puts bytes, a folder, a pipe or nothing at the time stamp path, then
 * compares both results. Failure is expected as -1 plus a text; because a file may also store -1,
 * only the message tells the two apart.
 */
#include "LocalLibraryFixture.h"
#include "TestAppData.h"

#include <ZemvoInternal/TimeStampFile.h>
#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

using zemvo::test::LocalLibraryFixture;
using zemvo::test::UniqueLibraryKey;

namespace {

// Compared whole with the service's message, so a change of wording there has to be matched here.
const wchar_t kNotParsed[] = L"fail to parse time stamp to int64_t";

// The path as the service's messages show it: wide, because the messages are std::wstring, and in
// single quotes.
std::wstring Quoted(const QString& path)
{
    return L"'" + path.toStdWString() + L"'";
}

struct TimeStampCase
{
    ZEMVO_PRINT_CASE_BY_NAME(TimeStampCase)
    const char* name;
    // Raw bytes, not text. A plain literal converts only up to its first NUL, so rows holding a
    // NUL pass the length too: seven digits, NUL, x, 0xff, CR, LF and 1 make 13.
    QByteArray content;
    std::int64_t expected;
    // Empty where the number is read; StoredMinusOne differs from a failed row by this field
    // alone.
    std::wstring expectedMessage;
};

class TimeStampContentTest : public ::testing::TestWithParam<TimeStampCase>
{ };

TEST_P(TimeStampContentTest, ReadsTheFirstLine)
{
    const TimeStampCase& c = GetParam();
    LocalLibraryFixture library(UniqueLibraryKey());
    library.WriteTimeStampBytes(c.content);
    // Starts non-empty so that the rows expecting an empty message prove that a successful call
    // clears it.
    std::wstring message = L"left over from an earlier call";

    EXPECT_EQ(qorv::ZemvoLocalDbService::Get()->GetLastSyncTimeStamp(library.Key(), message),
              c.expected);
    EXPECT_EQ(message, c.expectedMessage);
    // Reading must leave the file byte for byte as it was, malformed content included.
    EXPECT_EQ(LocalLibraryFixture::ReadBytes(library.TimeStampPath()), c.content);
}

// Only CR LF ends the first line: "42\nmore" stays one line and fails, while "42\r\nmore text"
// gives 42. Some literals are split in two because an escape would otherwise swallow the digits
// after it: \xbf followed by 42 would read as one hex escape, and \0 followed by 42 as the octal
// \042.
INSTANTIATE_TEST_SUITE_P(
    LastSyncTimeStampTest, TimeStampContentTest,
    ::testing::Values(
        TimeStampCase { "CrLfThenMore", "42\r\nmore text\r\n", 42, L"" },
        TimeStampCase { "NoLineBreak", "42", 42, L"" },
        TimeStampCase { "Milliseconds", "1671234567890", 1671234567890, L"" },
        TimeStampCase { "StoredMinusOne", "-1\r\n", -1, L"" },
        TimeStampCase { "Int64Max", "9223372036854775807", std::numeric_limits<std::int64_t>::max(),
                        L"" },
        TimeStampCase { "Int64Min", "-9223372036854775808",
                        std::numeric_limits<std::int64_t>::min(), L"" },
        TimeStampCase { "SecondLineIgnored", "7\r\nnot a number", 7, L"" },
        TimeStampCase { "EmptyFile", "", -1, kNotParsed },
        TimeStampCase { "EmptyFirstLine", "\r\n42", -1, kNotParsed },
        TimeStampCase { "LfOnlyThenMore", "42\nmore", -1, kNotParsed },
        TimeStampCase { "CrOnlyThenMore", "42\rmore", -1, kNotParsed },
        TimeStampCase { "BeyondInt64", "9223372036854775808", -1, kNotParsed },
        TimeStampCase { "Hexadecimal", "0x2A", -1, kNotParsed },
        TimeStampCase { "Decimals", "42.5", -1, kNotParsed },
        TimeStampCase { "NotUtf8", "\xff\xfe", -1, kNotParsed },
        // Blanks round the digits are allowed, so a lone LF at the end is too.
        TimeStampCase { "LfOnlyAtTheEnd", "42\n", 42, L"" },
        TimeStampCase { "PlusSign", "+42", 42, L"" },
        TimeStampCase { "LeadingZeros", "0042\r\n", 42, L"" },
        TimeStampCase { "Spaces", " 42 \r\n", 42, L"" },
        TimeStampCase { "Utf8Bom",
                        "\xef\xbb\xbf"
                        "42",
                        42, L"" },
        TimeStampCase { "ArabicIndicDigits", "\xd9\xa4\xd9\xa2", -1, kNotParsed },
        // A NUL ends the number; what follows it on the line is not looked at.
        TimeStampCase { "NulEndsTheNumber", QByteArray("9223372\0x\xff\r\n1", 13), 9223372, L"" },
        TimeStampCase { "NulFirst",
                        QByteArray("\0"
                                   "42",
                                   3),
                        -1, kNotParsed },
        TimeStampCase { "AsciiBlanks", "\t\v\f42\n\r\r\n", 42, L"" },
        // Unicode's blanks and minus sign count with Qt 5's conversion only.
        TimeStampCase { "UnicodeBlanks",
                        "\xc2\xa0\xe3\x80\x80"
                        "42\xe2\x80\x83",
                        QT_VERSION_MAJOR == 5 ? 42 : -1, QT_VERSION_MAJOR == 5 ? L"" : kNotParsed },
        TimeStampCase { "UnicodeMinusSign",
                        "\xe2\x88\x92"
                        "42",
                        QT_VERSION_MAJOR == 5 ? -42 : -1,
                        QT_VERSION_MAJOR == 5 ? L"" : kNotParsed },
        TimeStampCase { "BlankBetweenSignAndDigits", "- 42", -1, kNotParsed },
        TimeStampCase { "BomAfterABlank",
                        " \xef\xbb\xbf"
                        "42",
                        -1, kNotParsed },
        TimeStampCase { "SecondBom",
                        "\xef\xbb\xbf\xef\xbb\xbf"
                        "42",
                        -1, kNotParsed }),
    zemvo::test::CaseName());

TEST(LastSyncTimeStampTest, MissingFileNamesTheComposedPath)
{
    LocalLibraryFixture library(UniqueLibraryKey(L"k1"));
    std::wstring message = L"earlier";

    EXPECT_EQ(qorv::ZemvoLocalDbService::Get()->GetLastSyncTimeStamp(library.Key(), message), -1);

    EXPECT_EQ(message, L"time stamp file not exist " + Quoted(library.TimeStampPath()));
    // Asking for a time stamp must not create the library's folder as a side effect.
    EXPECT_FALSE(QFileInfo::exists(library.KeyFolder()));
}

// Composing the path throws only where memory runs out for a key of some gigabytes, which no
// test can give: the reading the service makes is given a path that throws instead. What failed
// is said, never a missing file at a path that was not composed.
TEST(LastSyncTimeStampTest, PathThatCannotBeComposedSaysWhatFailed)
{
    // Read has to catch what the callable throws and turn it into a result; an escaping exception
    // would fail the test.
    const qorv::TimeStampFile::Reading outOfMemory
        = qorv::TimeStampFile::Read([]() -> QString { throw std::bad_alloc(); });
    EXPECT_EQ(outOfMemory.timeStamp, -1);
    // The text of bad_alloc differs between standard libraries, so the expected message is taken
    // from what() instead of a literal.
    EXPECT_EQ(outOfMemory.errorMessage, QString::fromUtf8(std::bad_alloc().what()).toStdWString());
    EXPECT_EQ(outOfMemory.path, QString());

    const qorv::TimeStampFile::Reading failed = qorv::TimeStampFile::Read(
        []() -> QString { throw std::runtime_error("path not composed: \xc3\xa9"); });
    // The bytes c3 a9 are UTF-8 for U+00E9, so this holds only if what() is decoded as UTF-8.
    EXPECT_EQ(failed.errorMessage, L"path not composed: \u00e9");
}

TEST(LastSyncTimeStampTest, FileThatCannotBeOpenedIsReported)
{
    LocalLibraryFixture library(UniqueLibraryKey());
    // A folder at the path exists but cannot be opened as a file, which separates this message
    // from the one for a missing file.
    library.MakeTimeStampAFolder();
    std::wstring message;

    EXPECT_EQ(qorv::ZemvoLocalDbService::Get()->GetLastSyncTimeStamp(library.Key(), message), -1);

    EXPECT_EQ(message, L"fail to open file " + Quoted(library.TimeStampPath()));
}

#ifdef Q_OS_UNIX
// Opening a named pipe for reading blocks until something writes to it; the host's thread
// must not wait on a file. Should the read block after all, the watchdog opens the pipe's
// other end, so that the test fails instead of hanging.
TEST(LastSyncTimeStampTest, FifoIsRefusedWithoutBlocking)
{
    LocalLibraryFixture library(UniqueLibraryKey());
    library.MakeTimeStampAFifo();
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    bool watchdogFired = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        // Returns false only if done is still unset after 30 seconds. The predicate also covers an
        // answer that comes before the wait starts, and spurious wakeups.
        if (!answered.wait_for(lock, std::chrono::seconds(30), [&] { return done; })) {
            watchdogFired = true;
            // O_NONBLOCK makes this open fail at once when nobody is reading, so the watchdog
            // cannot hang itself.
            const int writer = ::open(QFile::encodeName(library.TimeStampPath()).constData(),
                                      O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                ::close(writer);
            }
        }
    });
    std::wstring message;

    const std::int64_t timeStamp
        = qorv::ZemvoLocalDbService::Get()->GetLastSyncTimeStamp(library.Key(), message);
    {
        // Setting done under the mutex keeps the notification from falling between the watchdog's
        // check and its sleep.
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    answered.notify_one();
    // Must come before watchdogFired is read and before the locals captured by reference go out of
    // scope.
    watchdog.join();

    EXPECT_FALSE(watchdogFired) << "the read blocked on the pipe";
    EXPECT_EQ(timeStamp, -1);
    EXPECT_EQ(message, L"fail to open file " + Quoted(library.TimeStampPath()));
}
#endif

// One library, one service and one message string serve both calls, so anything kept from the
// failed call would show in the second.
TEST(LastSyncTimeStampTest, MessageFollowsTheLatestCall)
{
    LocalLibraryFixture library(UniqueLibraryKey());
    auto* const service = qorv::ZemvoLocalDbService::Get();
    std::wstring message;

    library.WriteTimeStampBytes("bad");
    EXPECT_EQ(service->GetLastSyncTimeStamp(library.Key(), message), -1);
    EXPECT_EQ(message, kNotParsed);

    // Rewriting the file must change the answer from -1 to 5: the service may not hold on to its
    // earlier result.
    library.WriteTimeStampBytes("5");
    EXPECT_EQ(service->GetLastSyncTimeStamp(library.Key(), message), 5);
    EXPECT_EQ(message, L"");
}

} // namespace

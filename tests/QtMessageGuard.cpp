/*
 * Routes Qt's messages into the running test: a warning or critical message fails it unless an
 * ExpectedQtWarning in scope covers its text, and the service's messages are also kept in a
 * ServiceLog when one is in scope. Both kinds of object register themselves on construction and
 * leave on destruction. One mutex guards the registrations, the counts and the kept messages,
 * because messages may arrive from any thread.
 */
#include "QtMessageGuard.h"

#include <ZemvoInternal/LoggingCategory.h>

#include <QLoggingCategory>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace zemvo::test {

namespace {

// Warnings may come from other threads than the test's own.
std::mutex s_expectationsMutex;
// Pointers to objects owned by the tests' scopes; each removes itself before it dies.
std::vector<ExpectedQtWarning*> s_expectations;
ServiceLog* s_pServiceLog = nullptr;

bool IsServiceMessage(const QMessageLogContext& context)
{
    return context.category && std::strcmp(context.category, qorv::LoggingCategory::Name()) == 0;
}

// The search stops at the first match, so one message counts for one expectation. With "open"
// registered before "cannot open", the message "cannot open x" counts for "open" alone.
bool IsExpected(const QString& message)
{
    const std::lock_guard<std::mutex> lock(s_expectationsMutex);
    return std::any_of(
        s_expectations.begin(), s_expectations.end(),
        [&message](ExpectedQtWarning* expectation) { return expectation->Covers(message); });
}

void HandleQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (IsServiceMessage(context)) {
        // Released at the end of this block, since IsExpected locks the same non-recursive mutex.
        const std::lock_guard<std::mutex> lock(s_expectationsMutex);
        if (s_pServiceLog) {
            s_pServiceLog->Add(type, message);
        }
    }
    // These were recorded above if they came from the service; they never fail a test.
    if (type == QtDebugMsg || type == QtInfoMsg) {
        return;
    }
    if (type != QtFatalMsg && IsExpected(message)) {
        return;
    }
    // Outside a running test there is nothing to fail, so the message goes to standard error
    // instead.
    if (type != QtFatalMsg && ::testing::UnitTest::GetInstance()->current_test_info()) {
        ADD_FAILURE() << "unexpected Qt message"
                      << (context.category ? std::string(" (") + context.category + ")" : "")
                      << ": " << message.toStdString();
        return;
    }
    std::fprintf(stderr, "Qt: %s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg) {
        std::abort();
    }
}

} // namespace

void InstallQtMessageGuard()
{
    qInstallMessageHandler(HandleQtMessage);
}

ExpectedQtWarning::ExpectedQtWarning(QString textPart)
    : m_textPart(std::move(textPart))
{
    const std::lock_guard<std::mutex> lock(s_expectationsMutex);
    s_expectations.push_back(this);
}

ExpectedQtWarning::~ExpectedQtWarning()
{
    {
        // The lock ends before the check below, whose failure may run other code. Once the pointer
        // is gone the handler can no longer change the count.
        const std::lock_guard<std::mutex> lock(s_expectationsMutex);
        s_expectations.erase(std::find(s_expectations.begin(), s_expectations.end(), this));
    }
    EXPECT_GT(m_count, 0) << "Qt did not warn: " << m_textPart.toStdString();
}

// Takes no lock for the count; IsExpected calls it with the mutex held.
bool ExpectedQtWarning::Covers(const QString& message)
{
    if (!message.contains(m_textPart)) {
        return false;
    }
    ++m_count;
    return true;
}

ServiceLog::ServiceLog()
{
    {
        // Registered before debug output is switched on, so that the first debug message is
        // already kept.
        const std::lock_guard<std::mutex> lock(s_expectationsMutex);
        s_pServiceLog = this;
    }
    QLoggingCategory::setFilterRules(QString::fromLatin1(qorv::LoggingCategory::Name())
                                     + QStringLiteral(".debug=true"));
}

ServiceLog::~ServiceLog()
{
    // An empty rule text drops the rules set through this call, including any that were set before
    // this object.
    QLoggingCategory::setFilterRules(QString());
    const std::lock_guard<std::mutex> lock(s_expectationsMutex);
    s_pServiceLog = nullptr;
}

// Returns a copy made under the lock, so messages that arrive later do not change the caller's
// list.
QStringList ServiceLog::Messages() const
{
    const std::lock_guard<std::mutex> lock(s_expectationsMutex);
    QStringList messages;
    for (const auto& [type, message] : m_messages) {
        messages.append(message);
    }
    return messages;
}

QStringList ServiceLog::Messages(QtMsgType type) const
{
    const std::lock_guard<std::mutex> lock(s_expectationsMutex);
    QStringList messages;
    for (const auto& [messageType, message] : m_messages) {
        if (messageType == type) {
            messages.append(message);
        }
    }
    return messages;
}

void ServiceLog::Clear()
{
    const std::lock_guard<std::mutex> lock(s_expectationsMutex);
    m_messages.clear();
}

void ServiceLog::Add(QtMsgType type, const QString& message)
{
    // Locking here would deadlock, because the handler already holds the mutex on this thread.
    m_messages.emplace_back(type, message);
}

} // namespace zemvo::test

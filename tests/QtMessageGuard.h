#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <utility>
#include <vector>

namespace zemvo::test {

/// Installs the Qt message handler of the tests: a qWarning or qCritical that the running test
/// does not expect fails it, the service's own (category qorv.zemvo.localdb) as any other.
void InstallQtMessageGuard();

/// Within its scope, Qt warnings that contain the text are expected: they do not fail the test,
/// and at the end of the scope at least one must have come.
class ExpectedQtWarning
{
public:
    explicit ExpectedQtWarning(QString textPart);
    ~ExpectedQtWarning();

    ExpectedQtWarning(const ExpectedQtWarning&) = delete;
    ExpectedQtWarning& operator=(const ExpectedQtWarning&) = delete;

    /// Whether the message is one this expectation covers; counts it when it is.
    bool Covers(const QString& message);

private:
    QString m_textPart;
    int m_count = 0;
};

/// Within its scope, the service's debug messages are switched on (as the logging rule
/// "qorv.zemvo.localdb.debug=true" does) and every message of the service's category, from
/// any thread, is kept. Its warnings still have to be expected with ExpectedQtWarning.
class ServiceLog
{
public:
    ServiceLog();
    ~ServiceLog();

    ServiceLog(const ServiceLog&) = delete;
    ServiceLog& operator=(const ServiceLog&) = delete;

    /// The messages so far, of one type or of all.
    QStringList Messages() const;
    QStringList Messages(QtMsgType type) const;
    /// Forgets what came so far.
    void Clear();

    /// Called by the message handler, under its lock.
    void Add(QtMsgType type, const QString& message);

private:
    std::vector<std::pair<QtMsgType, QString>> m_messages;
};

} // namespace zemvo::test

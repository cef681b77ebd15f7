#pragma once

#include <QString>

namespace zemvotest {

/// Installs the Qt message handler of the tests: a qWarning or qCritical that the running test
/// does not expect fails it.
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

} // namespace zemvotest

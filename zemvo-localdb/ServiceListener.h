#pragma once

#include <QString>
#include <QStringList>

namespace zemvo::localdb {

/// While it lives, the service's logging category qorv.zemvo.localdb is on at every level,
/// whatever QT_LOGGING_RULES says, and its messages are kept here instead of being printed:
/// the program answers with them, and standard error holds only the program's own lines.
/// Other categories go on as before. One at a time.
class ServiceListener
{
public:
    ServiceListener();
    ~ServiceListener();

    ServiceListener(const ServiceListener&) = delete;
    ServiceListener& operator=(const ServiceListener&) = delete;

    /// What the service said since the last Take, in order.
    QStringList Take();

private:
    QStringList m_messages;
};

} // namespace zemvo::localdb

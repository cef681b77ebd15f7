/*
 * Diverts one logging category into a list by hooking Qt's process-wide message handler and
 * category filter. Both hooks are plain functions without an object, so they reach the living
 * listener through file-level pointers, which is why only one may exist at a time. Other
 * categories are passed on to the hooks that were installed before.
 */
#include "ServiceListener.h"

#include <ZemvoInternal/LoggingCategory.h>

#include <QLoggingCategory>
#include <QtGlobal>

#include <cstring>

namespace zemvo::localdb {

namespace {

QStringList* s_pMessages = nullptr;
QtMessageHandler s_pPreviousHandler = nullptr;
QLoggingCategory::CategoryFilter s_pPreviousFilter = nullptr;

bool IsServiceCategory(const char* name)
{
    return name && std::strcmp(name, qorv::LoggingCategory::Name()) == 0;
}

// The rules decide for every other category; the service's speaks at every level.
void EnableServiceCategory(QLoggingCategory* category)
{
    // Still null while installFilter makes its first pass over the existing categories, before it
    // returns the old filter; they then keep the settings they have.
    if (s_pPreviousFilter) {
        s_pPreviousFilter(category);
    }
    if (IsServiceCategory(category->categoryName())) {
        for (const QtMsgType type : { QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg }) {
            category->setEnabled(type, true);
        }
    }
}

void KeepServiceMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (s_pMessages && IsServiceCategory(context.category)) {
        s_pMessages->append(message);
        return;
    }
    if (s_pPreviousHandler) {
        s_pPreviousHandler(type, context, message);
    }
}

} // namespace

ServiceListener::ServiceListener()
{
    Q_ASSERT(!s_pMessages);
    // Set before the handler goes in, so that the first message already has a list to go to.
    s_pMessages = &m_messages;
    s_pPreviousHandler = qInstallMessageHandler(KeepServiceMessages);
    s_pPreviousFilter = QLoggingCategory::installFilter(EnableServiceCategory);
}

ServiceListener::~ServiceListener()
{
    // The previous filter sets every category back as it was.
    QLoggingCategory::installFilter(s_pPreviousFilter);
    qInstallMessageHandler(s_pPreviousHandler);
    s_pMessages = nullptr;
}

QStringList ServiceListener::Take()
{
    QStringList messages;
    messages.swap(m_messages);
    return messages;
}

} // namespace zemvo::localdb

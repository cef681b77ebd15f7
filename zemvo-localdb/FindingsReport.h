#pragma once

#include "LibraryCheck.h"

#include <QJsonObject>
#include <QString>

// Printing check's findings: for people, as aligned fields, and as one JSON object.

namespace zemvo::localdb {

struct Environment;

QString FindingsText(const Environment& environment, const LibraryFindings& findings);
QJsonObject FindingsJson(const Environment& environment, const LibraryFindings& findings);

} // namespace zemvo::localdb

#pragma once

// Setting an environment variable of this process to any text. Shared by the diagnostic program
// and the tests of this repository; not installed and not part of the API.

#include <QByteArray>
#include <QString>

#ifdef _WIN32
#include <stdlib.h> // _wputenv_s
#endif

namespace zemvo::support::ProcessEnvironment {

/// Sets the variable so that qEnvironmentVariable (and so PathUtils) reads the text back as it
/// stands. On Windows through the wide environment: qputenv takes bytes in the ANSI code page,
/// which cannot spell every folder name (数据 under a Western one).
inline bool Set(const char* name, const QString& value)
{
#ifdef _WIN32
    return _wputenv_s(QString::fromLatin1(name).toStdWString().c_str(),
                      value.toStdWString().c_str())
        == 0;
#else
    return qputenv(name, value.toLocal8Bit());
#endif
}

} // namespace zemvo::support::ProcessEnvironment

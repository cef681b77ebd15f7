#pragma once

// Whether this process holds a Qt major's Core library. A process that holds both majors' runs
// two Qt's that share no types, objects or event loop, and neither of them notices. Not
// installed and not part of the API.

#include <QString>

namespace qorv::LoadedQtCore {

/// The file name of Qt `major`'s Core library when the process has loaded it, else empty.
/// Loads nothing and keeps no reference.
QString FileName(int major);

} // namespace qorv::LoadedQtCore

#pragma once

#include <QString>

// The release this build reports about itself, and how another release's version compares with it.
namespace AppVersion {

// The build's own version ("3.0.4"), injected by the build from the project version.
QString builtIn();

// Whether `version` is newer than `base`: both are split at "." into pieces whose digits (everything
// else dropped) read as whole numbers, an empty piece counting 0, and only the first three pieces are
// compared ("3.0.10-beta" is 3, 0, 10; "3.0.4.1" equals 3.0.4).
bool isNewerThan(const QString& version, const QString& base);

// Whether `version` is newer than this build.
inline bool _isNewer(const QString& version) {
  return isNewerThan(version, builtIn());
}

}  // namespace AppVersion

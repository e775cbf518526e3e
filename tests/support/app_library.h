// The application library of the build under test, and what the dynamic linker loads with it.
#pragma once

#include <QDir>
#include <QProcess>
#include <QString>

namespace lumora::test {

inline QString appLibraryPath() {
  return QDir(qEnvironmentVariable("LUMORA_BUILD_DIR")).filePath(QStringLiteral("bin/data/libapp.so"));
}

// ldd's listing of a library: each library loaded with it and where it was found ("" when ldd fails).
inline QString lddListing(const QString& library) {
  QProcess ldd;
  ldd.start(QStringLiteral("ldd"), {library});
  if (!ldd.waitForFinished(60000) || ldd.exitCode() != 0) return {};
  return QString::fromLocal8Bit(ldd.readAllStandardOutput());
}

}  // namespace lumora::test

// The application library of the build under test, and what the dynamic linker loads with it.
#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace lumora::test {

inline QString appLibraryPath() {
  return QDir(qEnvironmentVariable("LUMORA_BUILD_DIR")).filePath(QStringLiteral("bin/data/libapp.so"));
}

// What a tool (ldd, nm) prints for `arguments` ("" when it is missing or fails).
inline QString toolOutput(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// ldd's listing of a library: each library loaded with it and where it was found ("" when ldd fails).
inline QString lddListing(const QString& library) {
  return toolOutput(QStringLiteral("ldd"), {library});
}

}  // namespace lumora::test

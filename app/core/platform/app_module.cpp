#include "core/platform/app_module.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

AppModuleSymbol resolveInAppModule(const QString& what, const QString& fileName, const char* symbol) {
  // The application library is found through the address of this code.
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&resolveInAppModule), &info) == 0 || !info.dli_fname) {
    return {.error = QStringLiteral("the application library's folder is unknown")};
  }
  // Beside the application library (bin/data); where this code is linked into a program of its own
  // in bin/ (the benchmarks, the tests), in that program's data folder.
  const QDir codeFolder = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir();
  QString path = codeFolder.filePath(fileName);
  if (const QString inData = codeFolder.filePath(QStringLiteral("data/") + fileName);
      !QFileInfo::exists(path) && QFileInfo::exists(inData)) {
    path = inData;
  }
  QLibrary library(path);
  if (!library.load()) {
    return {.error = QStringLiteral("%1 %2 could not be loaded: %3").arg(what, path, library.errorString())};
  }
  void* address = reinterpret_cast<void*>(library.resolve(symbol));
  if (!address) {
    return {.error = QStringLiteral("%1 %2 has no function %3").arg(what, path, QString::fromLatin1(symbol))};
  }
  return {.address = address, .error = {}};
}

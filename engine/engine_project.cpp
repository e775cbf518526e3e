/*
 * Builds the engine's file paths from one project folder, choosing library names by platform at
 * compile time. Each path is worked out again on every call through resolvedFolder, and none is
 * checked for existence here.
 */
#include "engine/engine_project.h"

#include <QCoreApplication>
#include <QDir>

namespace engine {

namespace {

#if defined(Q_OS_WIN)
constexpr auto kAppLibraryName = "app.dll";
constexpr auto kModulePrefix = "";
constexpr auto kModuleSuffix = ".dll";
#elif defined(Q_OS_MACOS)
// The suffixes differ here: the application library ends in ".dylib", but a module "x" is
// "libx.so".
constexpr auto kAppLibraryName = "libapp.dylib";
constexpr auto kModulePrefix = "lib";
constexpr auto kModuleSuffix = ".so";
#else
constexpr auto kAppLibraryName = "libapp.so";
constexpr auto kModulePrefix = "lib";
constexpr auto kModuleSuffix = ".so";
#endif

}  // namespace

EngineProject::EngineProject(QString folder) : m_folder(std::move(folder)) {}

QString EngineProject::resolvedFolder() const {
  if (QDir::isAbsolutePath(m_folder)) return QDir::cleanPath(m_folder);
  // applicationDirPath needs an application object; before one exists the working directory is
  // used, so a relative folder can resolve differently.
  const QString base =
      QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
  return QDir::cleanPath(QDir(base).filePath(m_folder));
}

QString EngineProject::assetsPath() const {
  return QDir(resolvedFolder()).filePath(QStringLiteral("assets"));
}

QString EngineProject::icuDataPath() const {
  return QDir(resolvedFolder()).filePath(QStringLiteral("icudtl.dat"));
}

QString EngineProject::appLibraryPath() const {
  return QDir(resolvedFolder()).filePath(QString::fromLatin1(kAppLibraryName));
}

QString EngineProject::pluginsPath() const {
  return QDir(resolvedFolder()).filePath(QStringLiteral("plugins"));
}

QString EngineProject::pluginModulePath(const QString& name) const {
  return QDir(pluginsPath()).filePath(QLatin1String(kModulePrefix) + name + QLatin1String(kModuleSuffix));
}

}  // namespace engine

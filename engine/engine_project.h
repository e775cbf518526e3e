#pragma once

#include <QString>

#include <string>
#include <vector>

namespace engine {

// Where the engine finds what it runs: one project folder holding the engine's
// assets, its ICU data file, the application library and the plugin modules, plus the arguments
// handed to the application's entry. A value: copies are independent.
class EngineProject {
 public:
  // A relative folder is taken relative to the executable's folder, never the
  // working directory, so the program starts the same from any shell.
  explicit EngineProject(QString folder);

  const QString& folder() const { return m_folder; }
  QString resolvedFolder() const;
  QString assetsPath() const;
  QString icuDataPath() const;
  QString appLibraryPath() const;
  // The plugin modules' folder, "plugins" in the project folder, and the file of the module `name` there.
  QString pluginsPath() const;
  QString pluginModulePath(const QString& name) const;

  const std::vector<std::string>& entrypointArguments() const { return m_arguments; }
  void setEntrypointArguments(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }

 private:
  QString m_folder;
  std::vector<std::string> m_arguments;
};

}  // namespace engine

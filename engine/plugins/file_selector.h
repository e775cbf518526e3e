#pragma once

#include "engine/plugin.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace engine {

// Extensions are given without the dot ("pdf"); an empty list allows any file.
struct FileTypeFilter {
  QString label;
  QStringList extensions;
};

struct OpenFileOptions {
  QString title;
  QList<FileTypeFilter> filters;
  QString initialDirectory;
};

// The platform's file and folder pickers. Each call shows a dialog and answers
// through its callback once the user has chosen or cancelled (nullopt or empty).
class FileSelector : public Plugin {
 public:
  ~FileSelector() override;
  virtual void openFile(const OpenFileOptions& options, std::function<void(std::optional<QString>)> done) = 0;
  virtual void openFiles(const OpenFileOptions& options, std::function<void(QStringList)> done) = 0;
  virtual void selectDirectory(const QString& title, const QString& initialDirectory,
                               std::function<void(std::optional<QString>)> done) = 0;
};

}  // namespace engine

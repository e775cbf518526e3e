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

// The dialogs' own words (labels and buttons), in the program's language; empty ones keep the
// platform's. `choose` is the accept button of a folder picker, `open` that of a file picker.
struct FileDialogTexts {
  QString lookIn;
  QString fileName;
  QString fileType;
  QString open;
  QString choose;
  QString cancel;

  bool operator==(const FileDialogTexts&) const = default;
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
  // The words of every dialog opened from now on; a platform whose dialogs speak its own language
  // may ignore them.
  virtual void setDialogTexts(const FileDialogTexts& texts) { (void)texts; }
};

}  // namespace engine

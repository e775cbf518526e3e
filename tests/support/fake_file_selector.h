#pragma once

// A file selection plugin for page tests (app tests only: it needs the engine's plugin interfaces).
#include "engine/plugins/file_selector.h"

#include <functional>
#include <optional>

namespace lumora::test {

// Answers every open-file request with the path a test sets (none: the user cancelled), a request for
// several files with `files` and a folder request with `folder`.
class FakeFileSelector : public engine::FileSelector {
 public:
  std::optional<QString> answer;
  QStringList files;
  std::optional<QString> folder;
  int requests = 0;  // of openFile
  int filesRequests = 0;
  int folderRequests = 0;
  engine::OpenFileOptions lastOptions;
  engine::FileDialogTexts texts;

  void openFile(const engine::OpenFileOptions& options,
                std::function<void(std::optional<QString>)> done) override {
    ++requests;
    lastOptions = options;
    done(answer);
  }
  void openFiles(const engine::OpenFileOptions& options, std::function<void(QStringList)> done) override {
    ++filesRequests;
    lastOptions = options;
    done(files);
  }
  void selectDirectory(const QString&, const QString&,
                       std::function<void(std::optional<QString>)> done) override {
    ++folderRequests;
    done(folder);
  }
  void setDialogTexts(const engine::FileDialogTexts& given) override { texts = given; }
};

}  // namespace lumora::test

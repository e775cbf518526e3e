#pragma once

// A file selection plugin for page tests (app tests only: it needs the engine's plugin interfaces).
#include "engine/plugins/file_selector.h"

#include <functional>
#include <optional>

namespace lumora::test {

// Answers every open-file request with the path a test sets (none: the user cancelled).
class FakeFileSelector : public engine::FileSelector {
 public:
  std::optional<QString> answer;
  int requests = 0;
  engine::OpenFileOptions lastOptions;

  void openFile(const engine::OpenFileOptions& options,
                std::function<void(std::optional<QString>)> done) override {
    ++requests;
    lastOptions = options;
    done(answer);
  }
  void openFiles(const engine::OpenFileOptions&, std::function<void(QStringList)> done) override { done({}); }
  void selectDirectory(const QString&, const QString&,
                       std::function<void(std::optional<QString>)> done) override {
    done(std::nullopt);
  }
};

}  // namespace lumora::test

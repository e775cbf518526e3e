#pragma once

// The share sheet of a test: every hand-over recorded.
#include "core/export/erp_export_service.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace lumora::test {

struct SharedFile {
  QString path;
  QString text;
};

struct RecordingShareTarget : ReportShareTarget {
  QStringList shared;             // each as "<path>|<text>", for a quick look
  std::vector<SharedFile> files;  // the same, kept apart
  bool share(const QString& path, const QString& text) override {
    shared << path + "|" + text;
    files.push_back({path, text});
    return true;
  }
};

}  // namespace lumora::test

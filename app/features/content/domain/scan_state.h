#pragma once

#include "features/content/domain/chapter_content.h"

#include <QList>
#include <QString>

#include <optional>

enum class ScanStatus { idle, scanning, done, error };

// Where the content scan stands and the chapters of the last scan that finished.
struct ScanState {
  ScanStatus status = ScanStatus::idle;
  QList<ChapterContent> chapters{};
  std::optional<QString> errorMessage{};
  std::optional<QString> scannedPath{};

  bool hasContent() const { return !chapters.isEmpty(); }
  // The scanned path takes no part: a rescan of another root with the same result is the same state.
  bool operator==(const ScanState& o) const {
    return status == o.status && chapters == o.chapters && errorMessage == o.errorMessage;
  }
};

#pragma once

#include "kit/json.h"

#include <QString>

#include <optional>

// Where the chapter timeline stands: the PDF page and the ids of what is highlighted on it.
struct TimelineSnapshotData {
  int currentPage = 1;  // 1-based
  std::optional<QString> paragraphId{};
  std::optional<QString> sentenceId{};
  std::optional<QString> wordId{};
  std::optional<QString> formulaHighlightId{};
  std::optional<QString> diagramHighlightId{};
  std::optional<double> scrollY{};
  std::optional<double> zoomLevel{};

  // Every member, in this order; absent values as null.
  kit::OrderedJson toJson() const;
  // Missing or null members take the defaults above; a member of another JSON type throws
  // snapshot_json::SnapshotFormatError.
  static TimelineSnapshotData fromJson(const kit::OrderedJson& json);

  bool operator==(const TimelineSnapshotData&) const = default;
};

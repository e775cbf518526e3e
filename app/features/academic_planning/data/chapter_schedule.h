#pragma once

#include "kit/date_time.h"
#include "kit/json.h"

#include <QString>
#include <QVariant>

#include <optional>

// One planned chapter of the year's teaching plan. Mutable: completion is set in place before the
// plan is written back.
struct ChapterSchedule {
  QString chapterPath{};  // the chapter's folder; the key by which it is marked complete
  QString className{};
  QString subject{};
  QString chapterName{};
  kit::LocalDateTime scheduledDate{};  // the planned day (a midnight)
  qint64 periodsAllocated = 2;
  bool isCompleted = false;
  std::optional<kit::LocalDateTime> completedAt{};

  // The stored object: the fields in this order, dates as local ISO-8601 text, "completedAt" null
  // while the chapter is open.
  kit::OrderedMap toJson() const;
  // Reads one stored object; none when a required text is missing or of another kind, or a value
  // present is of the wrong kind. A missing "periodsAllocated" reads as 2, a missing "isCompleted"
  // as false, a missing or null "completedAt" as none.
  static std::optional<ChapterSchedule> fromJson(const QVariant& value);

  bool operator==(const ChapterSchedule&) const = default;
};

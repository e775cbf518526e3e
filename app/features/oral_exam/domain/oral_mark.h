#pragma once

#include "kit/date_time.h"
#include "kit/json.h"

#include <QString>
#include <QVariant>

// One question put to a student by the oral examiner, and whether the answer was right.
struct OralMark {
  QString studentId;
  QString studentName;
  QString question;
  bool correct = false;
  kit::LocalDateTime at;

  bool operator==(const OralMark&) const = default;

  // "studentId", "studentName", "question", "correct", "at" (local ISO-8601), in this order.
  kit::OrderedMap toJson() const;
  // "studentId" and "studentName" must be texts (std::invalid_argument otherwise); a missing question
  // reads as "", a missing "correct" as false, a missing or unreadable "at" as `readAt`.
  static OralMark fromJson(const QVariant& json, const kit::LocalDateTime& readAt);
};

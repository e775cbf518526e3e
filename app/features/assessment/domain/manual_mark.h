#pragma once

#include "features/assessment/domain/assessment_type.h"
#include "kit/date_time.h"
#include "kit/json.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// One mark a teacher typed in by hand. The settings box keeps the whole list, newest first, as JSON
// text under "manual_marks"; the sync run copies that text to the school's cloud documents.
struct ManualMark {
  static constexpr const char* kStoreKey = "manual_marks";

  QString id{};  // a random UUID given at creation
  QString studentId{};
  QString studentName{};  // as on the roster when the mark was entered
  QString subject{};
  AssessmentType type = AssessmentType::quiz;
  double marks = 0;
  double maxMarks = 0;
  kit::LocalDateTime date{};  // creation time
  std::optional<QString> note{};

  // The nine members in this order; the note is written as null when there is none.
  kit::OrderedMap toJson() const;
  // Needs the four texts, both numbers (whole or real) and a date that parses; "type" falls back to
  // quiz, "note" may be missing or null. Throws std::invalid_argument otherwise.
  static ManualMark fromJson(const QVariantMap& json);

  // The stored list read back: empty when there is none, and empty when any part fails to read.
  static QList<ManualMark> listFromStored(const QVariant& stored);
  // The JSON text of the list, in its order.
  static QString encodeList(const QList<ManualMark>& marks);

  bool operator==(const ManualMark&) const = default;
};

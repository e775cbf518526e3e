#pragma once

#include "features/homework/domain/homework_item.h"
#include "features/learning/domain/quiz_result.h"
#include "kit/date_time.h"

#include <QList>
#include <QString>

#include <optional>

// The linked child's attendance: daily records of the parent's school only.
struct AttendanceSummary {
  int present = 0;
  int absent = 0;
  int late = 0;
  int total = 0;

  // present × 100 / total; 0 below one record.
  double share() const { return total < 1 ? 0.0 : present * 100.0 / total; }
  bool operator==(const AttendanceSummary&) const = default;
};

// A notice for the school's parents.
struct SchoolNotice {
  QString title;
  QString titleHindi;
  QString body;
  kit::LocalDateTime date;
};

// One payment of the child, as the fees tab lists it.
struct FeeReceiptSummary {
  QString label;
  double amount = 0;  // rupees
};

// The child's fees: what was paid, what is still owed and the next due date of its structures.
struct ParentFeeStatus {
  double paid = 0;     // rupees
  double pending = 0;  // rupees
  std::optional<kit::LocalDateTime> nextDue;
  QList<FeeReceiptSummary> receipts;  // newest first
};

// What the parent home shows of the linked child, read once from this device. The fees are read from
// the cloud by ParentFeesService when the page opens, so they are not part of it.
struct ParentDashboardData {
  // False for a parent without a linked student: the page then shows no figures.
  bool hasChild = false;
  QString childId;
  QString childName;
  QString childNameHindi;
  QString className;  // as the roster writes it ("Class_8")
  AttendanceSummary attendance;
  QList<HomeworkItem> homework;
  QList<QuizResult> quizResults;  // newest first, at most 10
  QList<SchoolNotice> notices;
};

#pragma once

#include "kit/date_time.h"

#include "cloud/value.h"

#include <QString>

#include <optional>

// How donated money was spent ("ngos/{ngoId}/utilization"). The program only reads these; the stored
// "ngoId" is checked and not kept, and there is no document id.
struct UtilizationRecord {
  std::optional<QString> schoolId;  // none: spent for every school
  QString projectName;
  QString description;
  double amount = 0;
  kit::LocalDateTime expenseDate = kit::LocalDateTime::now();

  static UtilizationRecord fromFirestore(const cloud::Map& data);

  bool operator==(const UtilizationRecord&) const = default;
};

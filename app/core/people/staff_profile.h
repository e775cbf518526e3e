#pragma once

#include "cloud/value.h"
#include "kit/json.h"

#include <QString>

#include <optional>

// The kind of a staff member, stored by member name.
enum class StaffType {
  principal,
  teacher,
  officeStaff,
  accountant,
  librarian,
  labStaff,
  labAssistant,
  warden,
  driver,
  securityGuard,
  peon,
  supportStaff,
};

struct StaffTypeX {
  static QString name(StaffType type);
  // The member whose name equals `name` exactly; teacher for any other text.
  static StaffType fromName(const QString& name);
};

// One staff member of a school ("staff" below the school's document), as far as the timetable's teacher
// roster reads it.
struct StaffProfile {
  QString id;
  QString schoolId;
  QString name;
  StaffType type = StaffType::teacher;
  std::optional<QString> subject;  // the subject a teacher teaches, when recorded

  // A document's fields: missing texts read as "", a missing or unknown kind as teacher. A field of
  // another type throws std::invalid_argument.
  static StaffProfile fromFirestore(const cloud::Map& data, const QString& id);
  // The cache form in the "settings" box; the same defaults.
  static StaffProfile fromJson(const kit::OrderedJson& json);
  kit::OrderedJson toJson() const;

  bool operator==(const StaffProfile&) const = default;
};

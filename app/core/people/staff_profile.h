#pragma once

#include "cloud/value.h"
#include "core/l10n/bi_text.h"
#include "kit/date_time.h"
#include "kit/json.h"

#include <QString>
#include <QStringList>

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
  // Every kind in its order.
  static const QList<StaffType>& all();
  static QString name(StaffType type);
  // The member whose name equals `name` exactly; teacher for any other text.
  static StaffType fromName(const QString& name);
  // The kind's English and Hindi labels ("Lab Assistant" / "प्रयोगशाला सहायक").
  static BiText label(StaffType type);
  static QString englishLabel(StaffType type);
  static QString hindiLabel(StaffType type);
};

// The kind a free-text designation names: the first of principal, teacher, accountant, librarian, lab
// assistant, lab, warden, driver, security, peon and office whose word (English or Hindi) it contains,
// after lower-casing and trimming; support staff otherwise. An office accountant is an accountant.
StaffType staffTypeFromDesignation(const QString& designation);

// One employee of a school ("staff" below the school's document). A record not stored yet has an
// empty id. Other parts of the program (timetable, payroll, bulk import) read it too.
struct StaffProfile {
  QString id;
  QString schoolId;
  QString employeeId;
  QString staffIdCode;
  QString name;
  StaffType type = StaffType::teacher;
  std::optional<QString> designation;
  QString mobile;
  std::optional<QString> email;
  std::optional<QString> gender;
  std::optional<QString> dateOfBirth;  // as entered, not parsed
  std::optional<QString> qualification;
  std::optional<QString> subject;  // the subject a teacher teaches, when recorded
  std::optional<QString> aadhaar;
  std::optional<QString> address;
  std::optional<QString> bloodGroup;
  std::optional<QString> photoUrl;
  std::optional<QString> classTeacherOf;
  std::optional<QString> emergencyContact;
  std::optional<QString> experienceSummary;
  std::optional<double> salary;  // monthly, as entered
  std::optional<QString> linkedUserUid;
  std::optional<QString> qrPayload;
  std::optional<kit::LocalDateTime> joiningDate;
  QStringList documentUrls;
  std::optional<kit::LocalDateTime> createdAt;

  // The four fields a copy may replace; absent ones keep their value.
  struct Changes {
    std::optional<QString> id = std::nullopt;
    std::optional<QString> photoUrl = std::nullopt;
    std::optional<QString> qrPayload = std::nullopt;
    std::optional<QString> staffIdCode = std::nullopt;
  };
  StaffProfile copyWith(const Changes& changes) const;

  // A document's fields: missing texts read as "", the employee number from "id" when "employeeId" is
  // missing, a missing or unknown kind as teacher, any number as the salary. A field of another type
  // throws std::invalid_argument.
  static StaffProfile fromFirestore(const cloud::Map& data, const QString& id);
  // The 25 keys of a cloud write, schoolId to documentUrls in field order (absent optional fields as
  // explicit nulls, so that a merge clears them; no designation as the kind's English label), then
  // "updatedAt" as server time. The id and "createdAt" are the writer's business.
  cloud::Map toFirestore() const;

  // The cache form in the "settings" box: the 26 fields in order, times as local ISO-8601 texts, the
  // designation as held. A value of the wrong kind throws kit::JsonError; unreadable times read as none.
  static StaffProfile fromJson(const kit::OrderedJson& json);
  kit::OrderedJson toJson() const;

  bool operator==(const StaffProfile&) const = default;
};

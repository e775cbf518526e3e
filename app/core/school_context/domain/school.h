#pragma once

#include "cloud/value.h"

#include <QDateTime>
#include <QString>

#include <optional>

enum class SchoolType { government, governmentAided, private_, ngo, international };
enum class SchoolCategory { primary, upperPrimary, secondary, seniorSecondary, composite };
enum class SchoolStatus { active, inactive, deleted };

// Each enumeration is stored by member name; a name that matches no member (case counts) or no name
// at all reads as the default member, so an old or hand-edited document never fails on it.
class SchoolTypeX {
 public:
  static QString name(SchoolType type);
  static QString label(SchoolType type);
  static QString labelHi(SchoolType type);
  static SchoolType fromString(const std::optional<QString>& stored);  // default: government
};

class SchoolCategoryX {
 public:
  static QString name(SchoolCategory category);
  static QString label(SchoolCategory category);
  static QString labelHi(SchoolCategory category);
  static SchoolCategory fromString(const std::optional<QString>& stored);  // default: composite
};

class SchoolStatusX {
 public:
  static QString name(SchoolStatus status);
  static QString label(SchoolStatus status);
  static QString labelHi(SchoolStatus status);
  static SchoolStatus fromString(const std::optional<QString>& stored);  // default: active
};

// The tenant record: one document of "schools" per school. Immutable once built; copyWith gives the
// edited copy.
struct School {
  QString id;
  QString schoolCode;
  QString name;
  SchoolType schoolType = SchoolType::government;
  SchoolCategory schoolCategory = SchoolCategory::composite;
  QString udiseCode;
  std::optional<QString> logoUrl;
  std::optional<QString> bannerUrl;
  std::optional<QString> website;
  std::optional<QString> schoolPhone;
  QString address;
  QString village;
  QString city;
  QString state;
  QString district;
  QString tehsil;
  QString block;
  QString pincode;
  QString principalName;
  QString principalMobile;
  QString principalEmail;
  std::optional<QString> principalLoginId;
  QString codePrefix = QStringLiteral("SCH");
  std::optional<QString> ngoId;
  SchoolStatus status = SchoolStatus::active;
  bool active = true;
  bool profileComplete = false;
  std::optional<QString> createdByUid;
  std::optional<QString> createdByName;
  std::optional<QString> updatedByUid;
  std::optional<QString> updatedByName;
  std::optional<QString> deletedByUid;
  std::optional<QString> deletedByName;
  std::optional<QDateTime> createdAt;
  std::optional<QDateTime> updatedAt;
  std::optional<QDateTime> deletedAt;

  bool operator==(const School&) const = default;

  // Throws std::invalid_argument when a field holds a value of the wrong kind.
  static School fromFirestore(const QString& documentId, const cloud::Map& data);

  // What the server gets when a school is created (also the payload of one queued offline): the 20
  // fixed keys in order, then the optional ones that are set. Never the id, times or deletion fields.
  cloud::Map toCallableMap() const;
  // The document's fields for a merge write: the callable map, the deletion keys (null when unset)
  // and the server's time as "updatedAt".
  cloud::Map toFirestore() const;

  // Fields an edit may replace; anything not given keeps its value (an optional cannot be cleared).
  struct Edit {
    std::optional<QString> name;
    std::optional<SchoolType> schoolType;
    std::optional<SchoolCategory> schoolCategory;
    std::optional<QString> udiseCode;
    std::optional<QString> logoUrl;
    std::optional<QString> bannerUrl;
    std::optional<QString> website;
    std::optional<QString> schoolPhone;
    std::optional<QString> address;
    std::optional<QString> village;
    std::optional<QString> city;
    std::optional<QString> state;
    std::optional<QString> district;
    std::optional<QString> tehsil;
    std::optional<QString> block;
    std::optional<QString> pincode;
    std::optional<QString> principalName;
    std::optional<QString> principalMobile;
    std::optional<QString> principalEmail;
    std::optional<QString> updatedByUid;
    std::optional<QString> updatedByName;
  };
  School copyWith(const Edit& edit) const;

  // address, village, tehsil, district, state and pincode, the empty ones left out, joined by ", ".
  QString displayAddress() const;
};

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace cloud {
class Map;
}

// A parent or guardian of students of a school, one document of the school's "parents" collection.
// The record carries no id: the document's id is known only to the code that made it.
struct ParentProfile {
  QString schoolId;
  QString name;
  QString mobile;
  QString relation;  // father, mother or guardian
  std::optional<QString> email;
  std::optional<QString> address;
  std::optional<QString> occupation;
  std::optional<QString> alternateMobile;
  QStringList childIds;  // record ids of the parent's students
  std::optional<QString> linkedUserUid;
  std::optional<QString> photoUrl;
  std::optional<QString> importBatchId;

  bool operator==(const ParentProfile&) const = default;

  // The fields in order (absent optional texts as explicit nulls), "importBatchId" only when set,
  // then "updatedAt" as server time.
  cloud::Map toFirestore() const;
  // Missing texts read as empty, missing children as none; the two times are not kept. A value of
  // another kind fails the read with std::invalid_argument naming the key.
  static ParentProfile fromFirestore(const cloud::Map& data);
};

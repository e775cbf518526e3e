/*
 * Translates a school's custom role between its stored document and CustomRole, going through
 * DocumentReader on the way in and leaving absent optionals out on the way back.
 */
#include "core/admin/domain/custom_role.h"

#include "core/cloud/document_reader.h"

#include "cloud/value.h"

CustomRole CustomRole::fromFirestore(const cloud::Map& d) {
  const DocumentReader in(d);
  CustomRole r;
  r.schoolId = in.text("schoolId").value_or(QString());
  r.name = in.text("name").value_or(QString());
  r.nameHi = in.text("nameHi");
  r.description = in.text("description");
  // The document holds the keys as a plain list of texts; toFirestore writes the same form from
  // keys().
  r.permissions = PermissionSet::fromList(in.textList("permissions"));
  r.createdByUid = in.text("createdByUid").value_or(QString());
  (void)in.timestamp("createdAt");  // a damaged date fails the record like any other field
  return r;
}

cloud::Map CustomRole::toFirestore() const {
  cloud::Map m{{"schoolId", schoolId}, {"name", name}};
  if (nameHi) m.insert("nameHi", *nameHi);
  if (description) m.insert("description", *description);
  m.insert("permissions", textArray(permissions.keys()));
  m.insert("createdByUid", createdByUid);
  // The struct keeps no creation time, so the map always asks the server for one.
  m.insert("createdAt", cloud::FieldValue::serverTimestamp());
  return m;
}

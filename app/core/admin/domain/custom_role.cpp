#include "core/admin/domain/custom_role.h"

#include "core/admin/domain/document_fields.h"

#include "cloud/value.h"

using namespace document_fields;

CustomRole CustomRole::fromFirestore(const cloud::Map& d) {
  CustomRole r;
  r.schoolId = optionalText(d, "schoolId").value_or(QString());
  r.name = optionalText(d, "name").value_or(QString());
  r.nameHi = optionalText(d, "nameHi");
  r.description = optionalText(d, "description");
  r.permissions = PermissionSet::fromList(textList(d, "permissions"));
  r.createdByUid = optionalText(d, "createdByUid").value_or(QString());
  if (const cloud::Value* v = d.find("createdAt"); v && !v->isNull() && !v->toTimestamp()) {
    throw std::runtime_error("custom role field createdAt has the wrong type");
  }
  return r;
}

cloud::Map CustomRole::toFirestore() const {
  cloud::Map m{{"schoolId", schoolId}, {"name", name}};
  if (nameHi) m.insert("nameHi", *nameHi);
  if (description) m.insert("description", *description);
  m.insert("permissions", textArray(permissions.keys()));
  m.insert("createdByUid", createdByUid);
  m.insert("createdAt", cloud::FieldValue::serverTimestamp());
  return m;
}

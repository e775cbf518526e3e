/*
 * Maps a parent record to a Firestore document and back. The write stamps updatedAt each time and
 * the read passes over it, so the time never reaches the struct and cannot be carried back by a
 * later write.
 */
#include "core/people/parent_profile.h"

#include "cloud/value.h"
#include "core/cloud/document_reader.h"

cloud::Map ParentProfile::toFirestore() const {
  cloud::Map data{
      {"schoolId", schoolId},
      {"name", name},
      {"mobile", mobile},
      {"relation", relation},
      {"email", nullableText(email)},
      {"address", nullableText(address)},
      {"occupation", nullableText(occupation)},
      {"alternateMobile", nullableText(alternateMobile)},
      {"childIds", textArray(childIds)},
      {"linkedUserUid", nullableText(linkedUserUid)},
      {"photoUrl", nullableText(photoUrl)},
  };
  if (importBatchId) data.insert(QStringLiteral("importBatchId"), *importBatchId);
  data.insert(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
  return data;
}

ParentProfile ParentProfile::fromFirestore(const cloud::Map& data) {
  const DocumentReader r(data);
  ParentProfile p;
  // The {} default makes a missing key read as empty text. The calls without a default give an
  // optional instead, which keeps an absent value apart from an empty one.
  p.schoolId = r.text("schoolId", {});
  p.name = r.text("name", {});
  p.mobile = r.text("mobile", {});
  p.relation = r.text("relation", {});
  p.email = r.text("email");
  p.address = r.text("address");
  p.occupation = r.text("occupation");
  p.alternateMobile = r.text("alternateMobile");
  p.childIds = r.textList("childIds");
  p.linkedUserUid = r.text("linkedUserUid");
  p.photoUrl = r.text("photoUrl");
  p.importBatchId = r.text("importBatchId");
  return p;
}

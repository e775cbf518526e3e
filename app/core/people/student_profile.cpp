/*
 * Converts a student between its stored cloud document and the StudentProfile value, and makes
 * changed copies. Both directions spell out the same key names, so a key renamed in one must be
 * renamed in the other or the field is lost on reload. The round trip is not symmetrical: the id
 * comes from the document's name, createdAt is read but not written, and updatedAt is replaced by
 * the server's time.
 */
#include "core/people/student_profile.h"

#include "cloud/value.h"
#include "core/cloud/document_reader.h"

namespace {

// A missing stamp stays absent instead of turning into a date at the epoch.
std::optional<kit::LocalDateTime> studentCloudTime(const DocumentReader& reader, const QString& key) {
  const std::optional<cloud::Timestamp> stamp = reader.timestamp(key);
  if (!stamp) return std::nullopt;
  return kit::LocalDateTime::fromMicrosSinceEpoch(stamp->micros);
}

}  // namespace

StudentProfile StudentProfile::copyWith(const Changes& changes) const {
  StudentProfile copy = *this;
  if (changes.id) copy.id = *changes.id;
  // parentEmail and photoUrl are optional in the profile too, but an absent change means "keep",
  // so a copy can replace them and cannot reset them to absent. An empty text is stored as an
  // empty text.
  if (changes.parentEmail) copy.parentEmail = changes.parentEmail;
  if (changes.parentMobile) copy.parentMobile = *changes.parentMobile;
  if (changes.parentName) copy.parentName = *changes.parentName;
  if (changes.photoUrl) copy.photoUrl = changes.photoUrl;
  if (changes.status) copy.status = *changes.status;
  if (changes.studentIdCode) copy.studentIdCode = *changes.studentIdCode;
  return copy;
}

StudentProfile StudentProfile::fromFirestore(const QString& documentId, const cloud::Map& data) {
  const DocumentReader r(data);
  StudentProfile p;
  p.id = documentId;
  // A default taken while reading becomes real on the next save: a document without a section
  // reads as "A", and toFirestore then writes "A" into it.
  p.schoolId = r.text("schoolId", QStringLiteral("school_001"));
  p.studentIdCode = r.text("studentIdCode", {});
  p.name = r.text("name", {});
  // The one-argument form leaves an absent text absent, while the form with a fallback gives a
  // plain text. So a missing photoUrl can be told from an empty one, but a missing name cannot.
  p.photoUrl = r.text("photoUrl");
  p.rollNumber = r.text("rollNumber", {});
  p.admissionNumber = r.text("admissionNumber", {});
  p.className = r.text("className", {});
  p.section = r.text("section", QStringLiteral("A"));
  p.parentName = r.text("parentName", {});
  p.parentMobile = r.text("parentMobile", {});
  p.parentEmail = r.text("parentEmail");
  p.fatherName = r.text("fatherName");
  p.motherName = r.text("motherName");
  p.gender = r.text("gender");
  p.dateOfBirth = r.text("dateOfBirth");
  p.studentMobile = r.text("studentMobile");
  p.aadhaar = r.text("aadhaar");
  p.category = r.text("category");
  p.religion = r.text("religion");
  p.previousSchool = r.text("previousSchool");
  p.transportRequired = r.boolean("transportRequired").value_or(false);
  p.hostelRequired = r.boolean("hostelRequired").value_or(false);
  p.address = r.text("address");
  p.bloodGroup = r.text("bloodGroup");
  p.status = UserAccountStatusX::fromFirestore(r.text("status"));
  p.linkedUserUid = r.text("linkedUserUid");
  p.createdAt = studentCloudTime(r, QStringLiteral("createdAt"));
  p.updatedAt = studentCloudTime(r, QStringLiteral("updatedAt"));
  return p;
}

// A field added to the profile needs a line here and in fromFirestore. If it is left out here, a
// merge keeps the old stored value without any error. The server time is a marker that the
// database fills in on commit, so the updatedAt held in memory is not sent and stays old until the
// document is read again.
cloud::Map StudentProfile::toFirestore() const {
  return cloud::Map{
      {"schoolId", schoolId},
      {"studentIdCode", studentIdCode},
      {"name", name},
      {"photoUrl", nullableText(photoUrl)},
      {"rollNumber", rollNumber},
      {"admissionNumber", admissionNumber},
      {"className", className},
      {"section", section},
      {"parentName", parentName},
      {"parentMobile", parentMobile},
      {"parentEmail", nullableText(parentEmail)},
      {"fatherName", nullableText(fatherName)},
      {"motherName", nullableText(motherName)},
      {"gender", nullableText(gender)},
      {"dateOfBirth", nullableText(dateOfBirth)},
      {"studentMobile", nullableText(studentMobile)},
      {"aadhaar", nullableText(aadhaar)},
      {"category", nullableText(category)},
      {"religion", nullableText(religion)},
      {"previousSchool", nullableText(previousSchool)},
      {"transportRequired", transportRequired},
      {"hostelRequired", hostelRequired},
      {"address", nullableText(address)},
      {"bloodGroup", nullableText(bloodGroup)},
      {"status", UserAccountStatusX::name(status)},
      {"linkedUserUid", nullableText(linkedUserUid)},
      {"updatedAt", cloud::FieldValue::serverTimestamp()},
  };
}

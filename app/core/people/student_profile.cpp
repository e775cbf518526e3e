#include "core/people/student_profile.h"

#include "cloud/value.h"

namespace {

cloud::Value studentCloudText(const std::optional<QString>& text) {
  return text ? cloud::Value(*text) : cloud::Value();
}

}  // namespace

cloud::Map StudentProfile::toFirestore() const {
  return cloud::Map{
      {"schoolId", schoolId},
      {"studentIdCode", studentIdCode},
      {"name", name},
      {"photoUrl", studentCloudText(photoUrl)},
      {"rollNumber", rollNumber},
      {"admissionNumber", admissionNumber},
      {"className", className},
      {"section", section},
      {"parentName", parentName},
      {"parentMobile", parentMobile},
      {"parentEmail", studentCloudText(parentEmail)},
      {"fatherName", studentCloudText(fatherName)},
      {"motherName", studentCloudText(motherName)},
      {"gender", studentCloudText(gender)},
      {"dateOfBirth", studentCloudText(dateOfBirth)},
      {"studentMobile", studentCloudText(studentMobile)},
      {"aadhaar", studentCloudText(aadhaar)},
      {"category", studentCloudText(category)},
      {"religion", studentCloudText(religion)},
      {"previousSchool", studentCloudText(previousSchool)},
      {"transportRequired", transportRequired},
      {"hostelRequired", hostelRequired},
      {"address", studentCloudText(address)},
      {"bloodGroup", studentCloudText(bloodGroup)},
      {"status", UserAccountStatusX::name(status)},
      {"linkedUserUid", studentCloudText(linkedUserUid)},
      {"updatedAt", cloud::FieldValue::serverTimestamp()},
  };
}

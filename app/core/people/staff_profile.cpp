#include "core/people/staff_profile.h"

#include "core/cloud/document_reader.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string>

namespace {

constexpr std::array<const char*, 12> kStaffTypeNames = {
    "principal",    "teacher", "officeStaff", "accountant",    "librarian", "labStaff",
    "labAssistant", "warden",  "driver",      "securityGuard", "peon",      "supportStaff"};

QString staffCacheText(const kit::OrderedJson& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return QString();
  if (!it->is_string()) throw kit::JsonError(QStringLiteral("staff member \"%1\" is not a text").arg(key));
  return QString::fromStdString(it->get<std::string>());
}

}  // namespace

QString StaffTypeX::name(StaffType type) {
  return QString::fromLatin1(kStaffTypeNames.at(static_cast<size_t>(type)));
}

StaffType StaffTypeX::fromName(const QString& name) {
  for (size_t i = 0; i < kStaffTypeNames.size(); ++i) {
    if (name == QLatin1String(kStaffTypeNames[i])) return static_cast<StaffType>(i);
  }
  return StaffType::teacher;
}

StaffProfile StaffProfile::fromFirestore(const cloud::Map& data, const QString& id) {
  const DocumentReader read(data);
  StaffProfile s;
  s.id = id;
  s.schoolId = read.text(QStringLiteral("schoolId"), QString());
  s.name = read.text(QStringLiteral("name"), QString());
  // A kind this program does not know, in any spelling or of any type, is a teacher.
  const cloud::Value* type = data.find(QStringLiteral("type"));
  s.type = type && type->isString() ? StaffTypeX::fromName(type->toString()) : StaffType::teacher;
  s.subject = read.text(QStringLiteral("subject"));
  return s;
}

StaffProfile StaffProfile::fromJson(const kit::OrderedJson& json) {
  if (!json.is_object()) throw kit::JsonError(QStringLiteral("a staff record is not a JSON object"));
  StaffProfile s;
  s.id = staffCacheText(json, "id");
  s.schoolId = staffCacheText(json, "schoolId");
  s.name = staffCacheText(json, "name");
  const auto type = json.find("type");
  s.type = type != json.end() && type->is_string()
               ? StaffTypeX::fromName(QString::fromStdString(type->get<std::string>()))
               : StaffType::teacher;
  const auto subject = json.find("subject");
  if (subject != json.end() && !subject->is_null()) s.subject = staffCacheText(json, "subject");
  return s;
}

kit::OrderedJson StaffProfile::toJson() const {
  kit::OrderedJson j = kit::OrderedJson::object();
  j["id"] = id.toStdString();
  j["schoolId"] = schoolId.toStdString();
  j["name"] = name.toStdString();
  j["type"] = StaffTypeX::name(type).toStdString();
  j["subject"] = subject ? kit::OrderedJson(subject->toStdString()) : kit::OrderedJson(nullptr);
  return j;
}

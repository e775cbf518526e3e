/*
 * Converts a staff record between its cloud document, its cached JSON object and the in-memory
 * profile, and holds the table that ties each staff kind to its stored name and its two labels.
 * The kind lookups index that table by enum value, so both converters share one spelling of a
 * kind. Reading goes field by field through small helpers that turn a missing or null value into
 * none, while a wrongly typed value generally throws and gives no record at all. Writing mirrors
 * it with explicit nulls. The cloud and JSON forms differ in how they treat the id, the creation
 * time and a missing designation.
 */
#include "core/people/staff_profile.h"

#include "core/cloud/document_reader.h"

#include <nlohmann/json.hpp>

#include <array>
#include <stdexcept>
#include <string>

namespace {

// One row of the kind table. `name` is the key that records store and is compared byte for byte;
// the two labels are UTF-8 display texts and can change without touching stored data.
struct StaffKind {
  const char* name;
  const char* english;
  const char* hindi;
};

// Row order must equal the enumerator order of StaffType, because a row is found by position:
// labAssistant is enumerator 6 and must stay row 6. A new kind needs an enumerator, a row at the
// same place and a larger array size. Renaming a `name` makes records already stored under the old
// one read as teacher.
constexpr std::array<StaffKind, 12> kStaffKinds = {{
    {"principal", "Principal", "प्रधानाचार्य"},
    {"teacher", "Teacher", "शिक्षक"},
    {"officeStaff", "Office Staff", "कार्यालय कर्मचारी"},
    {"accountant", "Accountant", "लेखाकार"},
    {"librarian", "Librarian", "पुस्तकालयाध्यक्ष"},
    {"labStaff", "Lab Staff", "प्रयोगशाला कर्मचारी"},
    {"labAssistant", "Lab Assistant", "प्रयोगशाला सहायक"},
    {"warden", "Warden", "वार्डन"},
    {"driver", "Driver", "चालक"},
    {"securityGuard", "Security Guard", "सुरक्षा गार्ड"},
    {"peon", "Peon", "चपरासी"},
    {"supportStaff", "Support Staff", "सहायक कर्मचारी"},
}};

// The cast value is the row index. at() checks the range, so a value beyond the table throws
// std::out_of_range instead of reading past its end.
const StaffKind& staffKind(StaffType type) {
  return kStaffKinds.at(static_cast<size_t>(type));
}

// Goes through microseconds since the epoch, the unit staffCloudTimeValue writes back. None when
// the reader yields no timestamp.
std::optional<kit::LocalDateTime> staffCloudTime(const DocumentReader& read, const QString& key) {
  const std::optional<cloud::Timestamp> at = read.timestamp(key);
  if (!at) return std::nullopt;
  return kit::LocalDateTime::fromMicrosSinceEpoch(at->micros);
}

// The default-built value is the null that stands for an absent time in the document, so the key
// is still written.
cloud::Value staffCloudTimeValue(const std::optional<kit::LocalDateTime>& at) {
  if (!at) return cloud::Value();
  return cloud::Timestamp::fromMicros(at->toUtcMicros());
}

// Present and not null: the JSON value; otherwise none.
const kit::OrderedJson* staffJsonMember(const kit::OrderedJson& json, const char* key) {
  // The result points into `json` itself and is valid only while that object lives unchanged.
  // Folding null into "missing" lets callers read back the nulls that toJson writes for absent
  // fields.
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return nullptr;
  return &*it;
}

// An empty text is a value here and comes back as "", not as none. Another JSON type throws with
// the key in the message, so the broken member can be found.
std::optional<QString> staffJsonText(const kit::OrderedJson& json, const char* key) {
  const kit::OrderedJson* v = staffJsonMember(json, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw kit::JsonError(QStringLiteral("staff member \"%1\" is not a text").arg(key));
  return QString::fromStdString(v->get<std::string>());
}

// Two failures are kept apart: a member that is not a text throws through staffJsonText, while a
// text goes to the lenient parser, which can answer none.
std::optional<kit::LocalDateTime> staffJsonTime(const kit::OrderedJson& json, const char* key) {
  const std::optional<QString> text = staffJsonText(json, key);
  if (!text) return std::nullopt;
  return kit::LocalDateTime::parseLenient(*text);
}

// Writes null rather than leaving the key out, so each record has the same keys whatever it holds;
// staffJsonMember turns the null back into none.
kit::OrderedJson staffJsonValue(const std::optional<QString>& text) {
  return text ? kit::OrderedJson(text->toStdString()) : kit::OrderedJson(nullptr);
}

// The counterpart of staffJsonTime, which parses this ISO text again on reading.
kit::OrderedJson staffJsonValue(const std::optional<kit::LocalDateTime>& at) {
  return at ? kit::OrderedJson(at->toIso8601().toStdString()) : kit::OrderedJson(nullptr);
}

}  // namespace

// Built once, on the first call, by counting through the table, so a new row appears here without
// further edits. The reference stays valid until the program ends.
const QList<StaffType>& StaffTypeX::all() {
  static const QList<StaffType> kAll = [] {
    QList<StaffType> types;
    for (size_t i = 0; i < kStaffKinds.size(); ++i) types << static_cast<StaffType>(i);
    return types;
  }();
  return kAll;
}

// Latin-1 is enough because the names are plain ASCII; the labels go through UTF-8 instead.
QString StaffTypeX::name(StaffType type) {
  return QString::fromLatin1(staffKind(type).name);
}

// The comparison is case-sensitive and ignores the labels: "driver" gives driver, but "Driver"
// matches no row and ends as teacher.
StaffType StaffTypeX::fromName(const QString& name) {
  for (size_t i = 0; i < kStaffKinds.size(); ++i) {
    if (name == QLatin1String(kStaffKinds[i].name)) return static_cast<StaffType>(i);
  }
  return StaffType::teacher;
}

QString StaffTypeX::englishLabel(StaffType type) {
  return QString::fromUtf8(staffKind(type).english);
}

// Needs the UTF-8 decoding: each Devanagari letter takes several bytes, which Latin-1 would turn
// into separate wrong characters.
QString StaffTypeX::hindiLabel(StaffType type) {
  return QString::fromUtf8(staffKind(type).hindi);
}

BiText StaffTypeX::label(StaffType type) {
  return BiText(englishLabel(type), hindiLabel(type));
}

// Tries the rules from top to bottom and stops at the first word found anywhere in the text, even
// inside a longer word: "Laboratory Incharge" holds "lab" and gives labStaff. A new rule whose
// word contains another rule's word must stand above it.
StaffType staffTypeFromDesignation(const QString& designation) {
  struct Rule {
    QStringList words;
    StaffType type;
  };
  // The order decides: an office accountant is an accountant, a lab assistant no mere lab staff.
  static const QList<Rule> kRules = {
      {{"principal", "प्रधान"}, StaffType::principal},
      {{"teacher", "शिक्षक"}, StaffType::teacher},
      {{"accountant", "लेखा"}, StaffType::accountant},
      {{"librarian", "पुस्तकालय"}, StaffType::librarian},
      {{"lab assistant"}, StaffType::labAssistant},
      {{"lab"}, StaffType::labStaff},
      {{"warden", "छात्रावास"}, StaffType::warden},
      {{"driver", "चालक"}, StaffType::driver},
      {{"security", "गार्ड"}, StaffType::securityGuard},
      {{"peon", "चपरासी"}, StaffType::peon},
      {{"office"}, StaffType::officeStaff},
  };
  // The rule words are in lower case, so the text must be too. "Senior LAB Assistant" becomes
  // "senior lab assistant", passes the first four rules and stops at "lab assistant" before "lab"
  // is tried.
  const QString text = designation.toLower().trimmed();
  for (const Rule& rule : kRules) {
    for (const QString& word : rule.words) {
      if (text.contains(word)) return rule.type;
    }
  }
  return StaffType::supportStaff;
}

// An absent change means "keep", so this cannot set photoUrl or qrPayload back to none; an empty
// text, however, does replace the old value.
StaffProfile StaffProfile::copyWith(const Changes& changes) const {
  StaffProfile copy = *this;
  if (changes.id) copy.id = *changes.id;
  if (changes.photoUrl) copy.photoUrl = changes.photoUrl;
  if (changes.qrPayload) copy.qrPayload = changes.qrPayload;
  if (changes.staffIdCode) copy.staffIdCode = *changes.staffIdCode;
  return copy;
}

// The id comes from the argument, since toFirestore does not put it among the fields.
StaffProfile StaffProfile::fromFirestore(const cloud::Map& data, const QString& id) {
  const DocumentReader read(data);
  StaffProfile s;
  s.id = id;
  s.schoolId = read.text(QStringLiteral("schoolId"), QString());
  // The fallback applies to a missing "employeeId", not to an empty one: a stored "" stays "".
  s.employeeId = read.text(QStringLiteral("employeeId")).value_or(read.text(QStringLiteral("id"), QString()));
  s.staffIdCode = read.text(QStringLiteral("staffIdCode"), QString());
  s.name = read.text(QStringLiteral("name"), QString());
  // A kind this program does not know, in any spelling or of any type, is a teacher.
  const cloud::Value* type = data.find(QStringLiteral("type"));
  s.type = type && type->isString() ? StaffTypeX::fromName(type->toString()) : StaffType::teacher;
  s.designation = read.text(QStringLiteral("designation"));
  s.mobile = read.text(QStringLiteral("mobile"), QString());
  s.email = read.text(QStringLiteral("email"));
  s.gender = read.text(QStringLiteral("gender"));
  s.dateOfBirth = read.text(QStringLiteral("dateOfBirth"));
  s.qualification = read.text(QStringLiteral("qualification"));
  s.subject = read.text(QStringLiteral("subject"));
  s.aadhaar = read.text(QStringLiteral("aadhaar"));
  s.address = read.text(QStringLiteral("address"));
  s.bloodGroup = read.text(QStringLiteral("bloodGroup"));
  s.photoUrl = read.text(QStringLiteral("photoUrl"));
  s.classTeacherOf = read.text(QStringLiteral("classTeacherOf"));
  s.emergencyContact = read.text(QStringLiteral("emergencyContact"));
  s.experienceSummary = read.text(QStringLiteral("experienceSummary"));
  // Missing and null both leave the salary as none, which differs from a recorded 0. Whole and
  // fractional numbers both end up as a double.
  if (const cloud::Value* salary = data.find(QStringLiteral("salary")); salary && !salary->isNull()) {
    if (!salary->isNumber()) throw std::invalid_argument("staff field \"salary\" is not a number");
    s.salary = salary->toDouble();
  }
  s.linkedUserUid = read.text(QStringLiteral("linkedUserUid"));
  s.qrPayload = read.text(QStringLiteral("qrPayload"));
  s.joiningDate = staffCloudTime(read, QStringLiteral("joiningDate"));
  s.documentUrls = read.textList(QStringLiteral("documentUrls"));
  s.createdAt = staffCloudTime(read, QStringLiteral("createdAt"));
  return s;
}

// Not an exact mirror of fromFirestore: a driver without a designation is written with "Driver"
// and holds that text once read back, while toJson keeps the none.
cloud::Map StaffProfile::toFirestore() const {
  return cloud::Map{
      {"schoolId", schoolId},
      {"employeeId", employeeId},
      {"staffIdCode", staffIdCode},
      {"name", name},
      {"type", StaffTypeX::name(type)},
      {"designation", designation.value_or(StaffTypeX::englishLabel(type))},
      {"mobile", mobile},
      {"email", nullableText(email)},
      {"gender", nullableText(gender)},
      {"dateOfBirth", nullableText(dateOfBirth)},
      {"qualification", nullableText(qualification)},
      {"subject", nullableText(subject)},
      {"aadhaar", nullableText(aadhaar)},
      {"address", nullableText(address)},
      {"bloodGroup", nullableText(bloodGroup)},
      {"photoUrl", nullableText(photoUrl)},
      {"classTeacherOf", nullableText(classTeacherOf)},
      {"emergencyContact", nullableText(emergencyContact)},
      {"experienceSummary", nullableText(experienceSummary)},
      {"salary", salary ? cloud::Value(*salary) : cloud::Value()},
      {"linkedUserUid", nullableText(linkedUserUid)},
      {"qrPayload", nullableText(qrPayload)},
      {"joiningDate", staffCloudTimeValue(joiningDate)},
      {"documentUrls", textArray(documentUrls)},
      {"updatedAt", cloud::FieldValue::serverTimestamp()},
  };
}

// Takes "employeeId" as it is, with no fallback to "id": in this form "id" is the record's own id,
// not an employee number.
StaffProfile StaffProfile::fromJson(const kit::OrderedJson& json) {
  if (!json.is_object()) throw kit::JsonError(QStringLiteral("a staff record is not a JSON object"));
  StaffProfile s;
  s.id = staffJsonText(json, "id").value_or(QString());
  s.schoolId = staffJsonText(json, "schoolId").value_or(QString());
  s.employeeId = staffJsonText(json, "employeeId").value_or(QString());
  s.staffIdCode = staffJsonText(json, "staffIdCode").value_or(QString());
  s.name = staffJsonText(json, "name").value_or(QString());
  const kit::OrderedJson* type = staffJsonMember(json, "type");
  // Checked by hand rather than through staffJsonText, which would throw on a type that is not a
  // text; here such a value becomes teacher, as in the cloud form.
  s.type = type && type->is_string() ? StaffTypeX::fromName(QString::fromStdString(type->get<std::string>()))
                                     : StaffType::teacher;
  s.designation = staffJsonText(json, "designation");
  s.mobile = staffJsonText(json, "mobile").value_or(QString());
  s.email = staffJsonText(json, "email");
  s.gender = staffJsonText(json, "gender");
  s.dateOfBirth = staffJsonText(json, "dateOfBirth");
  s.qualification = staffJsonText(json, "qualification");
  s.subject = staffJsonText(json, "subject");
  s.aadhaar = staffJsonText(json, "aadhaar");
  s.address = staffJsonText(json, "address");
  s.bloodGroup = staffJsonText(json, "bloodGroup");
  s.photoUrl = staffJsonText(json, "photoUrl");
  s.classTeacherOf = staffJsonText(json, "classTeacherOf");
  s.emergencyContact = staffJsonText(json, "emergencyContact");
  s.experienceSummary = staffJsonText(json, "experienceSummary");
  if (const kit::OrderedJson* salary = staffJsonMember(json, "salary")) {
    if (!salary->is_number()) throw kit::JsonError(QStringLiteral("staff member \"salary\" is not a number"));
    s.salary = salary->get<double>();
  }
  s.linkedUserUid = staffJsonText(json, "linkedUserUid");
  s.qrPayload = staffJsonText(json, "qrPayload");
  s.joiningDate = staffJsonTime(json, "joiningDate");
  // A missing or null list leaves documentUrls empty. One element that is not a text fails the
  // whole record, so no shortened list is returned.
  if (const kit::OrderedJson* urls = staffJsonMember(json, "documentUrls")) {
    if (!urls->is_array())
      throw kit::JsonError(QStringLiteral("staff member \"documentUrls\" is not a list"));
    for (const kit::OrderedJson& url : *urls) {
      if (!url.is_string()) throw kit::JsonError(QStringLiteral("a staff document address is not a text"));
      s.documentUrls << QString::fromStdString(url.get<std::string>());
    }
  }
  s.createdAt = staffJsonTime(json, "createdAt");
  return s;
}

// The object keeps insertion order, so the order of these assignments is the order of the keys in
// the output.
kit::OrderedJson StaffProfile::toJson() const {
  kit::OrderedJson j = kit::OrderedJson::object();
  j["id"] = id.toStdString();
  j["schoolId"] = schoolId.toStdString();
  j["employeeId"] = employeeId.toStdString();
  j["staffIdCode"] = staffIdCode.toStdString();
  j["name"] = name.toStdString();
  // Stored by name, not by number, so cached records survive a reordering of the enum and its
  // table together.
  j["type"] = StaffTypeX::name(type).toStdString();
  j["designation"] = staffJsonValue(designation);
  j["mobile"] = mobile.toStdString();
  j["email"] = staffJsonValue(email);
  j["gender"] = staffJsonValue(gender);
  j["dateOfBirth"] = staffJsonValue(dateOfBirth);
  j["qualification"] = staffJsonValue(qualification);
  j["subject"] = staffJsonValue(subject);
  j["aadhaar"] = staffJsonValue(aadhaar);
  j["address"] = staffJsonValue(address);
  j["bloodGroup"] = staffJsonValue(bloodGroup);
  j["photoUrl"] = staffJsonValue(photoUrl);
  j["classTeacherOf"] = staffJsonValue(classTeacherOf);
  j["emergencyContact"] = staffJsonValue(emergencyContact);
  j["experienceSummary"] = staffJsonValue(experienceSummary);
  j["salary"] = salary ? kit::OrderedJson(*salary) : kit::OrderedJson(nullptr);
  j["linkedUserUid"] = staffJsonValue(linkedUserUid);
  j["qrPayload"] = staffJsonValue(qrPayload);
  j["joiningDate"] = staffJsonValue(joiningDate);
  // Made as an array from the start so that a record without documents writes [] and not null.
  kit::OrderedJson urls = kit::OrderedJson::array();
  for (const QString& url : documentUrls) urls.push_back(url.toStdString());
  j["documentUrls"] = std::move(urls);
  // Kept here although toFirestore leaves it out: fromJson has no other source for the creation
  // time.
  j["createdAt"] = staffJsonValue(createdAt);
  return j;
}

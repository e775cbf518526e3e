/*
 * Converts a school between its stored document, the School value in memory and the texts shown to
 * users. The three label tables are indexed by enumerator value: their first column is written to
 * documents and compared on reading, the other two are for display. fromFirestore fills gaps with
 * defaults, toCallableMap turns the value back into a map, and toFirestore extends that map for a
 * merge write. copyWith and displayAddress work on the value in memory and touch no stored data.
 */
#include "core/school_context/domain/school.h"

#include "core/cloud/document_reader.h"

#include <QStringList>

#include <array>

namespace {

// One table row. The name is read as Latin-1 and so has to stay plain ASCII, while en and hi are
// read as UTF-8, which the Hindi text needs.
struct Labels {
  const char* name;
  const char* en;
  const char* hi;
};

// The row order must follow the declaration order of SchoolType, because the row index is used as
// the enumerator value in both directions. If the last two rows were swapped, SchoolType::ngo
// would be written as "international". The third row stores "private", although its enumerator has
// to be spelled private_ because the bare word is a C++ keyword.
constexpr std::array<Labels, 5> kTypes{{
    {"government", "Government School", "सरकारी स्कूल"},
    {"governmentAided", "Government Aided", "सहायक प्राप्त स्कूल"},
    {"private", "Private School", "निजी स्कूल"},
    {"ngo", "NGO School", "NGO स्कूल"},
    {"international", "International School", "अंतर्राष्ट्रीय स्कूल"},
}};

constexpr std::array<Labels, 5> kCategories{{
    {"primary", "Primary", "प्राथमिक"},
    {"upperPrimary", "Upper Primary", "उच्च प्राथमिक"},
    {"secondary", "Secondary", "माध्यमिक"},
    {"seniorSecondary", "Senior Secondary", "उच्च माध्यमिक"},
    {"composite", "Composite (K-12)", "समग्र (K-12)"},
}};

constexpr std::array<Labels, 3> kStatuses{{
    {"active", "Active", "सक्रिय"},
    {"inactive", "Inactive", "निष्क्रिय"},
    {"deleted", "Deleted", "हटाया गया"},
}};

// Compares the stored text with each row's name and casts the index of the match to the
// enumerator: "secondary" in kCategories matches at i = 2, which is SchoolCategory::secondary.
// "Secondary" matches no row and gives the fallback.
template <class E, size_t N>
E decodeLabel(const std::array<Labels, N>& table, const std::optional<QString>& stored, E fallback) {
  if (!stored) return fallback;
  for (size_t i = 0; i < N; ++i) {
    if (*stored == QLatin1String(table[i].name)) return static_cast<E>(i);
  }
  return fallback;
}

// The index is not checked, so a new enumerator needs its table row before its name or label is
// asked for.
template <class E, size_t N>
const Labels& entry(const std::array<Labels, N>& table, E value) {
  return table[static_cast<size_t>(value)];
}

// Writes an unset text as an explicit null. In a merge write a key that is left out keeps its old
// stored value, whereas null replaces it.
cloud::Value optionalValue(const std::optional<QString>& v) {
  return v ? cloud::Value(*v) : cloud::Value(nullptr);
}

}  // namespace

QString SchoolTypeX::name(SchoolType t) { return QLatin1String(entry(kTypes, t).name); }
QString SchoolTypeX::label(SchoolType t) { return QString::fromUtf8(entry(kTypes, t).en); }
QString SchoolTypeX::labelHi(SchoolType t) { return QString::fromUtf8(entry(kTypes, t).hi); }
SchoolType SchoolTypeX::fromString(const std::optional<QString>& s) {
  return decodeLabel(kTypes, s, SchoolType::government);
}

QString SchoolCategoryX::name(SchoolCategory c) { return QLatin1String(entry(kCategories, c).name); }
QString SchoolCategoryX::label(SchoolCategory c) { return QString::fromUtf8(entry(kCategories, c).en); }
QString SchoolCategoryX::labelHi(SchoolCategory c) { return QString::fromUtf8(entry(kCategories, c).hi); }
SchoolCategory SchoolCategoryX::fromString(const std::optional<QString>& s) {
  return decodeLabel(kCategories, s, SchoolCategory::composite);
}

QString SchoolStatusX::name(SchoolStatus s) { return QLatin1String(entry(kStatuses, s).name); }
QString SchoolStatusX::label(SchoolStatus s) { return QString::fromUtf8(entry(kStatuses, s).en); }
QString SchoolStatusX::labelHi(SchoolStatus s) { return QString::fromUtf8(entry(kStatuses, s).hi); }
SchoolStatus SchoolStatusX::fromString(const std::optional<QString>& s) {
  return decodeLabel(kStatuses, s, SchoolStatus::active);
}

// The one-argument text() keeps a missing key apart as an unset optional; the two-argument form
// puts the given default in its place. Two fields depend on ones read earlier, so city has to stay
// before village and status before active.
School School::fromFirestore(const QString& documentId, const cloud::Map& data) {
  const DocumentReader r(data);
  School s;
  s.id = documentId;
  // A document without a code uses its own id in upper case: id "abc12" gives the code "ABC12".
  s.schoolCode = r.text("schoolCode", documentId.toUpper());
  s.name = r.text("name", {});
  s.schoolType = SchoolTypeX::fromString(r.text("schoolType"));
  s.schoolCategory = SchoolCategoryX::fromString(r.text("schoolCategory"));
  s.udiseCode = r.text("udiseCode", {});
  s.logoUrl = r.text("logoUrl");
  s.bannerUrl = r.text("bannerUrl");
  s.website = r.text("website");
  s.schoolPhone = r.text("schoolPhone");
  s.address = r.text("address", {});
  s.city = r.text("city", {});
  // Without a village the city just read stands in, so displayAddress, which lists no city, still
  // names the place.
  s.village = r.text("village", s.city);
  s.state = r.text("state", {});
  s.district = r.text("district", {});
  s.tehsil = r.text("tehsil", {});
  s.block = r.text("block", {});
  s.pincode = r.text("pincode", {});
  s.principalName = r.text("principalName", {});
  s.principalMobile = r.text("principalMobile", {});
  s.principalEmail = r.text("principalEmail", {});
  s.principalLoginId = r.text("principalLoginId");
  s.codePrefix = r.text("codePrefix", QStringLiteral("SCH"));
  s.ngoId = r.text("ngoId");
  s.status = SchoolStatusX::fromString(r.text("status"));
  // A missing flag counts as true, but the deleted status overrides it: active = true with status
  // "deleted" reads as false.
  s.active = r.boolean("active").value_or(true) && s.status != SchoolStatus::deleted;
  s.profileComplete = r.boolean("profileComplete").value_or(false);
  s.createdByUid = r.text("createdByUid");
  s.createdByName = r.text("createdByName");
  s.updatedByUid = r.text("updatedByUid");
  s.updatedByName = r.text("updatedByName");
  s.deletedByUid = r.text("deletedByUid");
  s.deletedByName = r.text("deletedByName");
  s.createdAt = r.dateTime("createdAt");
  s.updatedAt = r.dateTime("updatedAt");
  s.deletedAt = r.dateTime("deletedAt");
  return s;
}

// The fixed keys are written even when their text is empty, so an emptied field replaces the
// earlier text.
cloud::Map School::toCallableMap() const {
  cloud::Map m{
      {"schoolCode", schoolCode},
      {"name", name},
      {"schoolType", SchoolTypeX::name(schoolType)},
      {"schoolCategory", SchoolCategoryX::name(schoolCategory)},
      {"udiseCode", udiseCode},
      {"address", address},
      {"village", village},
      {"city", city},
      {"state", state},
      {"district", district},
      {"tehsil", tehsil},
      {"block", block},
      {"pincode", pincode},
      {"principalName", principalName},
      {"principalMobile", principalMobile},
      {"principalEmail", principalEmail},
      {"codePrefix", codePrefix},
      {"status", SchoolStatusX::name(status)},
      {"active", active},
      {"profileComplete", profileComplete},
  };
  // Holds pointers to this object's members to avoid copying the texts; the table is used only
  // within this call. An unset member adds no key at all, so a merge write leaves the stored value
  // alone.
  const std::pair<const char*, const std::optional<QString>*> optionals[] = {
      {"logoUrl", &logoUrl},
      {"bannerUrl", &bannerUrl},
      {"website", &website},
      {"schoolPhone", &schoolPhone},
      {"principalLoginId", &principalLoginId},
      {"ngoId", &ngoId},
      {"createdByUid", &createdByUid},
      {"createdByName", &createdByName},
      {"updatedByUid", &updatedByUid},
      {"updatedByName", &updatedByName},
  };
  for (const auto& [key, value] : optionals) {
    if (*value) m.insert(QLatin1String(key), **value);
  }
  return m;
}

// Leaves out createdAt, so a merge keeps the stored creation time. The updatedAt held in memory is
// ignored in favour of the server's clock, and this object keeps its old value until the document
// is read again.
cloud::Map School::toFirestore() const {
  cloud::Map m = toCallableMap();
  // The deletion keys are present even when unset, so writing a school that is no longer deleted
  // clears the earlier marks.
  m.insert("deletedByUid", optionalValue(deletedByUid));
  m.insert("deletedByName", optionalValue(deletedByName));
  m.insert("deletedAt", deletedAt ? cloud::Value(cloud::Timestamp::fromDateTime(*deletedAt)) : cloud::Value(nullptr));
  m.insert("updatedAt", cloud::FieldValue::serverTimestamp());
  return m;
}

// Starts from a full copy, so what Edit does not offer, such as the id, school code, status and
// times, carries over unchanged.
School School::copyWith(const Edit& e) const {
  School s = *this;
  // An empty string counts as given: an edit with village "" blanks the village, while an unset
  // village keeps it.
  auto take = [](auto& field, const auto& given) {
    if (given) field = *given;
  };
  take(s.name, e.name);
  take(s.schoolType, e.schoolType);
  take(s.schoolCategory, e.schoolCategory);
  take(s.udiseCode, e.udiseCode);
  // These fields are optional on both sides, so assigning without the test would let an unset edit
  // erase the present value.
  if (e.logoUrl) s.logoUrl = e.logoUrl;
  if (e.bannerUrl) s.bannerUrl = e.bannerUrl;
  if (e.website) s.website = e.website;
  if (e.schoolPhone) s.schoolPhone = e.schoolPhone;
  take(s.address, e.address);
  take(s.village, e.village);
  take(s.city, e.city);
  take(s.state, e.state);
  take(s.district, e.district);
  take(s.tehsil, e.tehsil);
  take(s.block, e.block);
  take(s.pincode, e.pincode);
  take(s.principalName, e.principalName);
  take(s.principalMobile, e.principalMobile);
  take(s.principalEmail, e.principalEmail);
  if (e.updatedByUid) s.updatedByUid = e.updatedByUid;
  if (e.updatedByName) s.updatedByName = e.updatedByName;
  return s;
}

// With address "Main Road", no village or tehsil, district "North", no state and pincode "123456"
// the result is "Main Road, North, 123456". If all parts are empty, so is the result.
QString School::displayAddress() const {
  QStringList parts;
  for (const QString* p : {&address, &village, &tehsil, &district, &state, &pincode}) {
    if (!p->isEmpty()) parts << *p;
  }
  return parts.join(QStringLiteral(", "));
}

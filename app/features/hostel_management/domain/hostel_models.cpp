/*
 * Translates the hostel structs to and from the field maps stored in the database. Reading goes
 * through a DocumentReader, with a fallback for fields that are absent, while small helpers check
 * counts and convert between timestamps and local times. An id that names the document is passed
 * in beside the map and is not written back as a field. The key texts are the only link between a
 * struct's two directions, so a key renamed in one must be renamed in the other.
 */
#include "features/hostel_management/domain/hostel_models.h"

#include "core/cloud/document_reader.h"
#include "kit/money.h"

#include <limits>
#include <stdexcept>

namespace {

// A count stored as an integer (a real such as 4.0 fails the read), within the range of a count.
int hostelCount(const DocumentReader& reader, const QString& key, int fallback) {
  // An absent count takes the fallback. A stored 3000000000 exceeds the int limit of 2147483647
  // and throws here, so the cast below cannot change a value.
  const std::optional<qint64> value = reader.strictInteger(key);
  if (!value) return fallback;
  if (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
    throw std::invalid_argument(QStringLiteral("field \"%1\" is out of range").arg(key).toStdString());
  return static_cast<int>(*value);
}

std::optional<kit::LocalDateTime> hostelTime(const DocumentReader& reader, const QString& key) {
  // An absent timestamp stays empty, leaving the caller to choose between a substitute and no time
  // at all.
  const std::optional<cloud::Timestamp> stamp = reader.timestamp(key);
  if (!stamp) return std::nullopt;
  return kit::LocalDateTime::fromMicrosSinceEpoch(stamp->micros);
}

cloud::Value hostelStamp(const kit::LocalDateTime& at) {
  // What is stored is the instant in UTC, so it stays the same moment when read on a device in
  // another time zone.
  return cloud::Timestamp::fromMicros(at.toUtcMicros());
}

cloud::Value hostelNullableStamp(const std::optional<kit::LocalDateTime>& at) {
  // The empty value is still written under its key, which lets a merged save clear a time stored
  // earlier.
  return at ? hostelStamp(*at) : cloud::Value();
}

}  // namespace

Hostel Hostel::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader r(data);
  Hostel h;
  h.id = id;
  h.schoolId = r.text(QStringLiteral("schoolId"), {});
  h.name = r.text(QStringLiteral("name"), {});
  h.nameHi = r.text(QStringLiteral("nameHi"), {});
  h.wardenName = r.text(QStringLiteral("wardenName"), {});
  h.wardenMobile = r.text(QStringLiteral("wardenMobile"), {});
  h.totalRooms = hostelCount(r, QStringLiteral("totalRooms"), 0);
  h.totalBeds = hostelCount(r, QStringLiteral("totalBeds"), 0);
  return h;
}

cloud::Map Hostel::toFirestore() const {
  // The updatedAt time is filled in by the server, not the device's clock, and fromFirestore does
  // not read it back.
  return cloud::Map{{"schoolId", schoolId},     {"name", name},
                    {"nameHi", nameHi},         {"wardenName", wardenName},
                    {"wardenMobile", wardenMobile}, {"totalRooms", totalRooms},
                    {"totalBeds", totalBeds},   {"updatedAt", cloud::FieldValue::serverTimestamp()}};
}

HostelRoom HostelRoom::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader r(data);
  HostelRoom room;
  room.id = id;
  room.hostelId = r.text(QStringLiteral("hostelId"), {});
  room.roomNumber = r.text(QStringLiteral("roomNumber"), {});
  // The fallbacks of 4 beds and floor "1" repeat the defaults in the struct; change them together,
  // or a new room and a room read without these fields will differ.
  room.totalBeds = hostelCount(r, QStringLiteral("totalBeds"), 4);
  room.occupiedBeds = hostelCount(r, QStringLiteral("occupiedBeds"), 0);
  room.floor = r.text(QStringLiteral("floor"), QStringLiteral("1"));
  return room;
}

cloud::Map HostelRoom::toFirestore() const {
  return cloud::Map{{"hostelId", hostelId},         {"roomNumber", roomNumber},
                    {"totalBeds", totalBeds},       {"occupiedBeds", occupiedBeds},
                    {"floor", floor},               {"updatedAt", cloud::FieldValue::serverTimestamp()}};
}

HostelStudent HostelStudent::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader r(data);
  // The lambda borrows the reader and is used only inside this function. An absent field becomes
  // empty text, and an empty hostelStudentId is what makes allocateBed give out a code.
  const auto text = [&r](const char* key) { return r.text(QString::fromLatin1(key), {}); };
  HostelStudent s;
  s.id = id;
  s.schoolId = text("schoolId");
  s.hostelId = text("hostelId");
  s.studentId = text("studentId");
  s.studentName = text("studentName");
  s.hostelStudentId = text("hostelStudentId");
  s.roomNumber = text("roomNumber");
  s.bedNumber = text("bedNumber");
  s.guardianName = text("guardianName");
  s.guardianMobile = text("guardianMobile");
  s.emergencyContact = text("emergencyContact");
  s.emergencyMobile = text("emergencyMobile");
  return s;
}

cloud::Map HostelStudent::toFirestore() const {
  return cloud::Map{{"schoolId", schoolId},
                    {"hostelId", hostelId},
                    {"studentId", studentId},
                    {"studentName", studentName},
                    {"hostelStudentId", hostelStudentId},
                    {"roomNumber", roomNumber},
                    {"bedNumber", bedNumber},
                    {"guardianName", guardianName},
                    {"guardianMobile", guardianMobile},
                    {"emergencyContact", emergencyContact},
                    {"emergencyMobile", emergencyMobile},
                    {"updatedAt", cloud::FieldValue::serverTimestamp()}};
}

QString HostelAttendanceTypeX::name(HostelAttendanceType type) {
  // The word is stored in the record and is also part of documentId, so changing it would file a
  // repeated mark under a new document. Any value other than night counts as morning.
  return type == HostelAttendanceType::night ? QStringLiteral("night") : QStringLiteral("morning");
}

QString HostelAttendanceTypeX::hindiWord(HostelAttendanceType type) {
  return type == HostelAttendanceType::night ? QStringLiteral("रात") : QStringLiteral("सुबह");
}

cloud::Map HostelAttendanceRecord::toFirestore() const {
  return cloud::Map{{"studentId", studentId},
                    {"studentName", studentName},
                    {"type", HostelAttendanceTypeX::name(type)},
                    {"date", hostelStamp(date)},
                    {"present", present}};
}

QString HostelAttendanceRecord::documentId() const {
  // Each later arg fills the lowest marker left, so year, month and day must follow in this order.
  // Student s12 at night in month 3 on day 5 gives s12_night_, the year, then -3-5.
  return QStringLiteral("%1_%2_%3-%4-%5")
      .arg(studentId, HostelAttendanceTypeX::name(type))
      .arg(date.year())
      .arg(date.month())
      .arg(date.day());
}

HostelVisitor HostelVisitor::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader r(data);
  HostelVisitor v;
  v.id = id;
  v.studentId = r.text(QStringLiteral("studentId"), {});
  v.visitorName = r.text(QStringLiteral("visitorName"), {});
  v.relation = r.text(QStringLiteral("relation"), {});
  // A visitor stored without an entry time gets the current time on each read, so the value shown
  // moves from one snapshot to the next.
  v.entryTime = hostelTime(r, QStringLiteral("entryTime")).value_or(kit::LocalDateTime::now());
  v.exitTime = hostelTime(r, QStringLiteral("exitTime"));
  return v;
}

cloud::Map HostelVisitor::toFirestore() const {
  // The entry time comes from the caller and createdAt from the server, so the two can differ. The
  // exit is normally empty here and is set later by exitVisitor.
  return cloud::Map{{"studentId", studentId},
                    {"visitorName", visitorName},
                    {"relation", relation},
                    {"entryTime", hostelStamp(entryTime)},
                    {"exitTime", hostelNullableStamp(exitTime)},
                    {"createdAt", cloud::FieldValue::serverTimestamp()}};
}

qint64 HostelFeeRecord::owedPaise() const {
  // Each amount becomes whole paise before the subtraction, so the test against 0 is exact. As
  // doubles, 0.3 - 0.1 is slightly under 0.2; as paise it is 30 - 10 = 20.
  return kit::paiseOf(totalDue) - kit::paiseOf(paid);
}

HostelFeeRecord HostelFeeRecord::fromFirestore(const cloud::Map& data) {
  const DocumentReader r(data);
  HostelFeeRecord f;
  f.studentId = r.text(QStringLiteral("studentId"), {});
  f.studentName = r.text(QStringLiteral("studentName"), {});
  // An absent amount counts as 0, so an account with neither amount owes nothing and gets no
  // reminder.
  f.totalDue = r.number(QStringLiteral("totalDue")).value_or(0);
  f.paid = r.number(QStringLiteral("paid")).value_or(0);
  f.nextDueDate = hostelTime(r, QStringLiteral("nextDueDate"));
  return f;
}

cloud::Map HostelFeeRecord::toFirestore() const {
  return cloud::Map{{"studentId", studentId},
                    {"studentName", studentName},
                    {"totalDue", totalDue},
                    {"paid", paid},
                    {"nextDueDate", hostelNullableStamp(nextDueDate)},
                    {"updatedAt", cloud::FieldValue::serverTimestamp()}};
}

MessMenuDay MessMenuDay::fromFirestore(const cloud::Map& data) {
  const DocumentReader r(data);
  MessMenuDay d;
  d.day = r.text(QStringLiteral("day"), {});
  d.breakfast = r.text(QStringLiteral("breakfast"), {});
  d.lunch = r.text(QStringLiteral("lunch"), {});
  d.dinner = r.text(QStringLiteral("dinner"), {});
  // Without a fallback the reader returns an optional, so an absent special meal stays apart from
  // an empty text; the other meals become empty text.
  d.specialMeal = r.text(QStringLiteral("specialMeal"));
  return d;
}

cloud::Map MessMenuDay::toFirestore() const {
  // Both branches are wrapped as cloud::Value to give the conditional a single type.
  return cloud::Map{{"day", day},
                    {"breakfast", breakfast},
                    {"lunch", lunch},
                    {"dinner", dinner},
                    {"specialMeal", specialMeal ? cloud::Value(*specialMeal) : cloud::Value()}};
}

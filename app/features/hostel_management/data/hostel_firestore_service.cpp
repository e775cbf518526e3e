/*
 * Keeps a school's hostel records in the cloud database, with every path starting from
 * schoolDocumentPath. The watch methods pair a query builder with a model's fromFirestore and hand
 * both to hostelWatch, which yields a live stream. The writing methods are coroutines that pick a
 * document, await the write and, for some, return its id. Roll calls and fee reminders go on to
 * the messaging service once their database step is done. Coroutines that still need the service
 * after an await take a kit::Alive beforehand and test it before touching a member again.
 */
#include "features/hostel_management/data/hostel_firestore_service.h"

#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/live_list.h"
#include "core/cloud/school_document_path.h"
#include "core/l10n/app_locale.h"
#include "core/people/student_firestore_service.h"
#include "features/communication/data/communication_service.h"
#include "kit/clock.h"
#include "kit/format.h"
#include "kit/money.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"

#include <QSet>

#include <memory>
#include <stdexcept>

// The service stores references to both objects, so the database and the messaging service have to
// outlive it.
const kit::Provider<HostelFirestoreService> hostelFirestoreServiceProvider{
    "hostelFirestoreServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<HostelFirestoreService>(ref.read(cloudAppProvider).firestore(),
                                                      ref.read(communicationServiceProvider));
    }};

namespace {

const QString kHostelServiceTag = QStringLiteral("HostelFirestoreService");
// The product is 86,400,000,000, too large for a 32-bit int; the LL suffix makes the
// multiplication 64-bit from its first step.
constexpr qint64 kHostelDayMicros = 24LL * 60 * 60 * 1'000'000;
// Codes run from 0 to 99999. The same number bounds the search in allocateBed, since that many
// consecutive milliseconds visit each code once.
constexpr qint64 kResidentCodeRange = 100000;

// One segment of a path: an id with a slash, or none, would address other documents.
QString hostelSegment(const QString& id, const char* what) {
  // The label is joined to the word id, so "hostel" is passed on as "hostel id". The temporary
  // string lives until the call ends, which keeps its c_str() pointer valid.
  StudentFirestoreService::requireDocumentId(id, (std::string(what) + " id").c_str());
  return id;
}

// A stream of the query's documents read by `read`; a document that cannot be read fails the list
// (see watchLiveList).
template <class T, class Read>
kit::BroadcastStream<HostelFeed<T>> hostelWatch(std::function<cloud::Query()> makeQuery, Read read) {
  // The query builder is passed on uncalled, so an id check inside it runs when the query is
  // built, not when the watch method is called. The reader is captured by value because the stream
  // outlives this function.
  return watchLiveList<HostelFeed<T>>(makeQuery, [read](const cloud::QuerySnapshot& snap, HostelFeed<T>& feed) {
    for (const cloud::DocumentSnapshot& doc : snap.docs()) feed.items << read(doc);
  });
}

}  // namespace

// The lambda copies schoolId: the parameter is a reference and may be gone by the time the query
// is built. The other watch methods do the same.
kit::BroadcastStream<HostelFeed<Hostel>> HostelFirestoreService::watchHostels(const QString& schoolId) const {
  return hostelWatch<Hostel>(
      [this, schoolId] { return cloud::Query(m_db.collection(schoolDocumentPath(schoolId) + "/hostels")); },
      [](const cloud::DocumentSnapshot& d) { return Hostel::fromFirestore(d.id(), d.data()); });
}

QCoro::Task<QString> HostelFirestoreService::saveHostel(Hostel hostel) {
  // The school comes from the hostel itself, while rooms and residents get it as an argument, so
  // hostel.schoolId must be filled in before the call.
  const cloud::CollectionReference hostels = m_db.collection(schoolDocumentPath(hostel.schoolId) + "/hostels");
  const cloud::DocumentReference ref =
      hostel.id.isEmpty() ? hostels.doc() : hostels.doc(hostelSegment(hostel.id, "hostel"));
  // The merge keeps stored fields that the model does not write. Fields it does write are replaced
  // even when empty, so a partly filled Hostel blanks the rest.
  co_await ref.set(hostel.toFirestore(), cloud::SetOptions::merged());
  co_return ref.id();
}

kit::BroadcastStream<HostelFeed<HostelRoom>> HostelFirestoreService::watchRooms(const QString& schoolId,
                                                                                const QString& hostelId) const {
  return hostelWatch<HostelRoom>(
      [this, schoolId, hostelId] {
        return cloud::Query(m_db.collection(schoolDocumentPath(schoolId) + "/hostels/" +
                                            hostelSegment(hostelId, "hostel") + "/rooms"));
      },
      [](const cloud::DocumentSnapshot& d) { return HostelRoom::fromFirestore(d.id(), d.data()); });
}

QCoro::Task<QString> HostelFirestoreService::saveRoom(QString schoolId, QString hostelId, HostelRoom room) {
  // The hostelId argument decides which hostel the room is filed under; the room's own hostelId is
  // only stored as a field.
  const cloud::CollectionReference rooms =
      m_db.collection(schoolDocumentPath(schoolId) + "/hostels/" + hostelSegment(hostelId, "hostel") + "/rooms");
  const cloud::DocumentReference ref = room.id.isEmpty() ? rooms.doc() : rooms.doc(hostelSegment(room.id, "room"));
  co_await ref.set(room.toFirestore(), cloud::SetOptions::merged());
  co_return ref.id();
}

kit::BroadcastStream<HostelFeed<HostelStudent>> HostelFirestoreService::watchHostelStudents(
    const QString& schoolId) const {
  return hostelWatch<HostelStudent>(
      [this, schoolId] { return cloud::Query(m_db.collection(schoolDocumentPath(schoolId) + "/hostel_students")); },
      [](const cloud::DocumentSnapshot& d) { return HostelStudent::fromFirestore(d.id(), d.data()); });
}

QString HostelFirestoreService::residentCode(qint64 epochMillis) {
  // The remainder of a negative number is negative in C++, hence the second step: -1 gives -1,
  // then 99999, and stays 99999. A positive 1234567 gives 34567, then 134567, and ends as 34567
  // again.
  return QStringLiteral("HST-") + QString::number(((epochMillis % kResidentCodeRange) + kResidentCodeRange) %
                                                  kResidentCodeRange);
}

QCoro::Task<QString> HostelFirestoreService::allocateBed(QString schoolId, HostelStudent student) {
  const cloud::CollectionReference residents = m_db.collection(schoolDocumentPath(schoolId) + "/hostel_students");
  // The reference is made before the code search because the search needs its id to leave out the
  // resident's own document.
  const cloud::DocumentReference ref =
      student.id.isEmpty() ? residents.doc() : residents.doc(hostelSegment(student.id, "resident"));
  // A resident who already has a code skips the read and the search, and the code is stored as
  // given.
  if (student.hostelStudentId.isEmpty()) {
    // The code recurs every 100 seconds: a code another resident holds is moved on to the next free one.
    const kit::Alive alive = m_tasks.alive();
    const cloud::QuerySnapshot held = co_await residents.get();
    // The service ended during the read: nothing has been written, and the empty id tells an
    // awaiting caller so.
    if (!alive) co_return QString();
    QSet<QString> taken;
    for (const cloud::DocumentSnapshot& doc : held.docs()) {
      // The resident's own stored code does not count as taken, so saving again without a code may
      // give the same one back.
      if (doc.id() == ref.id()) continue;
      // Only this field is looked at, not the whole model, so a resident with some other
      // unreadable field does not stop the allocation.
      const cloud::Value code = doc.data().value(QStringLiteral("hostelStudentId"));
      if (code.isString()) taken.insert(code.toString());
    }
    qint64 millis = kit::Clock::instance().nowMicros() / 1000;
    // Consecutive milliseconds give consecutive codes and wrap at the end: with 99999 and 0 both
    // held, a start at 99999 ends at HST-1. After 100000 taken codes the full circle has been
    // tried, and the throw comes before anything is written.
    for (qint64 tries = 0; taken.contains(residentCode(millis)); ++tries, ++millis) {
      if (tries >= kResidentCodeRange) throw std::runtime_error("Every hostel resident code is taken");
    }
    student.hostelStudentId = residentCode(millis);
  }
  co_await ref.set(student.toFirestore(), cloud::SetOptions::merged());
  co_return ref.id();
}

QString HostelFirestoreService::absenceBody(const HostelAttendanceRecord& record) {
  return record.studentName + QStringLiteral(" absent in ") + HostelAttendanceTypeX::hindiWord(record.type) +
         QStringLiteral(" attendance.");
}

QCoro::Task<> HostelFirestoreService::markAttendance(QString schoolId, HostelAttendanceRecord record) {
  // The id is made from student, roll call and day, so a corrected mark lands on the same document
  // instead of adding a second one.
  const cloud::DocumentReference ref = m_db.collection(schoolDocumentPath(schoolId) + "/hostel_attendance")
                                           .doc(hostelSegment(record.documentId(), "roll-call"));
  const kit::Alive alive = m_tasks.alive();
  co_await ref.set(record.toFirestore());
  // The record is the coroutine's own copy and can be read even if the service is gone;
  // m_communication below cannot, hence the test.
  if (record.present || !alive) co_return;
  const QString title = ::tr("Hostel Absence", "छात्रावास अनुपस्थिति");
  const QString body = absenceBody(record);
  co_await m_communication.sendHostelAlert(schoolId, record.studentId, title, body);
}

kit::BroadcastStream<HostelFeed<HostelVisitor>> HostelFirestoreService::watchVisitors(const QString& schoolId) const {
  return hostelWatch<HostelVisitor>(
      [this, schoolId] {
        // The second argument asks for descending order. Firestore leaves documents without the
        // ordering field out of such a query, so HostelVisitor::toFirestore has to keep writing
        // entryTime.
        return m_db.collection(schoolDocumentPath(schoolId) + "/hostel_visitors")
            .orderBy(QStringLiteral("entryTime"), true);
      },
      [](const cloud::DocumentSnapshot& d) { return HostelVisitor::fromFirestore(d.id(), d.data()); });
}

QCoro::Task<QString> HostelFirestoreService::logVisitor(QString schoolId, HostelVisitor visitor) {
  // The id in the visitor is not used: each call creates a new entry, even for someone logged
  // before.
  const cloud::DocumentReference ref = m_db.collection(schoolDocumentPath(schoolId) + "/hostel_visitors").doc();
  co_await ref.set(visitor.toFirestore());
  co_return ref.id();
}

QCoro::Task<> HostelFirestoreService::exitVisitor(QString schoolId, QString visitorId) {
  const cloud::DocumentReference ref = m_db.collection(schoolDocumentPath(schoolId) + "/hostel_visitors")
                                           .doc(hostelSegment(visitorId, "visitor"));
  const cloud::Map exit{{"exitTime", cloud::FieldValue::serverTimestamp()}};
  // An update touches the exit alone and fails for an unknown id, where a merged set would create
  // a visitor with nothing but an exit time.
  co_await ref.update(exit);
}

kit::BroadcastStream<HostelFeed<HostelFeeRecord>> HostelFirestoreService::watchHostelFees(
    const QString& schoolId) const {
  return hostelWatch<HostelFeeRecord>(
      [this, schoolId] { return cloud::Query(m_db.collection(schoolDocumentPath(schoolId) + "/hostel_fees")); },
      [](const cloud::DocumentSnapshot& d) { return HostelFeeRecord::fromFirestore(d.data()); });
}

QCoro::Task<> HostelFirestoreService::saveHostelFee(QString schoolId, HostelFeeRecord record) {
  const cloud::DocumentReference ref = m_db.collection(schoolDocumentPath(schoolId) + "/hostel_fees")
                                           .doc(hostelSegment(record.studentId, "student"));
  // With the student id as document id there is one account per student. A record without a due
  // date overwrites the stored one with an empty value.
  co_await ref.set(record.toFirestore(), cloud::SetOptions::merged());
}

qint64 HostelFirestoreService::daysUntil(const kit::LocalDateTime& now, const kit::LocalDateTime& due) {
  // A date 3 days and 23 hours ahead gives 3, and one 5 hours past gives 0, not -1.
  return (due.toUtcMicros() - now.toUtcMicros()) / kHostelDayMicros;  // C++ division cuts toward zero
}

QString HostelFirestoreService::feeReminderBody(const HostelFeeRecord& record) {
  return record.studentName + QStringLiteral(": ₹") +
         QString::number(kit::roundToInt(kit::rupeesOf(record.owedPaise()))) + QStringLiteral(" pending.");
}

QCoro::Task<> HostelFirestoreService::sendFeeDueReminders(QString schoolId) {
  const kit::Alive alive = m_tasks.alive();
  const cloud::QuerySnapshot fees = co_await m_db.collection(schoolDocumentPath(schoolId) + "/hostel_fees").get();
  if (!alive) co_return;
  // Taken once, so that all accounts are measured against the same moment.
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  QList<HostelFeeRecord> due;
  for (const cloud::DocumentSnapshot& doc : fees.docs()) {
    // The whole list is built before the first message goes out, so a record that fails to read
    // ends the run with nobody reminded.
    const HostelFeeRecord record = HostelFeeRecord::fromFirestore(doc.data());
    if (record.owedPaise() <= 0) continue;
    // With 3 days and 23 hours left the result is 3 and the record stays; at exactly 4 days it is
    // dropped. Past dates give 0 or less and stay, as does a record with no date.
    if (record.nextDueDate && daysUntil(now, *record.nextDueDate) > 3) continue;
    due << record;
  }
  const QString title = ::tr("Hostel Fee Due", "छात्रावास शुल्क");
  for (const HostelFeeRecord& record : due) {
    // A reminder names the student and the amount: it goes to that student's guardians alone.
    const QString body = feeReminderBody(record);
    co_await m_communication.sendHostelAlert(schoolId, record.studentId, title, body);
    // The service may end during any of the sends, so the test is repeated before the next one
    // uses m_communication.
    if (!alive) co_return;
  }
}

kit::BroadcastStream<HostelFeed<MessMenuDay>> HostelFirestoreService::watchMessMenu(const QString& schoolId) const {
  return hostelWatch<MessMenuDay>(
      [this, schoolId] { return cloud::Query(m_db.collection(schoolDocumentPath(schoolId) + "/hostel_mess_menu")); },
      [](const cloud::DocumentSnapshot& d) { return MessMenuDay::fromFirestore(d.data()); });
}

QCoro::Task<> HostelFirestoreService::saveMessDay(QString schoolId) {
  const MessMenuDay monday{.day = QStringLiteral("Monday"),
                           .breakfast = QStringLiteral("Poha & Milk"),
                           .lunch = QStringLiteral("Dal, Rice, Roti"),
                           .dinner = QStringLiteral("Khichdi"),
                           .specialMeal = std::nullopt};
  // The document id is the same text as the day field; the two have to stay equal for a day to be
  // found under its name.
  const cloud::DocumentReference ref =
      m_db.collection(schoolDocumentPath(schoolId) + "/hostel_mess_menu").doc(monday.day);
  co_await ref.set(monday.toFirestore());
}

void HostelFirestoreService::startAllocateBed(QString schoolId, HostelStudent student) {
  // The arguments are moved into the coroutine's by-value parameters, which live as long as it
  // does, so the caller's objects may go at once. The new document id is dropped; a caller who
  // needs it awaits allocateBed instead.
  m_tasks.spawn(allocateBed(std::move(schoolId), std::move(student)), kHostelServiceTag);
}

void HostelFirestoreService::startMarkAttendance(QString schoolId, HostelAttendanceRecord record) {
  m_tasks.spawn(markAttendance(std::move(schoolId), std::move(record)), kHostelServiceTag);
}

void HostelFirestoreService::startLogVisitor(QString schoolId, HostelVisitor visitor) {
  m_tasks.spawn(logVisitor(std::move(schoolId), std::move(visitor)), kHostelServiceTag);
}

void HostelFirestoreService::startExitVisitor(QString schoolId, QString visitorId) {
  m_tasks.spawn(exitVisitor(std::move(schoolId), std::move(visitorId)), kHostelServiceTag);
}

void HostelFirestoreService::startSaveHostelFee(QString schoolId, HostelFeeRecord record) {
  m_tasks.spawn(saveHostelFee(std::move(schoolId), std::move(record)), kHostelServiceTag);
}

void HostelFirestoreService::startFeeDueReminders(QString schoolId) {
  m_tasks.spawn(sendFeeDueReminders(std::move(schoolId)), kHostelServiceTag);
}

void HostelFirestoreService::startSaveMessDay(QString schoolId) {
  m_tasks.spawn(saveMessDay(std::move(schoolId)), kHostelServiceTag);
}

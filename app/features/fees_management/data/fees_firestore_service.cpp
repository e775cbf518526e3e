/*
 * Stores and watches a school's fee structures and payments in Firestore, and works out from them
 * who still owes and who is to be reminded. Both dues reports load the structures, sum the
 * payments per student key in paise and leave the comparison to duesOf; one reads all the school's
 * payments, the other queries them student by student. Dues are not stored but computed at each
 * call. The coroutines take their arguments by value, since a reference could outlive its object
 * across a co_await.
 */
#include "features/fees_management/data/fees_firestore_service.h"

#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/live_list.h"
#include "core/cloud/school_document_path.h"
#include "core/l10n/app_locale.h"
#include "core/people/student_firestore_service.h"
#include "features/communication/data/communication_service.h"
#include "features/fees_management/data/fee_calculator.h"
#include "features/fees_management/data/fee_texts.h"
#include "kit/clock.h"
#include "kit/format.h"
#include "kit/money.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"

#include <QHash>
#include <QSet>

#include <memory>

const kit::Provider<FeesFirestoreService> feesFirestoreServiceProvider{
    "feesFirestoreServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<FeesFirestoreService>(ref.read(cloudAppProvider).firestore(),
                                                    ref.read(communicationServiceProvider),
                                                    ref.read(studentFirestoreServiceProvider));
    }};

namespace {

// A new receipt number starts from the clock's milliseconds modulo this, so the starting points
// repeat every 1,000 seconds. That is why _freeReceiptNo has to check the numbers already in use.
constexpr qint64 kReceiptCycle = 1'000'000;

// A structure names a student only with a non-empty id (an empty one names nobody).
std::optional<QString> feesNamedStudent(const FeeStructure& s) {
  return s.studentId && !s.studentId->isEmpty() ? s.studentId : std::nullopt;
}

// Compares calendar dates, not 24-hour periods: 23:59 and 00:01 two minutes later are different
// days.
bool feesSameDay(const kit::LocalDateTime& a, const kit::LocalDateTime& b) {
  return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}

}  // namespace

kit::BroadcastStream<FeeStructuresFeed> FeesFirestoreService::watchStructures(const QString& schoolId) const {
  return watchLiveList<FeeStructuresFeed>(
      [this, &schoolId] {
        // Firestore leaves documents without the ordering field out of an ordered query, so a
        // structure lacking "dueDate" is not in this feed, although _structures, which does not
        // order, returns it.
        return m_db.collection(schoolDocumentPath(schoolId) + QStringLiteral("/fee_structures"))
            .orderBy(QStringLiteral("dueDate"));
      },
      [](const cloud::QuerySnapshot& snap, FeeStructuresFeed& feed) {
        for (const cloud::DocumentSnapshot& doc : snap.docs())
          feed.structures << FeeStructure::fromFirestore(doc.id(), doc.data());
      });
}

kit::BroadcastStream<FeePaymentsFeed> FeesFirestoreService::watchPayments(
    const QString& schoolId, std::optional<kit::LocalDateTime> day) const {
  return watchLiveList<FeePaymentsFeed>(
      [this, &schoolId] {
        return m_db.collection(schoolDocumentPath(schoolId) + QStringLiteral("/fee_payments"))
            .orderBy(QStringLiteral("paidAt"), true);
      },
      [day](const cloud::QuerySnapshot& snap, FeePaymentsFeed& feed) {
        for (const cloud::DocumentSnapshot& doc : snap.docs()) {
          FeePayment payment = FeePayment::fromFirestore(doc.id(), doc.data());
          // The day is compared here and is not part of the query, so the feed receives the
          // school's payments of other days too and drops them. Without a day it keeps them all.
          if (!day || feesSameDay(payment.paidAt, *day)) feed.payments << std::move(payment);
        }
      });
}

QCoro::Task<QString> FeesFirestoreService::createStructure(FeeStructure structure) {
  cloud::Map data = structure.toFirestore();
  // Set at creation only. updateStructure merges a map without this key, so the first value
  // survives later edits.
  data.insert(QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp());
  const cloud::DocumentReference ref =
      co_await m_db.collection(schoolDocumentPath(structure.schoolId) + QStringLiteral("/fee_structures")).add(data);
  co_return ref.id();
}

QCoro::Task<> FeesFirestoreService::updateStructure(FeeStructure structure) {
  // The id becomes the last part of the document path, so it is checked before the path is built.
  StudentFirestoreService::requireDocumentId(structure.id, "fee structure id");
  const cloud::Map data = structure.toFirestore();
  // Merging keeps stored keys that the map lacks, such as "createdAt". A class or student that was
  // cleared is sent as null and so replaces the old value. If the document does not exist,
  // Firestore creates it.
  co_await m_db.doc(schoolDocumentPath(structure.schoolId) + QStringLiteral("/fee_structures/") + structure.id)
      .set(data, cloud::SetOptions::merged());
}

QCoro::Task<> FeesFirestoreService::deleteStructure(QString schoolId, QString structureId) {
  StudentFirestoreService::requireDocumentId(structureId, "fee structure id");
  co_await m_db.doc(schoolDocumentPath(schoolId) + QStringLiteral("/fee_structures/") + structureId).remove();
}

// Gathers the numbers in use from both collections, then counts up from the clock's starting point
// to the first free one. At 1'751'700'123'456 milliseconds the start is 123456; if RCP-123456 is
// taken, the result is RCP-123457. Counting does not wrap at the cycle: RCP-999999 is followed by
// RCP-1000000.
QCoro::Task<QString> FeesFirestoreService::_freeReceiptNo(QString schoolId) {
  const QString school = schoolDocumentPath(schoolId);
  QSet<QString> used;
  for (const QString& collection : {QStringLiteral("/fee_payments"), QStringLiteral("/payment_transactions")}) {
    const cloud::QuerySnapshot stored = co_await m_db.collection(school + collection).get();
    for (const cloud::DocumentSnapshot& doc : stored.docs()) {
      // A payment transaction keeps its number under "receiptNumber".
      for (const QString& key : {QStringLiteral("receiptNo"), QStringLiteral("receiptNumber")}) {
        const cloud::Value* number = doc.data().find(key);
        // Numbers are compared as whole texts with their prefix, so a value of another kind could
        // not match and is passed over.
        if (number && number->isString()) used.insert(number->toString());
      }
    }
  }
  qint64 candidate = (kit::Clock::instance().nowMicros() / 1000) % kReceiptCycle;
  while (used.contains(QStringLiteral("RCP-") + QString::number(candidate))) ++candidate;
  co_return QStringLiteral("RCP-") + QString::number(candidate);
}

// A payment that already has a number keeps it without a search. Otherwise the number is found
// first, because it is part of the stored document, and it is returned with the new id so that the
// caller can put the same number on the receipt.
QCoro::Task<RecordedPayment> FeesFirestoreService::recordPayment(FeePayment payment) {
  const QString collection = schoolDocumentPath(payment.schoolId) + QStringLiteral("/fee_payments");
  QString receiptNo;
  if (payment.receiptNo) {
    receiptNo = *payment.receiptNo;
  } else {
    receiptNo = co_await _freeReceiptNo(payment.schoolId);
  }
  const cloud::Map data = payment.copyWith(receiptNo).toFirestore();
  const cloud::DocumentReference ref = co_await m_db.collection(collection).add(data);
  co_return RecordedPayment{ref.id(), receiptNo};
}

namespace {

// The rows of `students` (and of students named by their structures, when `only` is none) that still
// owe: each structure's total against what the student paid, in paise.
QList<StudentFeeStatus> duesOf(const QList<FeeStructure>& structures, const QHash<QString, qint64>& paidBy,
                               const QList<StudentProfile>& students, const std::optional<QStringList>& only) {
  QList<StudentFeeStatus> rows;
  // Comparing in paise makes a settled fee exactly zero, and a settled or overpaid one gets no
  // row. A total of 15000.00 with 10000.00 paid leaves 1500000 - 1000000 = 500000 paise, a row
  // owing 5000.00.
  const auto addRow = [&rows](const QString& studentId, qint64 total, qint64 paid) {
    if (total - paid <= 0) return;
    rows << StudentFeeStatus{studentId, kit::rupeesOf(total), kit::rupeesOf(paid), kit::rupeesOf(total - paid)};
  };
  for (const FeeStructure& s : structures) {
    const qint64 total = kit::paiseOf(s.totalAmount);
    if (const std::optional<QString> student = feesNamedStudent(s)) {
      // A student without payments is missing from the hash, and value() then gives 0 without
      // adding an entry.
      if (!only || only->contains(*student)) addRow(*student, total, paidBy.value(*student));
    } else if (s.className) {
      // A structure with neither a student nor a class reaches no branch and charges nobody. Class
      // rows come from `students` alone, so a caller limits them by the profiles it passes in.
      for (const StudentProfile& student : students) {
        if (student.className != *s.className) continue;
        // A collector may have typed the student's ID code instead of the record id.
        qint64 paid = paidBy.value(student.id);
        // The code is added only when it differs from the record id; otherwise the same payments
        // would count twice.
        if (!student.studentIdCode.isEmpty() && student.studentIdCode != student.id)
          paid += paidBy.value(student.studentIdCode);
        addRow(student.id, total, paid);
      }
    }
  }
  return rows;
}

}  // namespace

QCoro::Task<QList<FeeStructure>> FeesFirestoreService::_structures(QString schoolId) {
  const cloud::QuerySnapshot structureDocs =
      co_await m_db.collection(schoolDocumentPath(schoolId) + QStringLiteral("/fee_structures")).get();
  QList<FeeStructure> structures;
  for (const cloud::DocumentSnapshot& doc : structureDocs.docs())
    structures << FeeStructure::fromFirestore(doc.id(), doc.data());
  co_return structures;
}

// Builds the report for the whole school from one reading of all its payments.
QCoro::Task<QList<StudentFeeStatus>> FeesFirestoreService::pendingReport(QString schoolId) {
  const QString school = schoolDocumentPath(schoolId);
  const QList<FeeStructure> structures = co_await _structures(schoolId);
  const cloud::QuerySnapshot paymentDocs = co_await m_db.collection(school + QStringLiteral("/fee_payments")).get();
  QHash<QString, qint64> paidBy;
  for (const cloud::DocumentSnapshot& doc : paymentDocs.docs()) {
    const FeePayment payment = FeePayment::fromFirestore(doc.id(), doc.data());
    // The key is the student id as the payment holds it, a record id or an ID code, which is why
    // duesOf looks under both for a class. A new key starts at 0.
    paidBy[payment.studentId] += payment.totalPaidPaise();
  }

  // Profiles serve only to find the members of a class, so the students are not fetched when no
  // structure charges by class.
  bool needStudents = false;
  for (const FeeStructure& s : structures) needStudents = needStudents || (!feesNamedStudent(s) && s.className);
  QList<StudentProfile> students;
  if (needStudents) students = co_await m_students.fetchStudents(schoolId);
  co_return duesOf(structures, paidBy, students, std::nullopt);
}

// Builds the same rows for chosen students without reading the other students' payments. The ids
// are passed to duesOf as well, to hold back structures that name someone else.
QCoro::Task<QList<StudentFeeStatus>> FeesFirestoreService::pendingReportFor(QString schoolId, QStringList studentIds) {
  const QString school = schoolDocumentPath(schoolId);
  const QList<FeeStructure> structures = co_await _structures(schoolId);
  QList<StudentProfile> students;
  QHash<QString, qint64> paidBy;
  for (const QString& id : studentIds) {
    StudentFirestoreService::requireDocumentId(id, "student id");
    const QString path = school + QStringLiteral("/students/") + id;
    const cloud::DocumentSnapshot doc = co_await m_db.doc(path).get();
    // An id without a document yields no profile, so no class structure can add a row for it.
    if (!doc.exists()) continue;
    const StudentProfile student = StudentProfile::fromFirestore(doc.id(), doc.data());
    students << student;
    // A payment may hold either key and the query matches one value, so each key gets its own
    // query. The sums stay apart under their keys, and duesOf adds them for a class structure.
    QStringList keys{student.id};
    if (!student.studentIdCode.isEmpty() && student.studentIdCode != student.id) keys << student.studentIdCode;
    for (const QString& key : keys) {
      // Only the payments naming the student: all a parent may read.
      const cloud::QuerySnapshot paid =
          co_await m_db.collection(school + QStringLiteral("/fee_payments")).whereEqualTo("studentId", key).get();
      for (const cloud::DocumentSnapshot& p : paid.docs())
        paidBy[key] += FeePayment::fromFirestore(p.id(), p.data()).totalPaidPaise();
    }
  }
  co_return duesOf(structures, paidBy, students, studentIds);
}

// Sums the payments it is given without looking at their dates, so the caller picks the day, as
// watchPayments can. Adding paise keeps binary fractions from piling up: 0.10 and 0.20 are 10 + 20
// = 30 paise.
double FeesFirestoreService::dailyCollection(const QList<FeePayment>& payments) {
  qint64 sum = 0;
  for (const FeePayment& p : payments) sum += p.totalPaidPaise();
  return kit::rupeesOf(sum);
}

// The amount is the structure's full total, not an instalment, and the date has no year: "Tuition"
// at 1500 due on 5 July gives "Tuition due on 5/7. Amount: ₹1500".
QString FeesFirestoreService::reminderBody(const FeeStructure& structure) {
  return structure.title + QStringLiteral(" due on ") + QString::number(structure.dueDate.day()) +
         QLatin1Char('/') + QString::number(structure.dueDate.month()) + QStringLiteral(". Amount: ₹") +
         FeeTexts::wholeRupees(structure.totalAmount);
}

QCoro::Task<> FeesFirestoreService::sendDueReminders(QString schoolId) {
  const cloud::QuerySnapshot docs =
      co_await m_db.collection(schoolDocumentPath(schoolId) + QStringLiteral("/fee_structures")).get();
  QList<FeeStructure> structures;
  for (const cloud::DocumentSnapshot& doc : docs.docs())
    structures << FeeStructure::fromFirestore(doc.id(), doc.data());
  // Read once, so that all structures are measured against the same instant however long the
  // sending in between takes.
  const qint64 now = kit::Clock::instance().nowMicros();
  const QList<MessageChannel> channels{MessageChannel::sms, MessageChannel::whatsapp, MessageChannel::push};
  // sendDirect takes the channels as names and sendToParents as enum values, so both forms are
  // prepared once for the loop.
  const QStringList channelNames = MessageChannelX::names(channels);
  for (const FeeStructure& s : structures) {
    // Now is the start, so the count is positive ahead of the due time. It is cut toward zero: 30
    // hours ahead gives 1 and 80 hours gives 3, while 50 hours gives 2 and is skipped. 0 covers
    // less than a day on either side, so a fee 20 hours overdue is still announced.
    const qint64 days = FeeCalculator::wholeDays(now, s.dueDate.toUtcMicros());
    if (days != 0 && days != 1 && days != 3) continue;
    const QString title = ::tr("Fee Due Reminder", "शुल्क अनुस्मारक");
    const QString body = reminderBody(s);
    // A student's own fee is that student's guardians' business, never the whole school's.
    if (const std::optional<QString> student = feesNamedStudent(s)) {
      // Each sending is awaited before the next structure is looked at, so an exception from one
      // ends the run and the structures after it get no reminder in this call.
      co_await m_communication.sendDirect(schoolId, title, body, channelNames, QStringLiteral("guardian"),
                                          *student);
    } else {
      co_await m_communication.sendToParents(schoolId, title, body, channels, s.className);
    }
  }
}

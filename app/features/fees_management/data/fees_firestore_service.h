#pragma once

#include "features/fees_management/data/fee_payment.h"
#include "features/fees_management/data/fee_structure.h"
#include "kit/date_time.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class CommunicationService;
class StudentFirestoreService;

namespace cloud {
class Firestore;
}

// One row of the dues report; never stored.
struct StudentFeeStatus {
  QString studentId;
  double total = 0;
  double paid = 0;
  double balance = 0;
  bool operator==(const StudentFeeStatus&) const = default;
};

// One delivery of a live list, or the listener's error (then the list is empty).
struct FeeStructuresFeed {
  QList<FeeStructure> structures;
  std::optional<QString> error;
};
struct FeePaymentsFeed {
  QList<FeePayment> payments;
  std::optional<QString> error;
};

// What recordPayment stored: the new document's id and the receipt number it carries.
struct RecordedPayment {
  QString id;
  QString receiptNo;
};

// A school's fee structures and payments, the dues report, a day's collection and the due reminders.
// Cloud errors reach the caller; a document of the wrong shape fails the list or report holding it.
class FeesFirestoreService {
 public:
  FeesFirestoreService(cloud::Firestore& db, CommunicationService& communication,
                       StudentFirestoreService& students)
      : m_db(db), m_communication(communication), m_students(students) {}

  // By due date, earliest first, delivered whole at every change.
  kit::BroadcastStream<FeeStructuresFeed> watchStructures(const QString& schoolId) const;
  // Newest first; with `day`, only the payments made on that local day.
  kit::BroadcastStream<FeePaymentsFeed> watchPayments(const QString& schoolId,
                                                      std::optional<kit::LocalDateTime> day = std::nullopt) const;
  // A new document with "createdAt"; gives its id (the record's own id is not used).
  QCoro::Task<QString> createStructure(FeeStructure structure);
  // Merged over the stored document, so keys the record does not write keep their values.
  QCoro::Task<> updateStructure(FeeStructure structure);
  // Payments that name it stay.
  QCoro::Task<> deleteStructure(QString schoolId, QString structureId);
  // A new payment document. A given receipt number is stored unchanged; without one it gets "RCP-" and
  // the clock's milliseconds modulo 1,000,000, or the next number the school has not used among its fee
  // payments and payment transactions, so two receipts never share a number (or a file).
  QCoro::Task<RecordedPayment> recordPayment(FeePayment payment);
  // The balances above 0 still owed: a structure naming a student is that student's row; one naming
  // only a class gives a row per student of that class (paid under the record id and the ID code);
  // paid is every payment of the student, late fees included and discounts taken off.
  QCoro::Task<QList<StudentFeeStatus>> pendingReport(QString schoolId);
  // The same rows for the students `studentIds` only, reading nothing of other students: what a parent
  // may see of their own children.
  QCoro::Task<QList<StudentFeeStatus>> pendingReportFor(QString schoolId, QStringList studentIds);
  // The sum of the payments' totals, in rupees.
  static double dailyCollection(const QList<FeePayment>& payments);
  // Reminds of every structure due in 0, 1 or 3 whole days, one after another: a structure naming a
  // student goes to that student's guardians only, any other to the school's parents (of its class).
  QCoro::Task<> sendDueReminders(QString schoolId);

  // "<title> due on <d>/<M>. Amount: ₹<total, whole rupees>".
  static QString reminderBody(const FeeStructure& structure);

 private:
  QCoro::Task<QString> _freeReceiptNo(QString schoolId);

  cloud::Firestore& m_db;
  CommunicationService& m_communication;
  QCoro::Task<QList<FeeStructure>> _structures(QString schoolId);

  StudentFirestoreService& m_students;
};

extern const kit::Provider<FeesFirestoreService> feesFirestoreServiceProvider;

#pragma once

#include "core/functions/cloud_functions_service.h"
#include "core/people/salary_slip.h"
#include "core/school_context/domain/school.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class CommunicationService;
struct StaffProfile;

namespace cloud {
class Firestore;
}

// One delivery of a school's salary slips, newest first, or the listener's error.
struct SalarySlipsFeed {
  QList<SalarySlip> slips;
  std::optional<QString> error;
};

// A school's salary structures and monthly slips, the slip notice to its staff member and the built-in
// one-page slip PDF. Cloud and file errors reach the caller.
class PayrollFirestoreService {
 public:
  PayrollFirestoreService(cloud::Firestore& db, CommunicationService& communication)
      : m_db(db), m_communication(communication) {}

  // The school's slips by generatedAt, newest first, delivered whole at every change.
  kit::BroadcastStream<SalarySlipsFeed> watchSlips(const QString& schoolId) const;
  // A new structure document (generated id) each call; gives its id. A structure refusedStructure
  // names a fault of raises std::invalid_argument with that text, and nothing is written.
  QCoro::Task<QString> saveStructure(SalaryStructure structure);
  // The structure saved last for the staff member in the school (by "updatedAt"), or none.
  QCoro::Task<std::optional<SalaryStructure>> latestStructure(QString schoolId, QString staffId);
  // The month's slip of the structure's staff member: allowances hra + transport + other, deductions
  // pf + tax, the month's bonus, net = basic + allowances + bonus - deductions, summed in whole paise.
  // Written as a new document; gives the slip as stored, with that document's id. A slip refusedSlip
  // names a fault of raises std::invalid_argument with that text, and nothing is written.
  QCoro::Task<SalarySlip> generateMonthlySlip(QString monthKey, SalaryStructure structure, double bonus);

  // Why a structure cannot be saved (an amount below 0, named by its field), in the language shown;
  // none when it can.
  static std::optional<QString> refusedStructure(const SalaryStructure& structure);
  // Why no slip can be made of the structure and the month's bonus: what refusedStructure says, a bonus
  // below 0, or deductions above the pay (a net pay below 0). None when it can.
  static std::optional<QString> refusedSlip(const SalaryStructure& structure, double bonus);
  // Sends the slip notice to its staff member; the slip is marked sent only when the notice reports a
  // message sent. Gives the notice's result; a failed update of the slip raises.
  QCoro::Task<SendMessageResult> sendSlipToStaff(QString schoolId, SalarySlip slip);
  // The built-in A5 slip, saved in the documents folder as slipFileName; gives its path.
  QCoro::Task<QString> generateSlipPdf(School school, SalarySlip slip);

  // A staff member's first structure, before one was saved: the record's salary as basic pay when set,
  // and nothing else.
  static SalaryStructure structureFor(const StaffProfile& staff, const QString& schoolId);
  // "salary_<staff id>_<month key>.pdf" with anything but letters, digits, "_", "." and "-" as "_".
  static QString slipFileName(const SalarySlip& slip);
  // "₹" and the amount with two decimals.
  static QString amountText(double amount);
  // The slip's PDF bytes (fonts must be loaded; any thread).
  static QByteArray drawSlip(const QString& title, const QString& schoolName, const SalarySlip& slip);

 private:
  cloud::Firestore& m_db;
  CommunicationService& m_communication;
};

extern const kit::Provider<PayrollFirestoreService> payrollFirestoreServiceProvider;

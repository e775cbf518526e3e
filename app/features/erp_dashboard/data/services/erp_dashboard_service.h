#pragma once

#include "core/export/xlsx_workbook.h"
#include "core/people/salary_slip.h"
#include "core/people/staff_profile.h"
#include "core/people/student_profile.h"
#include "features/fees_management/data/fee_payment.h"
#include "kit/date_time.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class AccountsFirestoreService;
class AnalyticsAiService;
class FeesFirestoreService;
class PayrollFirestoreService;
class StaffFirestoreService;
class StudentFirestoreService;

// A school's office figures at one moment. Money is in whole paise; the trends hold one value a calendar
// month, the oldest first and the current month last.
struct ErpDashboardMetrics {
  static constexpr int kTrendMonths = 6;

  int students = 0;
  int teachers = 0;
  // Today's present marks over all of today's marks; none without a stored mark today.
  std::optional<double> attendanceRate;
  qint64 feesCollectedPaise = 0;
  qint64 pendingFeesPaise = 0;
  qint64 expensesPaise = 0;
  // The mean mark percentage of the latest exams; none without a mark.
  std::optional<double> examAverage;
  QList<qint64> feeTrendPaise;
  QList<qint64> expenseTrendPaise;
};

// One class's marks of a day: how many are present and how many absent.
struct ClassAttendanceCount {
  QString className;
  int present = 0;
  int absent = 0;
  int marks = 0;
  bool operator==(const ClassAttendanceCount&) const = default;
};

// Gathers the ERP figures and the office report sheets of a school from the people, attendance, exam,
// fee, payroll and cash-book records it holds.
class ErpDashboardService {
 public:
  ErpDashboardService(const StudentFirestoreService& students, StaffFirestoreService& staff,
                      FeesFirestoreService& fees, AccountsFirestoreService& accounts,
                      AnalyticsAiService& analytics, PayrollFirestoreService& payroll)
      : m_students(students),
        m_staff(staff),
        m_fees(fees),
        m_accounts(accounts),
        m_analytics(analytics),
        m_payroll(payroll) {}

  // Fails when the student read or the cash-book read fails; the staff list, the payments, the dues
  // report and the exams fall back to nothing.
  QCoro::Task<ErpDashboardMetrics> loadMetrics(QString schoolId);

  // The first lists of the school's sources (the cached staff, the payments newest first, the slips
  // newest first); a failed source gives an empty list.
  QCoro::Task<QList<StaffProfile>> cachedStaff(QString schoolId);
  QCoro::Task<QList<FeePayment>> payments(QString schoolId);
  QCoro::Task<QList<SalarySlip>> slips(QString schoolId);
  const StudentFirestoreService& students() const { return m_students; }
  AccountsFirestoreService& accounts() const { return m_accounts; }

  // Amounts per calendar month of `now`'s last six months, oldest first; an amount dated after `now`'s
  // month or six or more months before it is in no month.
  static QList<qint64> monthlyTrend(const QList<QPair<kit::LocalDateTime, qint64>>& amounts,
                                    const kit::LocalDateTime& now);
  // The marks of the school's stored day list for `day` (yyyy-MM-dd), a row per class in order of first
  // appearance; none when no list is stored or it does not read.
  static QList<ClassAttendanceCount> dayAttendance(const QString& schoolId, const QString& day);

  // The report sheets: the header row, then one row per record in the order given.
  static XlsxWorkbook studentsSheet(const QList<StudentProfile>& students);
  static XlsxWorkbook staffSheet(const QList<StaffProfile>& staff);
  static XlsxWorkbook feesSheet(const QList<FeePayment>& payments);
  // Dates as day/month, "5/3".
  static XlsxWorkbook attendanceSheet(const QList<ClassAttendanceCount>& classes, const kit::LocalDateTime& day);
  // The slips of `now`'s month only.
  static XlsxWorkbook payrollSheet(const QList<SalarySlip>& slips, const kit::LocalDateTime& now);

 private:
  const StudentFirestoreService& m_students;
  StaffFirestoreService& m_staff;
  FeesFirestoreService& m_fees;
  AccountsFirestoreService& m_accounts;
  AnalyticsAiService& m_analytics;
  PayrollFirestoreService& m_payroll;
};

extern const kit::Provider<ErpDashboardService> erpDashboardServiceProvider;

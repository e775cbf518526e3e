/*
 * Collects a school's figures from several record sources and lays lists of records out as
 * spreadsheet tables. The metrics load reads its sources one after another, adds money up in whole
 * paise and hands the dated amounts to the monthly bucketing; attendance comes from the local
 * settings box instead of a service. Live feeds are read by taking their first delivery alone,
 * with a failure logged and turned into an empty list. The sheet builders read no source
 * themselves: the caller supplies the records, and they only choose and format the columns.
 */
#include "features/erp_dashboard/data/services/erp_dashboard_service.h"

#include "core/attendance/attendance_keys.h"
#include "core/attendance/attendance_status.h"
#include "core/cloud/live_list.h"
#include "core/export/erp_export_service.h"
#include "core/logging/app_logger.h"
#include "core/people/staff_firestore_service.h"
#include "core/people/student_firestore_service.h"
#include "features/accounts_finance/data/accounts_firestore_service.h"
#include "features/analytics_ai/data/analytics_ai_service.h"
#include "features/fees_management/data/fees_firestore_service.h"
#include "features/staff_payroll/data/payroll_firestore_service.h"
#include "kit/async.h"
#include "kit/box_store.h"
#include "kit/json.h"
#include "kit/money.h"

namespace {

const QString kErpServiceTag = QStringLiteral("ErpDashboardService");

// Day and month are not padded: 5 March 2025 gives "5/3/2025".
QString dayMonthYear(const kit::LocalDateTime& at) {
  return QStringLiteral("%1/%2/%3").arg(at.day()).arg(at.month()).arg(at.year());
}

}  // namespace

// Takes one delivery of the live list, so later changes to the staff are not seen. After an
// exception, control runs on to the empty list at the end.
QCoro::Task<QList<StaffProfile>> ErpDashboardService::cachedStaff(QString schoolId) {
  try {
    co_return co_await firstDelivery(m_staff.watchStaff(schoolId));
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("staff list not read: ") + QString::fromUtf8(e.what()), kErpServiceTag);
  }
  co_return QList<StaffProfile>{};
}

// Failure comes in two forms: an error carried inside the feed is logged and the payments
// delivered with it are still returned, while an exception gives the empty list.
QCoro::Task<QList<FeePayment>> ErpDashboardService::payments(QString schoolId) {
  try {
    const FeePaymentsFeed feed = co_await firstDelivery(m_fees.watchPayments(schoolId));
    if (feed.error) AppLogger::warning(QStringLiteral("payments not read: ") + *feed.error, kErpServiceTag);
    co_return feed.payments;
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("payments not read: ") + QString::fromUtf8(e.what()), kErpServiceTag);
  }
  co_return QList<FeePayment>{};
}

// Treats the two forms of failure as payments() does: slips that come with a feed error are kept,
// and an exception gives none.
QCoro::Task<QList<SalarySlip>> ErpDashboardService::slips(QString schoolId) {
  try {
    const SalarySlipsFeed feed = co_await firstDelivery(m_payroll.watchSlips(schoolId));
    if (feed.error) AppLogger::warning(QStringLiteral("salary slips not read: ") + *feed.error, kErpServiceTag);
    co_return feed.slips;
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("salary slips not read: ") + QString::fromUtf8(e.what()), kErpServiceTag);
  }
  co_return QList<SalarySlip>{};
}

// The sources are awaited in turn, so the figures are no single snapshot: a record saved during
// the load can count in a later figure and be missing from an earlier one.
QCoro::Task<ErpDashboardMetrics> ErpDashboardService::loadMetrics(QString schoolId) {
  ErpDashboardMetrics metrics;
  // Taken once, before the first wait, so both trends and the attendance day agree even when
  // midnight passes during the load.
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  const QList<StudentProfile> students = co_await m_students.fetchStudents(schoolId);
  metrics.students = static_cast<int>(students.size());

  const QList<StaffProfile> staff = co_await cachedStaff(schoolId);
  // The comparison adds 1 for a teacher and 0 for other staff.
  for (const StaffProfile& member : staff) metrics.teachers += member.type == StaffType::teacher;

  const QList<FeePayment> paid = co_await payments(schoolId);
  QList<QPair<kit::LocalDateTime, qint64>> feeAmounts;
  for (const FeePayment& payment : paid) {
    // The total takes payments of any date while the trend covers six months, so the trend's
    // values can add up to less than the total.
    metrics.feesCollectedPaise += payment.totalPaidPaise();
    feeAmounts.append({payment.paidAt, payment.totalPaidPaise()});
  }
  metrics.feeTrendPaise = monthlyTrend(feeAmounts, now);

  try {
    const QList<StudentFeeStatus> pending = co_await m_fees.pendingReport(schoolId);
    // Each balance is converted before it is added, which keeps the sum in integer paise. When the
    // report fails, the figure stays 0.
    for (const StudentFeeStatus& row : pending) metrics.pendingFeesPaise += kit::paiseOf(row.balance);
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("dues report not read: ") + QString::fromUtf8(e.what()), kErpServiceTag);
  }

  const QList<AccountEntry> entries = co_await m_accounts.fetchEntries(schoolId);
  QList<QPair<kit::LocalDateTime, qint64>> expenseAmounts;
  for (const AccountEntry& entry : entries) {
    // Other entry types count neither in the total nor in the trend.
    if (entry.type != AccountEntryType::expense) continue;
    metrics.expensesPaise += kit::paiseOf(entry.amount);
    expenseAmounts.append({entry.entryDate, kit::paiseOf(entry.amount)});
  }
  metrics.expenseTrendPaise = monthlyTrend(expenseAmounts, now);

  int marks = 0;
  int present = 0;
  for (const ClassAttendanceCount& row : dayAttendance(schoolId, AttendanceKeys::dayText(now))) {
    marks += row.marks;
    present += row.present;
  }
  // 18 present out of 20 marks gives 0.9, a fraction, whereas the exam average is already a
  // percentage. Without marks the rate stays unset, which also avoids a division by zero.
  if (marks > 0) metrics.attendanceRate = static_cast<double>(present) / marks;

  try {
    const AnalyticsAiService::ExamAggregates exams = co_await m_analytics.loadExamAggregates(schoolId);
    // Subjects are listed only from marks, so none means there is no mark to average.
    if (!exams.subjects.isEmpty()) metrics.examAverage = exams.averagePercent;
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("exams not read: ") + QString::fromUtf8(e.what()), kErpServiceTag);
  }
  co_return metrics;
}

QList<qint64> ErpDashboardService::monthlyTrend(const QList<QPair<kit::LocalDateTime, qint64>>& amounts,
                                               const kit::LocalDateTime& now) {
  QList<qint64> buckets(ErpDashboardMetrics::kTrendMonths, 0);
  for (const auto& [at, paise] : amounts) {
    // Whole calendar months, with days ignored: from March 2025 back to December 2024 is 12 + 3 -
    // 12 = 3.
    const int monthsBack = (now.year() - at.year()) * 12 + now.month() - at.month();
    if (monthsBack < 0 || monthsBack >= ErpDashboardMetrics::kTrendMonths) continue;
    // The current month goes into the last bucket, index 5; three months back goes into 6 - 1 - 3
    // = 2.
    buckets[ErpDashboardMetrics::kTrendMonths - 1 - monthsBack] += paise;
  }
  return buckets;
}

QList<ClassAttendanceCount> ErpDashboardService::dayAttendance(const QString& schoolId, const QString& day) {
  QList<ClassAttendanceCount> classes;
  QVariant stored;
  try {
    stored = kit::BoxStore::instance().box(QStringLiteral("settings")).get(AttendanceKeys::recordsKey(schoolId, day));
  } catch (const kit::StoreError& e) {
    AppLogger::warning(QStringLiteral("day records not read: ") + QString::fromUtf8(e.what()), kErpServiceTag);
    return classes;
  }
  // Anything but a string counts as no list stored and is passed over without a log line; a string
  // that does not decode to a list is logged below.
  if (stored.typeId() != QMetaType::QString) return classes;
  const std::optional<QVariant> decoded = kit::decodeJson(stored.toString());
  if (!decoded || decoded->typeId() != QMetaType::QVariantList) {
    AppLogger::warning(QStringLiteral("day records unreadable: ") + schoolId + QLatin1Char(' ') + day, kErpServiceTag);
    return classes;
  }
  for (const QVariant& entry : decoded->toList()) {
    // An entry that is no map turns into an empty one, has no status and is skipped below.
    const QVariantMap record = entry.toMap();
    bool isIndex = false;
    const int status = record.value(QStringLiteral("status")).toInt(&isIndex);
    // A record without a readable state is no mark.
    if (!isIndex) continue;
    const QString className = record.value(QStringLiteral("className")).toString();
    // Records without a class name share one row with an empty name.
    auto row = std::find_if(classes.begin(), classes.end(),
                            [&className](const ClassAttendanceCount& c) { return c.className == className; });
    if (row == classes.end()) {
      classes.append({.className = className});
      // Appending may move the list's storage, so the iterator is taken afresh.
      row = classes.end() - 1;
    }
    // A readable status that is neither present nor absent still counts as a mark, so present and
    // absent together can be fewer than the marks.
    ++row->marks;
    row->present += status == static_cast<int>(AttendanceStatus::present);
    row->absent += status == static_cast<int>(AttendanceStatus::absent);
  }
  return classes;
}

XlsxWorkbook ErpDashboardService::studentsSheet(const QList<StudentProfile>& students) {
  std::vector<QVariantList> rows;
  // The cells must stay in the order of the column names below, since only their position ties
  // them together; the same holds for the other sheets.
  for (const StudentProfile& s : students) rows.push_back({s.name, s.rollNumber, s.className, s.parentMobile});
  return ErpExportService::tableExcel(QStringLiteral("Students"),
                                      {QStringLiteral("Name"), QStringLiteral("Roll"), QStringLiteral("Class"),
                                       QStringLiteral("Parent Mobile")},
                                      rows);
}

XlsxWorkbook ErpDashboardService::staffSheet(const QList<StaffProfile>& staff) {
  std::vector<QVariantList> rows;
  for (const StaffProfile& s : staff) rows.push_back({s.name, StaffTypeX::englishLabel(s.type), s.mobile});
  return ErpExportService::tableExcel(
      QStringLiteral("Staff"), {QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Mobile")}, rows);
}

XlsxWorkbook ErpDashboardService::feesSheet(const QList<FeePayment>& payments) {
  std::vector<QVariantList> rows;
  for (const FeePayment& p : payments) {
    // The amount is turned from paise into rupees for the sheet.
    rows.push_back({p.studentName, kit::rupeesOf(p.totalPaidPaise()), PaymentModeX::englishLabel(p.mode),
                    dayMonthYear(p.paidAt)});
  }
  return ErpExportService::tableExcel(
      QStringLiteral("Fees"),
      {QStringLiteral("Student"), QStringLiteral("Amount"), QStringLiteral("Mode"), QStringLiteral("Date")}, rows);
}

XlsxWorkbook ErpDashboardService::attendanceSheet(const QList<ClassAttendanceCount>& classes,
                                                  const kit::LocalDateTime& day) {
  // One date serves all the rows, because the counts carry no day of their own.
  const QString date = QStringLiteral("%1/%2").arg(day.day()).arg(day.month());
  std::vector<QVariantList> rows;
  for (const ClassAttendanceCount& c : classes) rows.push_back({c.className, c.present, c.absent, date});
  return ErpExportService::tableExcel(
      QStringLiteral("Attendance"),
      {QStringLiteral("Class"), QStringLiteral("Present"), QStringLiteral("Absent"), QStringLiteral("Date")}, rows);
}

XlsxWorkbook ErpDashboardService::payrollSheet(const QList<SalarySlip>& slips, const kit::LocalDateTime& now) {
  const QString month = SalarySlip::monthKeyOf(now);
  std::vector<QVariantList> rows;
  for (const SalarySlip& slip : slips) {
    // Compared as month keys, so the slip's text must have exactly the form that monthKeyOf gives.
    if (slip.monthYear != month) continue;
    rows.push_back({slip.staffName, slip.monthYear, kit::rupeesOf(kit::paiseOf(slip.netPay))});
  }
  return ErpExportService::tableExcel(
      QStringLiteral("Payroll"), {QStringLiteral("Staff"), QStringLiteral("Month"), QStringLiteral("Net Pay")}, rows);
}

const kit::Provider<ErpDashboardService> erpDashboardServiceProvider{
    QStringLiteral("erpDashboardServiceProvider"), [](kit::Ref& ref) {
      // The service stores references to these six, so they must outlive it.
      return std::make_shared<ErpDashboardService>(
          ref.read(studentFirestoreServiceProvider), ref.read(staffFirestoreServiceProvider),
          ref.read(feesFirestoreServiceProvider), ref.read(accountsFirestoreServiceProvider),
          ref.read(analyticsAiServiceProvider), ref.read(payrollFirestoreServiceProvider));
    }};

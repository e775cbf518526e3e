/*
 * Shows one card per report from a fixed table and turns a press on a card's button into a
 * finished, shared file. The button and exportReport() both go through _run, which awaits _make
 * and then records and shows how it ended. _make reads the school's records, builds the workbook,
 * saves it and shares it; the balance sheet takes a path of its own. The school id is read once,
 * when the page is made, and serves every later export. Since the page can be destroyed while an
 * export waits, _run holds it by a guarded pointer and looks again after the wait.
 */
#include "features/erp_dashboard/presentation/pages/erp_reports_page.h"

#include "core/attendance/attendance_keys.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/export/erp_export_service.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/people/student_firestore_service.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_icon.h"
#include "features/accounts_finance/data/accounts_firestore_service.h"
#include "features/erp_dashboard/data/services/erp_dashboard_service.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/excel_export_result.h"
#include "shared/widgets/page_column.h"

#include <QHBoxLayout>

#include <exception>

namespace {

const QString kErpReportsTag = QStringLiteral("ErpReportsPage");

// The titles are UTF-8 bytes, so they have to be decoded with fromUtf8 before display; a plain
// Latin-1 conversion would garble the Hindi.
struct ErpReportCard {
  ErpReportsPage::Report report;
  const char* english;
  const char* hindi;
  AppIcon icon;
  QRgb accent;
};

// The order here is the order of the cards on the page. The list is built on the first call and
// lives until the program ends, so the reference handed out stays valid.
const QList<ErpReportCard>& erpReportCards() {
  using R = ErpReportsPage::Report;
  static const QList<ErpReportCard> cards = {
      {R::students, "Student Report", "छात्र रिपोर्ट", AppIcons::groups, AppColors::primary},
      {R::staff, "Teacher Report", "शिक्षक रिपोर्ट", AppIcons::badge, AppAccents::indigo},
      {R::fees, "Fees Report", "शुल्क रिपोर्ट", AppIcons::payments, AppAccents::teal},
      {R::attendance, "Attendance Report", "उपस्थिति रिपोर्ट", AppIcons::factCheck, AppColors::success},
      {R::payroll, "Payroll Report", "वेतन रिपोर्ट", AppIcons::wallet, AppColors::warning},
      {R::performance, "School Performance", "स्कूल प्रदर्शन", AppIcons::accountBalance, AppColors::review},
  };
  return cards;
}

// Ties a button to its report by the enum's number: Report::fees is the third value, so its button
// is "erpReportExport:2". The constructor sets the name and exportButton() searches by it, so both
// must build it here.
QString erpReportButtonName(ErpReportsPage::Report report) {
  return QStringLiteral("erpReportExport:") + QString::number(static_cast<int>(report));
}

}  // namespace

ErpReportsPage::ErpReportsPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("ErpReportsPage"));
  const AppUser user = container.read(currentUserProvider);
  m_schoolId = officeSchoolId(container, user);
  auto* list = new PageColumn({.name = QStringLiteral("erpReportsList")});
  for (const ErpReportCard& card : erpReportCards()) {
    auto* box = new AppCard({.padding = {AppSpace::m, AppSpace::m, AppSpace::m, AppSpace::m},
                             .name = QStringLiteral("erpReportCard")});
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpace::m);
    layout->addWidget(new AppIconView(card.icon, {.size = 22, .color = card.accent, .badge = 40}));
    // Both titles at once, whatever the language switch says.
    layout->addWidget(new AppText(BiText(QString::fromUtf8(card.english) + QStringLiteral(" / ") +
                                         QString::fromUtf8(card.hindi)),
                                  {.role = AppType::bodyLarge.weighted(600)}),
                      1);
    const Report report = card.report;
    // The press starts an export nobody awaits. The guard is passed by value, so the coroutine
    // keeps its own copy after this handler has returned.
    auto* button = new CommonSecondaryButton(
        BiText("Export"),
        [this, report] { kit::detached(_run(QPointer<ErpReportsPage>(this), report), kErpReportsTag); },
        {.icon = AppIcons::download});
    button->setObjectName(erpReportButtonName(report));
    layout->addWidget(button);
    box->add(row);
    list->add(box);
  }
  list->addStretch();
  AppPageScaffold::fill(this, m_container, BiText("Advanced Reports", "रिपोर्ट"), list);
}

// Searches the whole widget tree below the page, since the button sits inside a row inside a card;
// gives nullptr when no button bears the name.
CommonSecondaryButton* ErpReportsPage::exportButton(Report report) const {
  return findChild<CommonSecondaryButton*>(erpReportButtonName(report));
}

// Only the balance sheet carries the school id: school "S1" gives "balance_sheet_S1.pdf". The
// workbook names are the same for every school.
QString ErpReportsPage::fileName(Report report, const QString& schoolId) {
  switch (report) {
    case Report::students: return QStringLiteral("students_report.xlsx");
    case Report::staff: return QStringLiteral("staff_report.xlsx");
    case Report::fees: return QStringLiteral("fees_report.xlsx");
    case Report::attendance: return QStringLiteral("attendance_report.xlsx");
    case Report::payroll: return QStringLiteral("payroll_report.xlsx");
    case Report::performance: break;
  }
  return QStringLiteral("balance_sheet_") + schoolId + QStringLiteral(".pdf");
}

QCoro::Task<> ErpReportsPage::exportReport(Report report) {
  co_await _run(QPointer<ErpReportsPage>(this), report);
}

// Static, with the page as a guarded pointer, so that the code after the wait never relies on a
// `this` that may be gone. An error thrown by _make ends here as text, so someone awaiting
// exportReport() learns of it through lastFailure().
QCoro::Task<> ErpReportsPage::_run(QPointer<ErpReportsPage> page, Report report) {
  if (!page) co_return;
  std::optional<QString> failure;
  QString path;
  try {
    path = co_await page->_make(report);
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  // The page may have been closed during the wait; its members and the messages below may be used
  // only past this check.
  if (!page) co_return;
  // A success stores an empty value and so clears the failure of an earlier export. The count
  // below goes up for failures too.
  page->m_lastFailure = failure;
  ++page->m_finished;
  // A workbook export reports both outcomes; the balance sheet shows a message here only when it
  // failed.
  if (report != Report::performance) {
    showExcelExportResult(page, failure, path);
  } else if (failure) {
    AppSnackBar::show(page, *failure, {.background = AppColors::color(AppColors::danger)});
  }
}

QCoro::Task<QString> ErpReportsPage::_make(Report report) {
  // Copies: the page may go while the report is made, and nothing below touches it.
  kit::ProviderContainer& container = m_container;
  const QString school = m_schoolId;
  // Thrown before anything is read; _run turns it into the message shown.
  if (school.isEmpty()) throw std::runtime_error("No school selected");
  ErpDashboardService& service = container.read(erpDashboardServiceProvider);
  // Taken once, before any wait, so the attendance day and the time given to its sheet agree, and
  // a payroll export that runs past midnight keeps the month it was started in.
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  // Every workbook case must fill this, because it is dereferenced after the switch without a
  // check; the balance sheet returns before that point.
  std::optional<XlsxWorkbook> sheet;
  switch (report) {
    case Report::students: {
      const QList<StudentProfile> students = co_await service.students().fetchStudents(school);
      sheet = ErpDashboardService::studentsSheet(students);
      break;
    }
    case Report::staff: {
      const QList<StaffProfile> staff = co_await service.cachedStaff(school);
      sheet = ErpDashboardService::staffSheet(staff);
      break;
    }
    case Report::fees: {
      const QList<FeePayment> payments = co_await service.payments(school);
      sheet = ErpDashboardService::feesSheet(payments);
      break;
    }
    case Report::attendance:
      sheet = ErpDashboardService::attendanceSheet(
          ErpDashboardService::dayAttendance(school, AttendanceKeys::dayText(now)), now);
      break;
    case Report::payroll: {
      const QList<SalarySlip> slips = co_await service.slips(school);
      sheet = ErpDashboardService::payrollSheet(slips, now);
      break;
    }
    case Report::performance: {
      AccountsFirestoreService& accounts = service.accounts();
      const FinancialSummary summary = co_await accounts.getSummary(school);
      // The path returned below is built from fileName(), not taken from this call, so both have
      // to name the file alike.
      co_await accounts.exportBalanceSheet(school, summary);
      co_return ErpExportService::reportPath(fileName(report, school));
    }
  }
  // Saving comes first because sharing needs the file's path. If sharing throws, the export counts
  // as failed although the file has been saved.
  const QString path = co_await ErpExportService::saveExcel(std::move(*sheet), fileName(report, school));
  co_await ErpExportService::shareFile(path);
  co_return path;
}

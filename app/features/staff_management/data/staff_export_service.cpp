/*
 * Turns staff profiles into table cells and passes them to the shared export helpers, as a PDF
 * list or an Excel workbook. The row and workbook builders are static and write no file; the two
 * export coroutines add the saving and sharing. Headings and cells are matched by position alone,
 * so a column added to one must be added at the same place in the other.
 */
#include "features/staff_management/data/staff_export_service.h"

#include "features/student_management/data/student_export_service.h"
#include "kit/format.h"

const kit::Provider<StaffExportService> staffExportServiceProvider{
    "staffExportServiceProvider", [](kit::Ref&) { return std::make_shared<StaffExportService>(); }};

QString StaffExportService::roleOf(const StaffProfile& member) {
  // An empty designation counts as none, so the role column shows the kind's label instead of a
  // blank.
  if (member.designation && !member.designation->isEmpty()) return *member.designation;
  return StaffTypeX::englishLabel(member.type);
}

const QStringList& StaffExportService::pdfHeaders() {
  static const QStringList headers{"ID", "Emp ID", "Name", "Role", "Mobile"};
  return headers;
}

std::vector<QStringList> StaffExportService::pdfRows(const QList<StaffProfile>& staff) {
  std::vector<QStringList> rows;
  rows.reserve(static_cast<std::size_t>(staff.size()));
  for (const StaffProfile& m : staff) rows.push_back({m.staffIdCode, m.employeeId, m.name, roleOf(m), m.mobile});
  return rows;
}

XlsxWorkbook StaffExportService::workbook(const QList<StaffProfile>& staff, const QString& title) {
  std::vector<QVariantList> rows;
  rows.reserve(static_cast<std::size_t>(staff.size()));
  for (const StaffProfile& m : staff) {
    // The date goes in as text such as 2024-06-01, and a missing one as an empty string, so a row
    // has its ten cells in either case.
    const QString joined = m.joiningDate ? kit::formatDate(*m.joiningDate, u"yyyy-MM-dd") : QString();
    rows.push_back({m.staffIdCode, m.employeeId, m.name, roleOf(m), m.mobile, m.email.value_or(QString()),
                    m.gender.value_or(QString()), m.subject.value_or(QString()), joined,
                    m.address.value_or(QString())});
  }
  return ErpExportService::soleTableExcel(title,
                                 {"Staff ID", "Employee ID", "Name", "Designation", "Mobile", "Email", "Gender",
                                  "Subject", "Joining Date", "Address"},
                                 rows);
}

QCoro::Task<ShareOutcome> StaffExportService::exportPdf(QList<StaffProfile> staff) {
  // The document's default text size in the cells.
  ShareOutcome shared = co_await PeopleExport::savePdfList(QStringLiteral("Staff List"), pdfHeaders(),
                                                          pdfRows(staff), PdfTextStyle{}.fontSize, kPdfFile);
  co_return shared;
}

QCoro::Task<ShareOutcome> StaffExportService::exportExcel(QList<StaffProfile> staff, QString title) {
  // The workbook has to be saved before it is shared, since shareFile works from the path. An
  // exception from either step reaches the caller.
  const QString path = co_await ErpExportService::saveExcel(workbook(staff, title), excelFileName(title));
  ShareOutcome shared = co_await ErpExportService::shareFile(path);
  co_return shared;
}

#pragma once

#include "core/export/erp_export_service.h"
#include "core/export/xlsx_workbook.h"
#include "core/people/student_profile.h"
#include "kit/provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The people lists leave the program as files in the documents folder, each under a fixed name that a
// later export replaces, and are then shared. Lists are written in the order given, neither sorted nor
// filtered. Nothing is caught: a failure to write, encode, save or share reaches the caller.
namespace PeopleExport {

// A list on A4 landscape pages with margins of 2 cm: the report header (title, subtitle "Lumora"), then a
// table whose header row repeats on every page. The PDF faces must be loaded; Devanagari names print.
QByteArray listPdf(const QString& title, const QStringList& headers, const std::vector<QStringList>& rows,
                   double cellSize);

// The faces loaded, the list drawn on a worker, saved as `fileName` and shared.
QCoro::Task<ShareOutcome> savePdfList(QString title, QStringList headers, std::vector<QStringList> rows,
                                      double cellSize, QString fileName);

}  // namespace PeopleExport

// The school's student list as "students_export.csv", ".xlsx" or ".pdf".
class StudentExportService {
 public:
  static inline const QString kCsvFile = QStringLiteral("students_export.csv");
  static inline const QString kExcelFile = QStringLiteral("students_export.xlsx");
  static inline const QString kPdfFile = QStringLiteral("students_export.pdf");

  // Student ID, name, roll, class, section and parent mobile, after the header line.
  QCoro::Task<ShareOutcome> exportCsv(QList<StudentProfile> students);
  // The sheet "Students" of twelve text columns. A workbook that does not encode is neither saved nor
  // shared: the outcome then names no path.
  QCoro::Task<ShareOutcome> exportExcel(QList<StudentProfile> students);
  // "Student List": ID, name, roll, class, section and parent mobile in 8-point cells.
  QCoro::Task<ShareOutcome> exportPdf(QList<StudentProfile> students);

  static QList<QStringList> csvLines(const QList<StudentProfile>& students);
  static XlsxWorkbook workbook(const QList<StudentProfile>& students);
  static std::vector<QStringList> pdfRows(const QList<StudentProfile>& students);
  static const QStringList& pdfHeaders();
};

extern const kit::Provider<StudentExportService> studentExportServiceProvider;

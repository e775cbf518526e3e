#pragma once

#include "core/attendance/attendance_register.h"
#include "core/attendance/student.h"
#include "core/export/xlsx_workbook.h"
#include "core/school_context/domain/school.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace engine {
class Printing;
}

// A class's month made into the paper register's printed form and its spreadsheet: one row per roster
// student, a one-letter mark per day and the month's tallies. English throughout; "Lumora" and
// "UDISE: -" stand in without a school. Stateless; reads nothing by itself.
class AttendanceRegisterExportService {
 public:
  struct Register {
    QString className;
    AttendanceMonthMarks marks;
    QDate month;  // any day of the month
    std::optional<School> school;
    QList<Student> students;  // the whole roster, in its order
    QString teacherName;
  };

  // Builds the PDF and hands it to the print dialog; completes when the dialog closes. Fails without a
  // print dialog and when the PDF cannot be made.
  static QCoro::Task<> printOrShare(engine::Printing* printing, Register sheet);
  // Writes Attendance_Register_<class>_<Month>_<year>.xlsx into the documents folder and gives its path.
  static QCoro::Task<QString> exportExcel(Register sheet);

  // The finished PDF: A4 landscape pages with the title, the heading line and "Page n / m" on each.
  static QCoro::Task<QByteArray> _buildPdf(Register sheet);
  static QByteArray _drawPdf(const Register& sheet);
  static XlsxWorkbook _buildWorkbook(const Register& sheet);
  // "UDISE: ...   |   Class: ...   |   Month: ...   |   Teacher: ...".
  static QString _headingLine(const Register& sheet);
  static QString _fileName(const Register& sheet);
};

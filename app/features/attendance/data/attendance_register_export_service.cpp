/*
 * Turns one month's class register into a printed PDF or an Excel workbook. Both outputs take the
 * same Register and share the heading line, status letters, letter colours and percent text, so a
 * change to those helpers shows in both. For printing, the fonts are loaded first, the PDF is
 * drawn on a worker thread, and the bytes then go to the print dialog. The Excel path builds the
 * workbook directly and passes it to ErpExportService to save.
 */
#include "features/attendance/data/attendance_register_export_service.h"

#include "core/export/erp_export_service.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_flow.h"
#include "core/pdf/pdf_font_service.h"
#include "engine/plugins/printing.h"
#include "features/attendance/presentation/attendance_look.h"
#include "kit/async.h"
#include "kit/file_names.h"

#include <QColor>
#include <QCoroFuture>
#include <QtConcurrent>

#include <array>
#include <exception>
#include <stdexcept>
#include <utility>

namespace {

const QString kExportTag = QStringLiteral("AttendanceRegisterExport");

// The printed register is English whatever the interface language.
constexpr std::array<const char*, 12> kMonthNames{"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};

namespace Ink = RegisterPrintInk;
// Day d sits in zero-based column kLeadingColumns - 1 + d, so day 1 is column 5 and day 31 is
// column 35. Another leading column also means changing the header lists, the row lists and the
// fixed days + 5 to days + 8 offsets in the workbook.
constexpr int kLeadingColumns = 5;  // roll, name, father's name, gender, category

// Needs a valid date: QDate::month() is 0 for an invalid one, and the index would fall outside the
// table.
QString monthNameOf(const QDate& month) {
  return QString::fromLatin1(kMonthNames[static_cast<std::size_t>(month.month() - 1)]);
}

// Late is T because L already stands for leave. A day without a mark gives an empty string, which
// leaves its cell blank.
QString letterOf(std::optional<AttendanceStatus> status) {
  if (!status) return {};
  switch (*status) {
    case AttendanceStatus::present: return QStringLiteral("P");
    case AttendanceStatus::absent: return QStringLiteral("A");
    case AttendanceStatus::late: return QStringLiteral("T");
    case AttendanceStatus::leave: return QStringLiteral("L");
    case AttendanceStatus::halfDay: return QStringLiteral("H");
    case AttendanceStatus::medical: return QStringLiteral("M");
  }
  return {};
}

// Late prints in the colour of present: both count as present.
QRgb letterColor(const QString& letter) {
  if (letter == u"P" || letter == u"T") return Ink::present;
  if (letter == u"A") return Ink::absent;
  if (letter == u"L") return Ink::leave;
  if (letter == u"H") return Ink::halfDay;
  if (letter == u"M") return Ink::medical;
  return Ink::text;
}

// A dash means there is no percentage to show, which is different from a computed 0%.
QString tallyPercentText(const AttendanceTally& tally) {
  return tally.percent ? QString::number(*tally.percent) + u'%' : QStringLiteral("-");
}

QString titleOf(const std::optional<School>& school) {
  return school ? school->name : QStringLiteral("Lumora");
}

// One pass of the drawing; `pageTotal` 0 while the pages are being counted.
QByteArray drawRegister(const AttendanceRegisterExportService::Register& sheet, int pageTotal, int* pages) {
  const int days = sheet.month.daysInMonth();
  PdfDocument pdf;
  constexpr double kMargin = 20;
  constexpr double kFooter = 12;
  const QString title = titleOf(sheet.school);
  const QString heading = AttendanceRegisterExportService::_headingLine(sheet);
  const PdfTextStyle footerStyle = PdfFontService::textStyle(false, std::nullopt, 8);
  // The bottom margin is 20 + 12 = 32, which keeps the flowing content above the 12-point footer
  // strip that decorate draws at a fixed place.
  PdfFlow flow(pdf, PdfPageSize::a4Landscape, QMarginsF(kMargin, kMargin, kMargin, kMargin + kFooter));
  const auto decorate = [&](PdfFlow& on, int pageIndex) {
    on.paragraph(title, PdfFontService::textStyle(true, std::nullopt, 16));
    on.paragraph(heading, PdfFontService::textStyle(false, std::nullopt, 9));
    on.space(8);
    const QString footer = QStringLiteral("Page %1 / %2").arg(pageIndex + 1).arg(pageTotal);
    const QSizeF page = PdfPageSize::a4Landscape;
    on.document().drawText(QRectF(kMargin, page.height() - kMargin - kFooter, on.width(), kFooter), footer,
                           footerStyle, {Qt::AlignRight | Qt::AlignBottom, false});
  };
  flow.onNewPage(decorate);
  // The callback was registered after the flow was created, so the first page gets its title,
  // heading and footer by hand, as index 0 and therefore "Page 1".
  decorate(flow, 0);

  PdfTable table;
  const auto column = [](const QString& header, double flex) {
    return PdfTableColumn{header, flex, Qt::AlignHCenter};
  };
  table.columns = {column(QStringLiteral("Roll"), 2.2), column(QStringLiteral("Name"), 6),
                   column(QStringLiteral("Father's Name"), 6), column(QStringLiteral("Gen"), 2),
                   column(QStringLiteral("Cat"), 2)};
  // One narrow column for each day of the month. With 31 days the table has 5 + 31 + 4 = 40
  // columns, with 28 days 37.
  for (int d = 1; d <= days; ++d) table.columns.push_back(column(QString::number(d), 1.45));
  for (const char* tally : {"P", "A", "L"}) table.columns.push_back(column(QString::fromLatin1(tally), 1.5));
  table.columns.push_back(column(QStringLiteral("%"), 2.2));
  table.headerStyle = PdfFontService::textStyle(true, QColor::fromRgba(Ink::onHeader), 8);
  table.cellStyle = PdfFontService::textStyle(false, std::nullopt, 7);
  table.headerFill = QColor::fromRgba(Ink::header);
  table.grid = PdfStroke{QColor::fromRgba(Ink::text), 0.4};
  table.padding = 2;
  for (const Student& student : sheet.students) {
    // Cells must follow the order of table.columns: five details, the days, then present, absent,
    // leave and percent. Half-day and medical appear as letters but have no total of their own.
    QStringList row{student.rollNumber, student.name, student.fatherName, student.gender, student.category};
    for (int d = 1; d <= days; ++d) row << letterOf(attendanceMarkOf(sheet.marks, student.id, d));
    const AttendanceTally tally = AttendanceTally::of(sheet.marks, student.id);
    row << QString::number(tally.present) << QString::number(tally.absent) << QString::number(tally.leave)
        << tallyPercentText(tally);
    table.rows.push_back(row);
  }
  // Colours the day cells by the letter already in the row; the other columns keep the plain cell
  // style. In a 30-day month that is columns 5 to 34. The lambda holds references to table and
  // days, so it must not be used after this function returns.
  table.cellStyleAt = [&](size_t r, size_t c) -> std::optional<PdfTextStyle> {
    if (c < kLeadingColumns || c >= size_t(kLeadingColumns + days)) return std::nullopt;
    return PdfFontService::textStyle(true, QColor::fromRgba(letterColor(table.rows[r][int(c)])), 7);
  };
  flow.table(table);

  flow.space(28);
  const PdfTextStyle signature = PdfFontService::textStyle(false, std::nullopt, 10);
  const double line = pdf.measureText(QStringLiteral("Teacher Signature:"), signature).height();
  // Asks for room before the position is read, because making room may move the flow to a new
  // page. Both captions then share one rectangle, one aligned left and the other right.
  flow.reserve(line);
  const QRectF at(flow.remaining().left(), flow.y(), flow.width(), line);
  const QString blank(20, u'_');
  pdf.drawText(at, QStringLiteral("Teacher Signature: ") + blank, signature,
               {Qt::AlignLeft | Qt::AlignTop, false});
  pdf.drawText(at, QStringLiteral("Principal Signature: ") + blank, signature,
               {Qt::AlignRight | Qt::AlignTop, false});
  // Counted after the signature line, so a page started just for the signatures is included.
  if (pages) *pages = pdf.pageCount();
  return pdf.finish();
}

}  // namespace

// Stored class names use underscores where the heading shows spaces: "Class_5_A" prints as "Class
// 5 A". Without a school the UDISE code is a dash.
QString AttendanceRegisterExportService::_headingLine(const Register& sheet) {
  QString className = sheet.className;
  className.replace(u'_', u' ');
  const QString udise = sheet.school ? sheet.school->udiseCode : QStringLiteral("-");
  return QStringLiteral("UDISE: ") + udise + QStringLiteral("   |   Class: ") + className +
         QStringLiteral("   |   Month: ") + monthNameOf(sheet.month) + u' ' +
         QString::number(sheet.month.year()) + QStringLiteral("   |   Teacher: ") + sheet.teacherName;
}

QString AttendanceRegisterExportService::_fileName(const Register& sheet) {
  // The class comes from stored keys: it must never name a folder or leave the documents folder.
  return QStringLiteral("Attendance_Register_") + kit::sanitizeFileName(sheet.className) + u'_' +
         monthNameOf(sheet.month) + u'_' + QString::number(sheet.month.year()) + QStringLiteral(".xlsx");
}

// The footer needs the total before the last page exists, so the register is drawn twice: the
// first pass is thrown away except for its page count, the second prints it. Layout must therefore
// not depend on pageTotal, or the two passes could disagree.
QByteArray AttendanceRegisterExportService::_drawPdf(const Register& sheet) {
  int pages = 0;
  drawRegister(sheet, 0, &pages);
  return drawRegister(sheet, pages, nullptr);
}

// Takes the sheet by value because the coroutine may outlive the caller's copy. Fonts are loaded
// before the worker starts, since drawing asks PdfFontService for its text styles.
QCoro::Task<QByteArray> AttendanceRegisterExportService::_buildPdf(Register sheet) {
  co_await PdfFontService::ensureLoaded();
  // Failures leave the worker as text in the second half of the pair, with empty bytes. The
  // awaiting side logs that text and throws it again as a runtime_error, so callers get a readable
  // message.
  auto job = [sheet = std::move(sheet)]() -> std::pair<QByteArray, QString> {
    try {
      return {_drawPdf(sheet), {}};
    } catch (...) {
      return {{}, kit::describeException(std::current_exception())};
    }
  };
  QFuture<std::pair<QByteArray, QString>> pending = QtConcurrent::run(job);
  const auto [bytes, error] = co_await pending;
  if (!error.isEmpty()) {
    AppLogger::error(QStringLiteral("Register PDF failed"), kExportTag, error);
    throw std::runtime_error(error.toStdString());
  }
  co_return bytes;
}

// Finishes when the print callback has fired, not when the PDF is handed over. The callback's bool
// is ignored, so either value ends the task normally; a null printing throws a message in the
// interface language before any drawing starts.
QCoro::Task<> AttendanceRegisterExportService::printOrShare(engine::Printing* printing, Register sheet) {
  if (!printing) {
    throw std::runtime_error(
        ::tr("No print dialog is available on this computer.", "इस कंप्यूटर पर प्रिंट की सुविधा नहीं है।")
            .toStdString());
  }
  // Must be read before the next line moves the sheet away.
  const QString job = QStringLiteral("Attendance_Register_") + kit::sanitizeFileName(sheet.className);
  const QByteArray pdf = co_await _buildPdf(std::move(sheet));
  kit::Future<bool> closed;
  printing->printPdf(job, pdf, [closed](bool) mutable { closed.complete(true); });
  co_await closed;
}

// Rows are zero-based: title in 0, heading in 1, an empty row 2, column headers in 3 and students
// from 4. For 31 days the totals take columns 36 to 39, and lastColumn is 39, so the merged title
// and heading span the whole table.
XlsxWorkbook AttendanceRegisterExportService::_buildWorkbook(const Register& sheet) {
  const int days = sheet.month.daysInMonth();
  const int lastColumn = days + 8;
  XlsxWorkbook workbook;
  XlsxSheet& out = workbook.sheet(QStringLiteral("Register ") + monthNameOf(sheet.month) + u' ' +
                                  QString::number(sheet.month.year()));
  const XlsxCellFormat titleLook{.bold = true, .fontSize = 14};
  const XlsxCellFormat headerLook{
      .bold = true, .fontColor = Ink::onHeader, .fill = Ink::header, .centred = true};
  const XlsxCellFormat sundayLook{
      .bold = true, .fontColor = Ink::onHeader, .fill = Ink::sunday, .centred = true};

  out.setCell(0, 0, titleOf(sheet.school));
  out.setFormat(0, 0, titleLook);
  out.setCell(1, 0, _headingLine(sheet));

  constexpr int kHeaderRow = 3;
  out.setRowHeight(kHeaderRow, 24);
  QStringList headers{QStringLiteral("Roll No"), QStringLiteral("Name"), QStringLiteral("Father's Name"),
                      QStringLiteral("Gender"), QStringLiteral("Category")};
  for (int d = 1; d <= days; ++d) headers << QString::number(d);
  headers << QStringLiteral("Present") << QStringLiteral("Absent") << QStringLiteral("Leave")
          << QStringLiteral("%");
  for (int c = 0; c < headers.size(); ++c) {
    out.setCell(kHeaderRow, c, headers[c]);
    // Turns a column back into a day: column 5 gives 1, while column 0 gives -4 and fails the
    // range test, as do the total columns after the last day. Those keep the ordinary header look.
    const int day = c - kLeadingColumns + 1;
    const bool sunday = day >= 1 && day <= days &&
                        QDate(sheet.month.year(), sheet.month.month(), day).dayOfWeek() == Qt::Sunday;
    out.setFormat(kHeaderRow, c, sunday ? sundayLook : headerLook);
  }

  int row = kHeaderRow + 1;
  for (const Student& student : sheet.students) {
    const QStringList leading{student.rollNumber, student.name, student.fatherName, student.gender,
                              student.category};
    for (int c = 0; c < leading.size(); ++c) out.setCell(row, c, leading[c]);
    for (int d = 1; d <= days; ++d) {
      const QString letter = letterOf(attendanceMarkOf(sheet.marks, student.id, d));
      out.setCell(row, kLeadingColumns - 1 + d, letter);
      out.setFormat(row, kLeadingColumns - 1 + d,
                    {.bold = true, .fontColor = letterColor(letter), .centred = true});
    }
    const AttendanceTally tally = AttendanceTally::of(sheet.marks, student.id);
    // The three counts go in as numbers, while the percentage is text because it carries a % sign
    // or is just a dash.
    out.setCell(row, days + 5, double(tally.present));
    out.setCell(row, days + 6, double(tally.absent));
    out.setCell(row, days + 7, double(tally.leave));
    out.setCell(row, days + 8, tallyPercentText(tally));
    ++row;
  }
  // After the loop, row is one past the last student, so this leaves two empty rows. With 30
  // students in rows 4 to 33, row is 34 and the signatures go in row 36.
  const int signatures = row - 1 + 3;
  const QString blank(23, u'_');
  out.setCell(signatures, 0, QStringLiteral("Teacher Signature: ") + blank);
  // Starts near the middle of the day columns: column 20 for 31 days, 19 for 28.
  out.setCell(signatures, days / 2 + 5, QStringLiteral("Principal Signature: ") + blank);

  out.setColumnWidth(1, 22);
  out.setColumnWidth(2, 22);
  for (int d = 1; d <= days; ++d) out.setColumnWidth(kLeadingColumns - 1 + d, 4);
  out.merge({0, 0, 0, lastColumn});
  out.merge({1, 0, 1, lastColumn});
  return workbook;
}

// The workbook is built on the calling thread, unlike the PDF, and a failure in building or saving
// reaches the caller through the task.
QCoro::Task<QString> AttendanceRegisterExportService::exportExcel(Register sheet) {
  const QString name = _fileName(sheet);
  co_return co_await ErpExportService::saveExcel(_buildWorkbook(sheet), name);
}

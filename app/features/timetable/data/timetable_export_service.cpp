/*
 * Turns stored timetables into paper and spreadsheets: a class's weekly grid as a PDF or a
 * workbook, and one teacher's week, collected from the class timetables, as a PDF. For a PDF, the
 * inputs are copied into a drawing function, the fonts are loaded, the drawing runs on a worker
 * thread, and the bytes go to the print dialog. The workbook is filled directly and handed to the
 * export service. Both grid forms take their row count from the longest day and their times from
 * the first day of that length, so they agree with each other.
 */
#include "features/timetable/data/timetable_export_service.h"

#include "core/export/erp_export_service.h"
#include "core/export/xlsx_workbook.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_flow.h"
#include "core/pdf/pdf_font_service.h"
#include "engine/plugins/printing.h"
#include "features/timetable/data/timetable_notifier.h"
#include "features/timetable/presentation/timetable_look.h"
#include "kit/async.h"
#include "kit/box_store.h"
#include "kit/date_time.h"
#include "kit/format.h"

#include <QColor>
#include <QCoroFuture>
#include <QtConcurrent>

#include <algorithm>
#include <exception>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

const QString kTimetableExportTag = QStringLiteral("TimetableExportService");
// Days are indexed 0 to 5 from Monday, the same index that WeekSchedule and TeacherWeek are
// searched by here.
constexpr int kDays = 6;
constexpr int kClassCount = 12;
const char* const kShortDays[kDays] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDays[kDays] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The trimmed text only decides whether the name is blank; the name itself is returned as stored.
QString schoolName(const std::optional<School>& school) {
  return school && !school->name.trimmed().isEmpty() ? school->name : QStringLiteral("Lumora");
}

QString udise(const std::optional<School>& school) {
  return school && !school->udiseCode.trimmed().isEmpty() ? school->udiseCode : QStringLiteral("-");
}

// Works on its own copy: "Class_6" is shown as "Class 6", while storage keys and file names keep
// the underscore.
QString spacedClassName(QString className) {
  return className.replace(u'_', u' ');
}

QColor ink(QRgb rgb) {
  // fromRgba keeps the alpha byte, which QColor's plain QRgb constructor ignores, so the print
  // colours must carry their alpha.
  return QColor::fromRgba(rgb);
}

// The day's i-th period (from 0), or none when the day is missing or shorter.
const Period* periodAt(const WeekSchedule& schedule, int day, int index) {
  // The pointer refers into the schedule's own list and is valid only while that schedule lives
  // unchanged.
  const QList<Period>* periods = schedule.find(day);
  return periods && index < periods->size() ? &(*periods)[index] : nullptr;
}

// ---- the grid PDF

struct StyledLine {
  QString text;
  PdfTextStyle style;
};

// One table cell: its lines from top to bottom, and a background that is painted only when hasFill
// is set.
struct GridCell {
  std::vector<StyledLine> lines;
  QColor fill;
  bool hasFill = false;
};

// Held by value, so the worker thread draws from its own copy and not from objects the page may
// change or destroy.
struct GridInputs {
  QString className;
  QString principalMobile;
  QString principalName;
  WeekSchedule schedule;
  std::optional<School> school;
  QString generated;  // today's date as the heading shows it
};

// The first match wins, so the order is the priority: an exam taught by the AI teacher gets the
// exam colour, and the AI colour is left for periods that are none of the kinds tested above it.
QRgb dayFill(const Period* p) {
  if (!p) return TimetablePrintInk::noPeriod;
  if (p->isExam) return TimetablePrintInk::exam;
  if (p->isAssembly) return TimetablePrintInk::assembly;
  if (p->isGame) return TimetablePrintInk::game;
  if (p->isBreak) return TimetablePrintInk::breakTime;
  if (p->isTaughtByAiTeacher()) return TimetablePrintInk::aiTeacher;
  return TimetablePrintInk::lesson;
}

GridCell dayCell(const Period* p, double size) {
  GridCell cell{.fill = ink(dayFill(p)), .hasFill = true};
  if (!p) {
    cell.lines.push_back(
        {QStringLiteral("—"), PdfFontService::textStyle(false, ink(TimetablePrintInk::emptyMark), size)});
    return cell;
  }
  cell.lines.push_back({p->subject, PdfFontService::textStyle(true, std::nullopt, size)});
  if (p->isTaughtByAiTeacher()) {
    cell.lines.push_back({QStringLiteral("🤖 AI Teacher"),
                          PdfFontService::textStyle(false, ink(TimetablePrintInk::aiTeacherInk), size - 1)});
  } else if (!p->teacherName.isEmpty()) {
    cell.lines.push_back({p->teacherName, PdfFontService::textStyle(false, std::nullopt, size - 1)});
  }
  if (!p->room.isEmpty()) {
    cell.lines.push_back({(p->isLab() ? QStringLiteral("🧪 ") : QStringLiteral("📍 ")) + p->room,
                          PdfFontService::textStyle(false, ink(TimetablePrintInk::roomInk), size - 1.5)});
  }
  return cell;
}

// Measures each line wrapped to the given width. The width must be the one later used for drawing,
// or the text will not fit the box sized from this height.
double linesHeight(const PdfDocument& pdf, const std::vector<StyledLine>& lines, double width) {
  double height = 0;
  for (const StyledLine& line : lines) height += pdf.measureText(line.text, line.style, width).height();
  return height;
}

void drawLines(PdfDocument& pdf, const std::vector<StyledLine>& lines, const QRectF& box,
               Qt::Alignment horizontal = Qt::AlignLeft) {
  double y = box.top();
  for (const StyledLine& line : lines) {
    // Each line starts where the one before ended, by the height drawText returns, so a wrapped
    // line pushes the rest down.
    y += pdf.drawText(QRectF(box.left(), y, box.width(), box.bottom() - y), line.text, line.style,
                      {.alignment = horizontal | Qt::AlignTop});
  }
}

QByteArray drawWeeklyGrid(const GridInputs& in) {
  constexpr double kMargin = 16;
  const QSizeF page = PdfPageSize::a4Landscape;
  const double width = page.width() - 2 * kMargin;
  const double bottom = page.height() - kMargin;
  PdfDocument pdf;
  pdf.addPage(page);

  // Heading: the school and class on the left, the principal and the date pushed to the right edge.
  std::vector<StyledLine> left{
      {schoolName(in.school), PdfFontService::textStyle(true, std::nullopt, 18)},
      {QStringLiteral("UDISE: ") + udise(in.school), PdfFontService::textStyle(false, std::nullopt, 9)},
      {spacedClassName(in.className) + QStringLiteral(" — Weekly Timetable / साप्ताहिक समय-सारणी"),
       PdfFontService::textStyle(true, std::nullopt, 12)}};
  // The principal's name and mobile are left out when empty; the date is always added, so this
  // side has at least one line to measure.
  std::vector<StyledLine> right;
  if (!in.principalName.isEmpty()) {
    right.push_back({QStringLiteral("Principal: ") + in.principalName,
                     PdfFontService::textStyle(false, std::nullopt, 9)});
  }
  if (!in.principalMobile.isEmpty())
    right.push_back({in.principalMobile, PdfFontService::textStyle(false, std::nullopt, 9)});
  right.push_back({QStringLiteral("Generated: ") + in.generated,
                   PdfFontService::textStyle(false, ink(TimetablePrintInk::generatedInk), 8)});
  double rightWidth = 0;
  for (const StyledLine& line : right)
    rightWidth = std::max(rightWidth, pdf.measureText(line.text, line.style).width());
  // The right side is as wide as its longest unwrapped line plus 1 of slack, but at most half the
  // page, so a long name wraps instead of squeezing out the school.
  rightWidth = std::min(rightWidth + 1, width / 2);
  const double leftWidth = width - rightWidth - 12;
  // The drawing position, moved down by each block; drawRow and headerRow capture it by reference
  // and advance it too.
  double y = kMargin;
  const double headingHeight =
      std::max(linesHeight(pdf, left, leftWidth), linesHeight(pdf, right, rightWidth));
  drawLines(pdf, left, QRectF(kMargin, y, leftWidth, headingHeight));
  drawLines(pdf, right, QRectF(kMargin + width - rightWidth, y, rightWidth, headingHeight), Qt::AlignRight);
  y += headingHeight + 10;
  pdf.drawLine({kMargin, y + 0.6}, {kMargin + width, y + 0.6}, {ink(TimetablePrintInk::header), 1.2});
  y += 1.2 + 6;

  // The table: "#", "Time", then six equal day columns.
  const int rows = TimetableExportService::_maxPeriodsInWeek(in.schedule);
  const QList<Period> reference = TimetableExportService::_referenceDay(in.schedule);
  // More rows get smaller type and tighter cells: 8 rows use size 9 with padding 6, 10 rows size 8
  // with padding 4, and 11 rows size 7 with padding 4.
  const double size = rows <= 8 ? 9 : (rows <= 10 ? 8 : 7);
  const double pad = rows <= 8 ? 6 : 4;
  std::vector<double> columns{28, 58};
  // 86 is the sum of the two fixed columns, 28 + 58; it has to change with them or the table no
  // longer ends at the right margin.
  for (int d = 0; d < kDays; ++d) columns.push_back((width - 86) / kDays);
  const PdfStroke border{ink(TimetablePrintInk::border), 0.5};

  auto drawRow = [&](const std::vector<GridCell>& cells, double inner, Qt::Alignment horizontal) {
    // The tallest cell sets the height of the whole row, so it is found before any box is drawn;
    // the text width excludes the padding on both sides.
    double height = 0;
    for (size_t c = 0; c < cells.size(); ++c)
      height = std::max(height, linesHeight(pdf, cells[c].lines, columns[c] - 2 * inner));
    height += 2 * inner;
    double x = kMargin;
    for (size_t c = 0; c < cells.size(); ++c) {
      const QRectF box(x, y, columns[c], height);
      PdfBoxStyle look{.stroke = border};
      if (cells[c].hasFill) look.fill = cells[c].fill;
      pdf.drawBox(box, look);
      drawLines(pdf, cells[c].lines, box.adjusted(inner, inner, -inner, -inner), horizontal);
      x += columns[c];
    }
    y += height;
  };
  // Kept as a function because it is drawn again at the top of each further page.
  auto headerRow = [&] {
    const PdfTextStyle style = PdfFontService::textStyle(true, ink(TimetablePrintInk::headerText), size);
    std::vector<GridCell> cells;
    for (const char* text : {"#", "Time"}) cells.push_back({.lines = {{QString::fromLatin1(text), style}}});
    for (const char* day : kShortDays) cells.push_back({.lines = {{QString::fromLatin1(day), style}}});
    for (GridCell& cell : cells) {
      cell.fill = ink(TimetablePrintInk::header);
      cell.hasFill = true;
    }
    drawRow(cells, 4, Qt::AlignHCenter);
  };
  headerRow();
  for (int i = 0; i < rows; ++i) {
    std::vector<GridCell> cells;
    cells.push_back(
        {.lines = {{QString::number(i + 1), PdfFontService::textStyle(true, std::nullopt, size)}}});
    GridCell time;
    // Rows match periods by position: row 3 holds the third period of each day, beside the third
    // time of the reference day.
    if (i < reference.size()) {
      time.lines.push_back({reference[i].startTime() + u'\n' + reference[i].endTime(),
                            PdfFontService::textStyle(false, std::nullopt, size - 1)});
    }
    cells.push_back(time);
    // A day shorter than the longest one gets a null period here, which dayCell draws as a dash on
    // its own fill.
    for (int d = 0; d < kDays; ++d) cells.push_back(dayCell(periodAt(in.schedule, d, i), size));
    // A row that would cross the bottom margin starts a new page under the header row again, rather
    // than being cut off.
    double height = 0;
    // The same sum as in drawRow, done beforehand because the page break has to be decided before
    // the row is drawn. The two must stay in step.
    for (size_t c = 0; c < cells.size(); ++c)
      height = std::max(height, linesHeight(pdf, cells[c].lines, columns[c] - 2 * pad));
    if (y + height + 2 * pad > bottom) {
      pdf.addPage(page);
      // Back to the top margin; headerRow then moves the position below itself, so the waiting row
      // lands under the header.
      y = kMargin;
      headerRow();
    }
    drawRow(cells, pad, Qt::AlignLeft);
  }
  return pdf.finish();
}

// ---- the teacher's sheet

QByteArray drawTeacherWeek(const std::optional<School>& school, const QString& teacherName,
                           const TeacherWeek& week) {
  PdfDocument pdf;
  PdfFlow flow(pdf, PdfPageSize::a4Landscape, QMarginsF(20, 20, 20, 20));
  flow.paragraph(schoolName(school), PdfFontService::textStyle(true, std::nullopt, 16));
  flow.paragraph(teacherName + QStringLiteral(" — Weekly Schedule / साप्ताहिक कार्यक्रम"),
                 PdfFontService::textStyle(true, std::nullopt, 13));
  flow.space(10);
  const PdfTextStyle entry = PdfFontService::textStyle(false, std::nullopt, 9);
  for (int d = 0; d < kDays; ++d) {
    flow.paragraph(QString::fromLatin1(kLongDays[d]),
                   PdfFontService::textStyle(true, ink(TimetablePrintInk::header), 11));
    const auto day = week.find(d);
    // teacherWeek creates no entry for a day without lessons, so a missing day is the normal sign
    // of a free one; it keeps its heading and gets a dash.
    if (day == week.end() || day->second.isEmpty()) {
      flow.paragraph(QStringLiteral("—"),
                     PdfFontService::textStyle(false, ink(TimetablePrintInk::freeDayInk), 9));
    } else {
      for (const TeacherPeriod& taught : day->second) {
        const Period& p = taught.period;
        QString line = p.startTime() + u'-' + p.endTime() + QStringLiteral("   ") +
                       spacedClassName(taught.className) + QStringLiteral("   ") + p.subject;
        if (!p.room.isEmpty()) line += QStringLiteral("  [") + p.room + u']';
        flow.paragraph(line, entry);
      }
    }
    flow.space(6);
  }
  return pdf.finish();
}

// ---- running the drawing and the dialog

// The faces first: a load that fails leaves the font service's own error to the first style asked for.
QCoro::Task<> fontsReady() {
  // The exception stops here, so a failed load reaches the caller through the drawing step, by the
  // same path as other drawing errors.
  try {
    co_await PdfFontService::ensureLoaded();
  } catch (const std::exception&) {
    // Logged by the font service; drawing then fails with its "not loaded" error.
  }
}

// Draws on a worker; an error there comes back as the exception's text and is thrown here.
QCoro::Task<QByteArray> drawn(std::function<QByteArray()> draw) {
  // The fonts must be loaded before the worker starts, since the drawing functions ask for text
  // styles from their first lines.
  co_await fontsReady();
  // The job owns the drawing function and returns a pair: bytes with an empty text on success, or
  // no bytes and the error text. Nothing is thrown across the thread boundary.
  auto job = [draw = std::move(draw)]() -> std::pair<QByteArray, QString> {
    try {
      return {draw(), {}};
    } catch (...) {
      return {{}, kit::describeException(std::current_exception())};
    }
  };
  QFuture<std::pair<QByteArray, QString>> pending = QtConcurrent::run(job);
  const auto [bytes, error] = co_await pending;
  // The text alone tells failure from success, so the error is logged and thrown again on the
  // awaiting side.
  if (!error.isEmpty()) {
    AppLogger::error(QStringLiteral("Timetable PDF failed"), kTimetableExportTag, error);
    throw std::runtime_error(error.toStdString());
  }
  co_return bytes;
}

QCoro::Task<> printed(engine::Printing* printing, QString jobName, QByteArray pdf) {
  kit::Future<bool> closed;
  // The flag from the dialog is ignored and the future is completed with true, so either answer
  // ends the wait without an error.
  printing->printPdf(jobName, pdf, [closed](bool) mutable { closed.complete(true); });
  co_await closed;
}

// Called before any drawing, so a computer without a print dialog gets its message at once and no
// PDF is built for nothing.
void requirePrinting(engine::Printing* printing) {
  if (!printing) {
    throw std::runtime_error(
        ::tr("No print dialog is available on this computer.", "इस कंप्यूटर पर प्रिंट की सुविधा नहीं है।")
            .toStdString());
  }
}

}  // namespace

// 0 for a week without days or periods; the grid then has its header row and nothing below it.
int TimetableExportService::_maxPeriodsInWeek(const WeekSchedule& schedule) {
  int most = 0;
  for (const auto& [day, periods] : schedule.days()) most = std::max(most, static_cast<int>(periods.size()));
  return most;
}

QList<Period> TimetableExportService::_referenceDay(const WeekSchedule& schedule) {
  const int most = _maxPeriodsInWeek(schedule);
  for (const auto& [day, periods] : schedule.days()) {
    // With days of 7, 8 and 8 periods the second one is returned. The test for most > 0 keeps an
    // empty day from being chosen when the whole week is empty.
    if (most > 0 && periods.size() == most) return periods;
  }
  return {};
}

QCoro::Task<> TimetableExportService::printOrShareWeeklyGrid(engine::Printing* printing, QString className,
                                                             QString principalMobile, QString principalName,
                                                             WeekSchedule schedule,
                                                             std::optional<School> school) {
  requirePrinting(printing);
  // className is copied here, not moved, because the print job's name needs it after the wait.
  const QByteArray pdf =
      co_await _buildWeeklyGridPdf(className, std::move(principalMobile), std::move(principalName),
                                   std::move(schedule), std::move(school));
  co_await printed(printing, QStringLiteral("Timetable_") + className, pdf);
}

QCoro::Task<QByteArray> TimetableExportService::_buildWeeklyGridPdf(QString className,
                                                                    QString principalMobile,
                                                                    QString principalName,
                                                                    WeekSchedule schedule,
                                                                    std::optional<School> school) {
  // The date is taken now, on the calling side, so the worker only formats what it was given.
  GridInputs inputs{.className = std::move(className),
                    .principalMobile = std::move(principalMobile),
                    .principalName = std::move(principalName),
                    .schedule = std::move(schedule),
                    .school = std::move(school),
                    .generated = kit::formatDate(kit::LocalDateTime::now(), u"dd/MM/yyyy")};
  // Captures the inputs by value, so the worker holds no reference into this coroutine.
  std::function<QByteArray()> draw = [inputs] { return drawWeeklyGrid(inputs); };
  co_return co_await drawn(std::move(draw));
}

// Layout by zero-based row: 0 the school, 1 the class and UDISE line, 2 left empty, 3 the headers,
// and the periods from 4 on.
QCoro::Task<QString> TimetableExportService::exportWeeklyGridExcel(QString className, WeekSchedule schedule,
                                                                   std::optional<School> school) {
  XlsxWorkbook workbook;
  XlsxSheet& sheet = workbook.sheet(QStringLiteral("Timetable"));
  sheet.setCell(0, 0, schoolName(school));
  sheet.setFormat(0, 0, {.bold = true, .fontSize = 14});
  sheet.setCell(
      1, 0, spacedClassName(className) + QStringLiteral(" — Weekly Timetable  |  UDISE: ") + udise(school));
  // The order fixes the columns: the six days begin at column 2, which the cells below reach as 2
  // + d.
  const QStringList headers{"#", "Time", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  const XlsxCellFormat headerLook{.bold = true,
                                  .fontColor = TimetablePrintInk::headerText,
                                  .fill = TimetablePrintInk::header,
                                  .centred = true};
  for (int c = 0; c < headers.size(); ++c) {
    sheet.setCell(3, c, headers[c]);
    sheet.setFormat(3, c, headerLook);
  }
  const int rows = _maxPeriodsInWeek(schedule);
  const QList<Period> reference = _referenceDay(schedule);
  for (int i = 0; i < rows; ++i) {
    const int row = 4 + i;
    sheet.setCell(row, 0, QString::number(i + 1));
    sheet.setCell(
        row, 1, i < reference.size() ? reference[i].startTime() + u'-' + reference[i].endTime() : QString());
    for (int d = 0; d < kDays; ++d) {
      const Period* p = periodAt(schedule, d, i);
      // The dash stays when the day has no such period. Otherwise the parts are joined in one
      // cell, for example "Maths (AI Teacher) [Lab 1]", with the teacher and room parts left out
      // when empty.
      QString text = QStringLiteral("-");
      if (p) {
        text = p->subject;
        if (p->isTaughtByAiTeacher()) {
          text += QStringLiteral(" (AI Teacher)");
        } else if (!p->teacherName.isEmpty()) {
          text += QStringLiteral(" (") + p->teacherName + u')';
        }
        if (!p->room.isEmpty()) text += QStringLiteral(" [") + p->room + u']';
      }
      sheet.setCell(row, 2 + d, text);
    }
  }
  sheet.setColumnWidth(1, 14);
  for (int c = 2; c < 2 + kDays; ++c) sheet.setColumnWidth(c, 22);
  // The workbook is moved away here, so the sheet reference must not be used after this point.
  co_return co_await ErpExportService::saveExcel(
      std::move(workbook), QStringLiteral("Timetable_") + className + QStringLiteral(".xlsx"));
}

// Reads the fixed names Class_1 to Class_12 in number order; the result keeps that order and holds
// only classes whose stored value can be decoded.
ClassWeeks TimetableExportService::loadAllClassTimetables(const QString& schoolId) {
  ClassWeeks weeks;
  for (int i = 1; i <= kClassCount; ++i) {
    const QString className = QStringLiteral("Class_%1").arg(i);
    QVariant stored;
    try {
      stored = kit::BoxStore::instance()
                   .box(QStringLiteral("settings"))
                   .get(TimetableNotifier::storageKey(schoolId, className));
    } catch (const std::exception& e) {
      AppLogger::warning(QStringLiteral("Stored weeks could not be read from %1 on: %2")
                             .arg(className, QString::fromUtf8(e.what())),
                         kTimetableExportTag);
      // Stops instead of trying the next class, since all of them are in the same box; the weeks
      // read so far are still returned.
      break;
    }
    if (std::optional<WeeklyTimetable> week = TimetableNotifier::_decodeStoredTimetable(stored))
      weeks.append({className, std::move(*week)});
  }
  return weeks;
}

// Names are compared trimmed and without regard to case, so " Asha " finds "asha". Two teachers
// with the same name share one result, as no id is compared.
TeacherWeek TimetableExportService::teacherWeek(const QString& teacherName, const ClassWeeks& weeks) {
  const QString wanted = teacherName.trimmed().toLower();
  TeacherWeek found;
  // Without this, a blank name would match the periods that have no teacher.
  if (wanted.isEmpty()) return found;
  for (const auto& [className, week] : weeks) {
    for (const auto& [day, periods] : week.schedule.days()) {
      for (const Period& p : periods) {
        // Indexing creates the day on its first match, so days without lessons stay out of the
        // result.
        if (p.teacherName.trimmed().toLower() == wanted) found[day].append({className, p});
      }
    }
  }
  // Minutes since midnight: 9:40 becomes 580, which sorts before 10:05 at 605.
  auto start = [](const TeacherPeriod& t) { return t.period.startHour * 60 + t.period.startMinute; };
  for (auto& [day, taught] : found) {
    // Periods were collected class by class, so each day has to be put in time order. The stable
    // sort leaves lessons that start together in the order of the classes.
    std::stable_sort(taught.begin(), taught.end(), [&start](const TeacherPeriod& a, const TeacherPeriod& b) {
      return start(a) < start(b);
    });
  }
  return found;
}

QCoro::Task<> TimetableExportService::printOrShareTeacherWeek(engine::Printing* printing,
                                                              std::optional<School> school,
                                                              QString teacherName, TeacherWeek week) {
  requirePrinting(printing);
  const QByteArray pdf = co_await _buildTeacherWeekPdf(std::move(school), teacherName, std::move(week));
  // The name is trimmed for the job title only; the sheet's heading shows it as given.
  co_await printed(printing, QStringLiteral("Timetable_") + teacherName.trimmed(), pdf);
}

QCoro::Task<QByteArray> TimetableExportService::_buildTeacherWeekPdf(std::optional<School> school,
                                                                     QString teacherName, TeacherWeek week) {
  // The school, name and week are moved into the function, so the worker owns them while it draws.
  std::function<QByteArray()> draw = [school = std::move(school), teacherName = std::move(teacherName),
                                      week = std::move(week)] { return drawTeacherWeek(school, teacherName, week); };
  co_return co_await drawn(std::move(draw));
}

#pragma once

#include "core/school_context/domain/school.h"
#include "features/timetable/domain/weekly_timetable.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <utility>

namespace engine {
class Printing;
}

// One period of a teacher's week, with the class it is taught in.
struct TeacherPeriod {
  QString className;
  Period period;

  bool operator==(const TeacherPeriod&) const = default;
};

// A teacher's periods by day index (0 = Monday), each day's earliest first; a day is present only when
// the teacher has a period on it.
using TeacherWeek = std::map<int, QList<TeacherPeriod>>;

// Stored weeks by class name, in class order.
using ClassWeeks = QList<std::pair<QString, WeeklyTimetable>>;

// Stored weeks made into documents: a class's week as a one-page PDF grid for the print dialog and as
// a spreadsheet in the documents folder, and one teacher's week across every class as a PDF. Titles
// are bilingual, every other text English whatever the interface language; without a school the
// documents carry "Lumora" and "UDISE: -". Stateless.
class TimetableExportService {
 public:
  // Builds the grid and hands it to `printing`'s dialog; completes when the dialog closes. Fails without
  // a print dialog, and with the font service's error when the PDF faces cannot be made ready.
  static QCoro::Task<> printOrShareWeeklyGrid(engine::Printing* printing, QString className,
                                              QString principalMobile, QString principalName,
                                              WeekSchedule schedule, std::optional<School> school);
  // The grid's finished bytes (A4 landscape; a second page only when the rows cannot fit on one).
  static QCoro::Task<QByteArray> _buildWeeklyGridPdf(QString className, QString principalMobile,
                                                     QString principalName, WeekSchedule schedule,
                                                     std::optional<School> school);
  // Writes "Timetable_" + class + ".xlsx" to the documents folder and gives its path. Every cell is
  // text. Fails with the export service's error (a refused name, an encoding or write failure).
  static QCoro::Task<QString> exportWeeklyGridExcel(QString className, WeekSchedule schedule,
                                                    std::optional<School> school);

  // The readable stored weeks of Class_1 to Class_12 of the school; an unreadable class is left out and
  // a failing box ends the walk with what it has.
  static ClassWeeks loadAllClassTimetables(const QString& schoolId);
  // The periods whose teacher is `teacherName` (both trimmed, letter case ignored) in every class, by day.
  // Empty for an empty name: no teacher is named so, and unassigned periods are nobody's week.
  static TeacherWeek teacherWeek(const QString& teacherName, const ClassWeeks& weeks);
  // Builds the teacher's sheet (the name as given) and hands it to the print dialog, as the grid.
  static QCoro::Task<> printOrShareTeacherWeek(engine::Printing* printing, std::optional<School> school,
                                               QString teacherName, TeacherWeek week);
  static QCoro::Task<QByteArray> _buildTeacherWeekPdf(std::optional<School> school, QString teacherName,
                                                      TeacherWeek week);

  // The most periods any day has; 0 for an empty week.
  static int _maxPeriodsInWeek(const WeekSchedule& schedule);
  // The first day, in the week's order, with that many periods: its times label the grid's rows.
  static QList<Period> _referenceDay(const WeekSchedule& schedule);
};

// The monthly register of a class of 60 over a 31-day month whose every day is stored: loading the
// month and building its grid offscreen (budget 200 ms), and writing the month's workbook (500 ms).
#include "core/attendance/attendance_keys.h"
#include "core/attendance/attendance_register.h"
#include "core/export/xlsx_writer.h"
#include "features/attendance/data/attendance_register_export_service.h"
#include "features/attendance/presentation/attendance_register_grid.h"
#include "kit/box_store.h"
#include "kit/clock.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

constexpr int kStudents = 60;

// QApplication keeps references to argc and argv, so they are static and outlive this call. The
// application is created once and shared by both benchmarks.
QApplication* widgetApplication() {
  static int argc = 1;
  static char name[] = "bench_attendance_register";
  static char* argv[] = {name, nullptr};
  // Must come before the application is created, since Qt reads the platform then; a platform
  // already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return app;
}

// Ids run from st01 to st60 and roll numbers from 1 to 60 without padding. Odd numbers are Male
// and even ones Female, so each makes up half of the class.
ClassRoster classOf60() {
  ClassRoster roster;
  for (int i = 1; i <= kStudents; ++i) {
    const QString id = QStringLiteral("st%1").arg(i, 2, 10, QLatin1Char('0'));
    roster.students << Student{.id = id,
                               .name = QStringLiteral("Student %1").arg(i),
                               .nameHindi = QStringLiteral("छात्र %1").arg(i),
                               .className = QStringLiteral("Class_8"),
                               .rollNumber = QString::number(i),
                               .fatherName = QStringLiteral("Father %1").arg(i),
                               .gender = i % 2 ? QStringLiteral("Male") : QStringLiteral("Female"),
                               .category = QStringLiteral("General")};
  }
  return roster;
}

// Sets up a temporary store, a fixed clock and a full month of marks, and undoes the global parts
// when destroyed. Only one may be alive at a time, because the store and the clock are shared by
// the whole process.
struct Month {
  QTemporaryDir home;
  kit::FakeClock clock;
  ClassRoster roster = classOf60();

  Month() {
    widgetApplication();
    kit::BoxStore::instance().init(home.path());
    kit::Box& settings = kit::BoxStore::instance().openBox(QStringLiteral("settings"));
    // Noon on the last day of January, so that no day of the month lies in the future.
    clock.setNowMicros(kit::LocalDateTime(2025, 1, 31, 12).toUtcMicros());
    kit::Clock::setInstance(&clock);
    for (int d = 1; d <= 31; ++d) {
      QList<DailyAttendanceState::Mark> marks;
      // The status cycles through the values 0 to 5 by day and roll number: on day 1, roll 1 gets
      // 2 and roll 5 gets 0. Neighbouring cells therefore differ along both rows and columns.
      for (const Student& s : roster.students)
        marks.append({s.id, static_cast<AttendanceStatus>((d + s.rollNumber.toInt()) % 6)});
      settings.put(AttendanceKeys::dayMapKey(QStringLiteral("s1"), QStringLiteral("Class_8"),
                                             AttendanceKeys::dayTextOf(2025, 1, d)),
                   AttendanceDayMapRead::encode(marks));
    }
  }
  // This body runs before the members are destroyed, so the global clock stops pointing at the
  // fake one and the store closes before its folder is removed.
  ~Month() {
    kit::Clock::setInstance(nullptr);
    kit::BoxStore::instance().closeAll();
  }
};

void BM_LoadAndBuildTheGridOf60For31Days(benchmark::State& state) {
  Month month;
  for (auto _ : state) {
    // Created inside the loop, so loading the stored month is timed together with building the
    // grid.
    AttendanceRegisterNotifier notifier(nullptr, QStringLiteral("s1"), QStringLiteral("Class_8"),
                                        month.roster);
    // A reference into the notifier, valid only while the notifier lives.
    const AttendanceRegisterState& shown = notifier.state();
    AttendanceRegisterGridContent content{.students = shown.students,
                                          .marks = shown.marks,
                                          .daysInMonth = shown.daysInMonth(),
                                          .year = 2025,
                                          .month = 1,
                                          .today = 31};
    // Day d lands at index d - 1. The list must be complete before the content is moved into the
    // grid.
    for (int d = 1; d <= content.daysInMonth; ++d) content.markable.push_back(notifier.isMarkable(d));
    AttendanceRegisterGrid grid(nullptr);
    grid.resize(1280, 600);
    grid.setContent(std::move(content));
    grid.show();
    // Grabbing renders the widget into a pixmap, so the time includes the painting.
    const QPixmap drawn = grid.grab();
    // Stops the run if nothing was drawn or a student's row is missing, rather than timing an
    // empty grid.
    if (drawn.isNull() || grid.model()->rowCount() != kStudents) throw std::runtime_error("no grid");
    benchmark::DoNotOptimize(drawn);
  }
}
BENCHMARK(BM_LoadAndBuildTheGridOf60For31Days)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_WorkbookOf60For31Days(benchmark::State& state) {
  Month month;
  // The month is loaded once, outside the loop, so only building and encoding the workbook is
  // timed.
  const AttendanceRegisterNotifier notifier(nullptr, QStringLiteral("s1"), QStringLiteral("Class_8"),
                                            month.roster);
  const AttendanceRegisterExportService::Register sheet{.className = QStringLiteral("Class_8"),
                                                        .marks = notifier.state().marks,
                                                        .month = QDate(2025, 1, 1),
                                                        .students = month.roster.students,
                                                        .teacherName = QStringLiteral("Asha Verma")};
  for (auto _ : state) {
    const QByteArray bytes = encodeXlsx(AttendanceRegisterExportService::_buildWorkbook(sheet));
    if (bytes.isEmpty()) throw std::runtime_error("workbook not written");
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_WorkbookOf60For31Days)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();

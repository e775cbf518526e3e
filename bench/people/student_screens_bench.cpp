// The student list and the ID card. Budgets: filtering and grouping 2,000 students for one keystroke of
// the search under 20 ms; one card PDF, with the fonts loaded, under 150 ms.
#include "core/pdf/pdf_font_service.h"
#include "features/student_management/data/student_id_card_service.h"
#include "features/student_management/domain/student_list_view.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

using bench::application;
using bench::run;

namespace {

QList<StudentProfile> school(int count) {
  QList<StudentProfile> all;
  for (int i = 0; i < count; ++i) {
    StudentProfile s;
    s.id = QStringLiteral("st%1").arg(i);
    s.name = (i % 3 ? QStringLiteral("Student %1") : QStringLiteral("छात्र %1")).arg(i);
    s.className = QStringLiteral("Class_%1").arg(i % 12 + 1);
    s.rollNumber = QString::number(i / 12 + 1);
    s.studentIdCode = QStringLiteral("SCH2026%1%2")
                          .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                          .arg(i, 4, 10, QLatin1Char('0'));
    s.parentMobile = QStringLiteral("9%1").arg(i, 9, 10, QLatin1Char('0'));
    s.status = i % 50 ? UserAccountStatus::approved : UserAccountStatus::pending;
    all << s;
  }
  return all;
}

// One iteration is one keystroke: typing "student 1" filters and groups the whole list again each time.
void BM_FilterAndGroup2000PerKeystroke(benchmark::State& state) {
  const QList<StudentProfile> all = school(2000);
  const QString typed = QStringLiteral("student 1");
  qsizetype n = 0;
  for (auto _ : state) {
    n = n % typed.size() + 1;
    const StudentListView view = StudentListView::of(all, std::nullopt, typed.left(n));
    benchmark::DoNotOptimize(view.sections.size());
  }
}
BENCHMARK(BM_FilterAndGroup2000PerKeystroke)->Unit(benchmark::kMillisecond);

void BM_OneIdCardPdf(benchmark::State& state) {
  application();
  run([]() -> QCoro::Task<> { co_await PdfFontService::ensureLoaded(); }());
  School school;
  school.name = QStringLiteral("राजकीय उच्च माध्यमिक विद्यालय रामपुर");
  school.village = QStringLiteral("Rampur");
  school.district = QStringLiteral("Sikar");
  school.principalName = QStringLiteral("Meena Sharma");
  StudentProfile student = ::school(1).first();
  student.bloodGroup = QStringLiteral("B+");
  for (auto _ : state) {
    const QByteArray pdf = StudentIdCardService::drawIdCard(school, student, {});
    if (pdf.isEmpty()) throw std::logic_error("no PDF");
    benchmark::DoNotOptimize(pdf.size());
  }
}
BENCHMARK(BM_OneIdCardPdf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

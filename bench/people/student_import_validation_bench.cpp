// The student import's local checks: 5,000 rows against a school of 5,000 students (every field check,
// the repeats in the file and the numbers of the school), beside a plain pass that only lower-cases the
// same numbers into hash tables and looks each row's up. Budget: the checks in under 100 ms.
#include "core/people/student_profile.h"
#include "features/student_management/data/student_import_validator.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <QSet>

#include <stdexcept>

namespace {

// The validator and a bare hash-table pass work on the same two lists, which are built once on
// first use and then shared. The data is made so that roll and admission numbers neither repeat
// nor match the school's, so both benchmarks measure the case where those numbers raise no
// complaint. Each loop checks its outcome and stops the run if it is not the expected one.
constexpr int kRows = 5000;

const QList<StudentImportRow>& importRows() {
  static const QList<StudentImportRow> rows = [] {
    QList<StudentImportRow> out;
    for (int i = 0; i < kRows; ++i) {
      StudentImportRow row;
      row.rowIndex = i + 2;
      row.name = QStringLiteral("Student %1").arg(i);
      row.fatherName = QStringLiteral("Father %1").arg(i);
      row.gender = QStringLiteral("Female");
      row.dateOfBirth = QStringLiteral("15/05/2012");
      // The two phone fields differ in form on purpose of coverage: for i = 7 this one is "+91
      // 98765 00007", with country code and spaces, while the parent's is the plain ten digits
      // 9000000007.
      row.mobile = QStringLiteral("+91 98765 %1").arg(i, 5, 10, QLatin1Char('0'));
      row.parentMobile = QStringLiteral("9%1").arg(i, 9, 10, QLatin1Char('0'));
      row.className = QStringLiteral("Class_%1").arg(i % 12 + 1);
      row.section = QStringLiteral("A");
      row.rollNumber = QStringLiteral("N%1").arg(i);  // none of the school's
      // The letter N keeps these apart from the school's ADM-0 to ADM-4999, and still does once
      // both sides are lower-cased.
      row.admissionNumber = QStringLiteral("ADM-N%1").arg(i);
      out << row;
    }
    return out;
  }();
  return rows;
}

const QList<StudentProfile>& school() {
  static const QList<StudentProfile> students = [] {
    QList<StudentProfile> out;
    for (int i = 0; i < kRows; ++i) {
      StudentProfile s;
      // Plain digits from 0 to 4999, which no row's "N" number can equal. Only the three fields
      // set here differ from a default profile.
      s.rollNumber = QString::number(i);
      s.admissionNumber = QStringLiteral("ADM-%1").arg(i);
      s.className = QStringLiteral("Class_%1").arg(i % 12 + 1);
      out << s;
    }
    return out;
  }();
  return students;
}

void BM_ApplyValidationOf5000RowsAgainst5000Students(benchmark::State& state) {
  const QList<StudentImportRow>& rows = importRows();
  const QList<StudentProfile>& students = school();
  for (auto _ : state) {
    // The input list is const and the checked rows come back as a new list, so every iteration
    // starts from rows without errors.
    const QList<StudentImportRow> checked = StudentImportValidator::applyValidation(rows, students);
    // Only the first row's errors are looked at, which keeps this check cheap, as it runs inside
    // the timed loop.
    if (checked.size() != kRows || !checked.first().errors.isEmpty()) throw std::logic_error("rows refused");
    benchmark::DoNotOptimize(checked);
  }
}
BENCHMARK(BM_ApplyValidationOf5000RowsAgainst5000Students)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

void BM_PlainNumberLookupsOfTheSameRows(benchmark::State& state) {
  const QList<StudentImportRow>& rows = importRows();
  const QList<StudentProfile>& students = school();
  for (auto _ : state) {
    // Both tables start empty in each iteration, so filling them is part of the measured time.
    QHash<QString, int> counts;
    QSet<QString> existing;
    // operator[] inserts a zero for a number not seen yet, so the first sighting leaves a count of
    // 1.
    for (const StudentImportRow& row : rows) ++counts[row.rollNumber.toLower()];
    for (const StudentProfile& s : students) existing.insert(s.rollNumber.toLower());
    int flagged = 0;
    for (const StudentImportRow& row : rows) {
      const QString roll = row.rollNumber.toLower();
      // A row counts itself, so only a count above 1 means a repeat. The conditional applies to
      // the whole "or": row 7 has "n7" once and the school has no "n7", so it adds 0.
      flagged += counts.value(roll) > 1 || existing.contains(roll) ? 1 : 0;
    }
    // A non-zero total would mean the two lists overlap and the pass no longer measures the same
    // case as the validator.
    if (flagged != 0) throw std::logic_error("rows flagged");
    benchmark::DoNotOptimize(flagged);
  }
}
BENCHMARK(BM_PlainNumberLookupsOfTheSameRows)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

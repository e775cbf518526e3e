// The student bulk import's creation step: 5,000 validated rows (ten classes of 500) written one after
// another into a school that already has 200 students, each row drawing its ID code in a transaction
// with its write, against the embedded cloud. Budget: the batch in under 3 s.
#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "core/people/student_firestore_service.h"

#include <QTemporaryDir>

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

using bench::application;
using bench::run;

namespace {

// Every iteration gets a School of its own, so no round meets students written by an earlier one.
// Building it, checking the result and tearing it down happen with the clock paused, which leaves
// bulkCreateStudents as the measured work. The import rows are made once and reused by all rounds.
constexpr int kRows = 5000;
constexpr int kExisting = 200;

QList<StudentImportRow> importRows() {
  QList<StudentImportRow> rows;
  for (int i = 0; i < kRows; ++i) {
    StudentImportRow row;
    row.rowIndex = i + 1;
    row.name = QStringLiteral("छात्र %1").arg(i);
    row.fatherName = QStringLiteral("पिता %1").arg(i);
    row.className = QStringLiteral("Class_%1").arg(i % 10 + 1);
    row.section = QStringLiteral("A");
    // Ten neighbouring rows share a roll number but sit in ten different classes, so a number is
    // unique within its class: rows 0 to 9 get roll 1, and row 4999 gets roll 500 in Class_10.
    row.rollNumber = QString::number(i / 10 + 1);
    row.admissionNumber = QStringLiteral("ADM-%1").arg(i);
    row.parentMobile = QStringLiteral("9%1").arg(i, 9, 10, QLatin1Char('0'));
    rows << row;
  }
  return rows;
}

// The folder is declared before the cloud so that it outlives it: the cloud is destroyed first,
// while its data folder still exists.
struct School {
  QTemporaryDir dir;
  std::unique_ptr<cloud::CloudApp> cloud;

  School() {
    application();
    cloud::CloudOptions options;
    options.backend = cloud::CloudOptions::Backend::Embedded;
    options.dataFolder = dir.filePath(QStringLiteral("cloud"));
    options.passwordHashIterations = 1000;
    options.printFirstAdminPassword = false;
    options.storagePort = 0;
    cloud = std::make_unique<cloud::CloudApp>(options);
    // The existing students are gathered in one batch and reach the store with the single commit,
    // not one write at a time. Their codes run from SCH2020-08-0001 to SCH2020-08-0200.
    cloud::WriteBatch batch = cloud->firestore().batch();
    for (int i = 0; i < kExisting; ++i) {
      const cloud::Map data{
          {"studentIdCode", QStringLiteral("SCH2020-08-%1").arg(i + 1, 4, 10, QLatin1Char('0'))},
          {"className", "Class_8"}};
      batch.set(cloud->firestore().doc(QStringLiteral("schools/s1/students/old%1").arg(i)), data);
    }
    run(batch.commit());
  }
};

void BM_BulkCreateOf5000Students(benchmark::State& state) {
  const QList<StudentImportRow> rows = importRows();
  int round = 0;
  for (auto _ : state) {
    // An iteration begins with the clock running, so it is stopped before the new school is built.
    state.PauseTiming();
    auto school = std::make_unique<School>();
    StudentFirestoreService students(school->cloud->firestore());
    state.ResumeTiming();
    const BulkCreateResult result = run(students.bulkCreateStudents(
        QStringLiteral("batch-%1").arg(++round), rows, QStringLiteral("SCH"), QStringLiteral("s1")));
    state.PauseTiming();
    // A single missing row ends the run. value(0) gives an empty string when no error was
    // recorded, so the message can be built either way.
    if (result.created != kRows)
      throw std::logic_error("rows failed: " + result.errors.value(0).toStdString());
    // Torn down while paused, to keep the clean-up out of the figure; the clock must be running
    // again when the loop takes its next step or ends.
    school.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BulkCreateOf5000Students)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

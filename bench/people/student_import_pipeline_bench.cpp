// The student import into the embedded backend, end to end, and the logins it asks for.
// - 5,000 rows of a CSV file read, checked against the school (locally and by the server's handler) and
//   written as students. Budget: the read and the checks under 2 s (counter read_and_check_median_ms)
//   beyond the record step, which the same run also times alone on the same rows (its own budget is 3 s).
// - 5,000 student logins made by the server's handler at the production password-hashing strength, the
//   hashes on workers across the cores, the progress shown on stderr and the event loop kept turning.
//   Budget: under 60 s on 8 cores. Beside it, in the same run, the plain tool doing the same job:
//   `openssl kdf` computing as many PBKDF2-SHA256 hashes of the same strength, as many at once as there
//   are cores. Run under `taskset -c 0-7` and `taskset -c 0-1` for the 8- and 2-core figures.
#include "cloud/cloud_app.h"
#include "cloud/cloud_options.h"
#include "cloud/embedded/embedded_identity.h"
#include "cloud/firestore.h"
#include "core/functions/cloud_functions_service.h"
#include "core/people/import_pipeline.h"
#include "core/people/server/embedded_import_callables.h"
#include "core/people/student_firestore_service.h"
#include "features/student_management/data/student_excel_import_service.h"
#include "features/student_management/data/student_import_template_service.h"
#include "features/student_management/data/student_import_validator.h"

#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

using bench::application;
using bench::millisecondsOf;
using bench::run;

namespace {

constexpr int kRows = 5000;
const QString kSchool = QStringLiteral("s1");

// An embedded backend with the import handlers and a signed-in principal of the school.
struct Backend {
  QTemporaryDir dir;
  std::unique_ptr<cloud::CloudApp> cloud;

  explicit Backend(int hashIterations) {
    application();
    cloud::CloudOptions options;
    options.backend = cloud::CloudOptions::Backend::Embedded;
    options.dataFolder = dir.filePath(QStringLiteral("cloud"));
    options.passwordHashIterations = hashIterations;
    options.printFirstAdminPassword = false;
    options.storagePort = 0;
    cloud = std::make_unique<cloud::CloudApp>(options);
    registerEmbeddedImportCallables(*cloud);
    cloud::EmbeddedIdentity& identity = *cloud->identityAdmin();
    const QString uid = identity.createAccountNow(QStringLiteral("office@school.in"), QStringLiteral("secret12"));
    const cloud::Map profile{{"name", "Office"},           {"email", "office@school.in"}, {"role", "principal"},
                             {"status", "approved"},       {"schoolId", kSchool}};
    run(cloud->serverFirestore().doc(QStringLiteral("users/") + uid).set(profile));
    identity.setCustomClaims(uid, cloud::Map{{"role", "principal"}, {"schoolId", kSchool}});
    run(cloud->auth().signInWithEmailAndPassword(QStringLiteral("office@school.in"), QStringLiteral("secret12")));
  }
};

// The template's columns, 5,000 students in ten classes; the sample row gives every other cell.
QByteArray studentCsv() {
  const QStringList& headers = StudentImportTemplateService::headers();
  QStringList sample = StudentImportTemplateService::sampleRow();
  const auto column = [&headers](const char* name) {
    const qsizetype c = headers.indexOf(QLatin1String(name));
    if (c < 0) throw std::logic_error(std::string("no column ") + name);
    return c;
  };
  const qsizetype roll = column("Roll Number"), admission = column("Admission Number"), klass = column("Class");
  QByteArray out = headers.join(QLatin1Char(',')).toUtf8() + "\r\n";
  for (int i = 0; i < kRows; ++i) {
    QStringList cells = sample;
    cells[0] = QStringLiteral("छात्र %1").arg(i);
    cells[roll] = QString::number(i + 1);  // roll numbers are unique in the whole file
    cells[admission] = QStringLiteral("ADM-%1").arg(i);
    cells[klass] = QStringLiteral("Class_%1").arg(i % 10 + 1);
    for (QString& cell : cells)
      if (cell.contains(QLatin1Char(','))) cell = QLatin1Char('"') + cell + QLatin1Char('"');
    out += cells.join(QLatin1Char(',')).toUtf8() + "\r\n";
  }
  return out;
}

// What the import page does before its records are written: the file read, the rows checked against a
// fresh read of the school's students and then by the server.
QCoro::Task<QList<StudentImportRow>> readAndCheck(QByteArray csv, StudentFirestoreService& students,
                                                  CloudFunctionsService& functions) {
  const StudentImportResult parsed = StudentExcelImportService::parseBytes(csv, QStringLiteral("students.csv"));
  const QList<StudentProfile> existing = co_await students.fetchStudents(kSchool);
  QList<StudentImportRow> validated = StudentImportValidator::applyValidation(parsed.rows, existing);
  auto check = [&functions](const QVariantList& maps) { return functions.validateBulkImport(kSchool, maps); };
  QList<StudentImportRow> checked = co_await ImportPipeline::withServerErrors(std::move(validated), check);
  co_return StudentImportResult{}.copyWith(std::move(checked)).validRows();
}

void BM_Import5000StudentsIntoTheEmbeddedBackend(benchmark::State& state) {
  const QByteArray csv = studentCsv();
  bench::SideBySide pairs;
  std::vector<double> checks;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The whole import on one backend, the record step alone on another: each school starts empty.
    auto whole = std::make_unique<Backend>(1000);
    auto alone = std::make_unique<Backend>(1000);
    StudentFirestoreService students(whole->cloud->firestore());
    CloudFunctionsService functions(*whole->cloud);
    StudentFirestoreService aloneStudents(alone->cloud->firestore());
    const QString batch = QStringLiteral("batch-%1").arg(++round);
    state.ResumeTiming();
    BulkCreateResult created;
    QList<StudentImportRow> valid;
    double checkMs = 0;
    const double wholeMs = millisecondsOf([&] {
      checkMs = millisecondsOf([&] { valid = run(readAndCheck(csv, students, functions)); });
      created = run(students.bulkCreateStudents(batch, valid, QStringLiteral("SCH"), kSchool));
    });
    checks.push_back(checkMs);
    state.PauseTiming();
    if (valid.size() != kRows || created.created != kRows)
      throw std::logic_error("rows lost: " + created.errors.value(0).toStdString());
    const double recordMs =
        millisecondsOf([&] { run(aloneStudents.bulkCreateStudents(batch, valid, QStringLiteral("SCH"), kSchool)); });
    pairs.add(wholeMs, recordMs);
    whole.reset();
    alone.reset();
    state.ResumeTiming();
  }
  pairs.report(state, "record_step");
  // The part beyond the record step: the file read and both checks, timed by themselves.
  std::sort(checks.begin(), checks.end());
  state.counters["read_and_check_median_ms"] = checks.empty() ? 0 : checks[checks.size() / 2];
}
BENCHMARK(BM_Import5000StudentsIntoTheEmbeddedBackend)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

QVariantList loginEntries() {
  QVariantList out;
  for (int i = 0; i < kRows; ++i) {
    out << QVariantMap{{"studentId", QStringLiteral("st%1").arg(i)},
                       {"studentIdCode", QStringLiteral("SCH2026%1%2")
                                             .arg(i % 10 + 1, 2, 10, QLatin1Char('0'))
                                             .arg(i, 4, 10, QLatin1Char('0'))},
                       {"name", QStringLiteral("छात्र %1").arg(i)},
                       {"className", QStringLiteral("Class_%1").arg(i % 10 + 1)}};
  }
  return out;
}

// The plain tool on the same job: `count` PBKDF2-SHA256 hashes of `iterations`, `cores` at a time.
void opensslHashes(int count, int iterations, int cores) {
  const QString script =
      QStringLiteral("seq 1 %1 | xargs -P %2 -I{} openssl kdf -keylen 32 -kdfopt digest:SHA256 "
                     "-kdfopt pass:pw{}-abcdefgh -kdfopt hexsalt:00112233445566778899aabbccddeeff "
                     "-kdfopt iter:%3 PBKDF2")
          .arg(count)
          .arg(cores)
          .arg(iterations);
  bench::runTool(QStringLiteral("sh"), {QStringLiteral("-c"), script});
}

void BM_Provision5000LoginsAtProductionStrength(benchmark::State& state) {
  const int iterations = cloud::CloudOptions{}.passwordHashIterations;  // what an installation uses
  const int cores = QThread::idealThreadCount();
  const QVariantList entries = loginEntries();
  bench::SideBySide pairs;
  double longestGapMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto backend = std::make_unique<Backend>(iterations);
    CloudFunctionsService functions(*backend->cloud);
    int lastTenth = -1;
    backend->cloud->identityAdmin()->setBulkProgressListener([&lastTenth](int hashed, int total) {
      const int tenth = hashed * 10 / std::max(1, total);
      if (tenth == lastTenth) return;
      lastTenth = tenth;
      std::fprintf(stderr, "\rlogins hashed: %d / %d", hashed, total);
      if (hashed == total) std::fprintf(stderr, "\n");
    });
    // The window's stand-in: a timer that should fire every 10 ms; its longest wait is how long the
    // event loop was held.
    QElapsedTimer sinceTick;
    double longest = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
      longest = std::max(longest, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
      sinceTick.restart();
    });
    state.ResumeTiming();
    QVariantMap answer;
    const double oursMs = millisecondsOf([&] {
      sinceTick.start();
      tick.start();
      answer = run(functions.provisionBulkImportLogins(kSchool, entries));
      tick.stop();
    });
    state.PauseTiming();
    if (answer.value("provisioned").toInt() != kRows)
      throw std::logic_error("logins missing: " + std::to_string(answer.value("provisioned").toInt()));
    longestGapMs = std::max(longestGapMs, longest);
    const double toolMs = millisecondsOf([&] { opensslHashes(kRows, iterations, cores); });
    pairs.add(oursMs, toolMs);
    backend.reset();
    state.ResumeTiming();
  }
  pairs.report(state, "openssl_kdf");
  state.counters["cores"] = cores;
  state.counters["hash_iterations"] = iterations;
  state.counters["longest_event_loop_wait_ms"] = longestGapMs;
}
BENCHMARK(BM_Provision5000LoginsAtProductionStrength)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

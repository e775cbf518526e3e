// The school backup's exports over one school of 250 students and 5,000 attendance rows: the ZIP archive
// (the whole local data as one JSON entry) and the PDF summary (the first 200 students, Hindi names).
// Budgets: the ZIP export under 1 s, the PDF under 1.5 s.
#include "cloud/cloud_app.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/database/sqlite/app_database.h"
#include "core/offline/backup/school_backup_service.h"
#include "core/offline/dao/student_local_dao.h"
#include "core/pdf/pdf_font_service.h"
#include "core/security/secure_store_provider.h"
#include "kit/box_store.h"
#include "kit/provider.h"
#include "kit/secure_store.h"
#include "kit/task_scope.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

using bench::application;
using bench::run;

namespace {

// Each benchmark builds a School in a temporary folder, filling a local database and signing a
// principal into a provider container, then makes one export call of the backup service per
// iteration. The set-up lies before the measured loop, so its cost stays out of the figures. The
// seeding code writes to the same AppDatabase object that the container is given as an override.
// On the way out, running tasks are waited for before the container is taken apart.
constexpr int kStudents = 250;
constexpr int kAttendanceRows = 5000;

// Members are destroyed in reverse order, so dir has to stay first: the temporary folder is then
// removed only after this struct has released the database and the cloud that keep files in it.
struct School {
  QTemporaryDir dir;
  std::shared_ptr<cloud::CloudApp> cloud;
  std::shared_ptr<AppDatabase> database;
  std::unique_ptr<kit::ProviderContainer> container;

  School() {
    application();
    // The documents folder, where the backups go, lies below this temporary home.
    qputenv("HOME", dir.filePath(QStringLiteral("home")).toUtf8());
    // The environment belongs to the whole process, so the second benchmark's School replaces
    // these paths with its own. They are set before the cloud, the database and the container are
    // made.
    qputenv("LUMORA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    kit::BoxStore::instance().init(dir.filePath(QStringLiteral("boxes")));
    for (const char* name : {"settings", "user", "ai_content", "offline_queue", "quiz_results"})
      kit::BoxStore::instance().openBox(QString::fromLatin1(name));
    cloud::CloudOptions options;
    options.backend = cloud::CloudOptions::Backend::Embedded;
    options.dataFolder = dir.filePath(QStringLiteral("cloud"));
    options.passwordHashIterations = 1000;
    options.printFirstAdminPassword = false;
    options.storagePort = 0;
    cloud = std::make_shared<cloud::CloudApp>(options);
    database = std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("tessaro.db")));
    // The container shares ownership of the cloud and the database with this struct, and the
    // overrides must be complete before it is built because the vector is moved into it.
    std::vector<kit::Override> overrides;
    overrides.push_back(cloudAppProvider.overrideWithValue(cloud));
    overrides.push_back(secureStoreProvider.overrideWithValue(std::make_shared<kit::MemorySecureStore>()));
    overrides.push_back(appDatabaseProvider.overrideWithValue(database));
    container = std::make_unique<kit::ProviderContainer>(std::move(overrides));

    // The school id "s1" has to match the one on the seeded students, on the attendance rows and
    // in the export calls.
    AppUser principal;
    principal.uid = QStringLiteral("p1");
    principal.role = UserRole::principal;
    principal.schoolId = QStringLiteral("s1");
    container->read(authSessionProvider)
        .setState(AuthSessionState{AuthPhase::authenticated, principal, false});

    StudentLocalDao dao(*database);
    // Counting from 1 gives the ids st-1 to st-250, the same range that i % kStudents + 1 yields
    // for the attendance rows below.
    for (int i = 1; i <= kStudents; ++i) {
      StudentProfile p;
      p.id = QStringLiteral("st-%1").arg(i);
      p.schoolId = QStringLiteral("s1");
      p.studentIdCode = QStringLiteral("SCH2026-08-%1").arg(i, 4, 10, QLatin1Char('0'));
      p.name = QStringLiteral("सुनीता शर्मा %1").arg(i);
      p.rollNumber = QString::number(i);
      p.className = QStringLiteral("Class_8");
      p.parentName = QStringLiteral("राजेश शर्मा");
      // Padding to five digits keeps the number at ten: i = 7 gives 9876500007.
      p.parentMobile = QStringLiteral("98765%1").arg(i, 5, 10, QLatin1Char('0'));
      p.aadhaar = QStringLiteral("1234 5678 9012");
      p.address = QStringLiteral("ग्राम रामपुर, जिला सीतापुर");
      run(dao.upsert(p));
    }
    kit::sql::Database* db = run(database->database());
    // One transaction holds all the inserts; SQLite would otherwise commit each of them by itself,
    // which makes the set-up far slower.
    db->transaction([&] {
      for (int i = 0; i < kAttendanceRows; ++i) {
        // Each block of 250 rows covers every student once and moves on a month, so a student gets
        // 20 rows. Row 250 is st-1 on 2026-02-27. Row 3000 is st-1 in January again, but on the
        // 5th where row 0 had the 1st, so no student has the same date twice. Days stop at 28,
        // which keeps them valid in February.
        db->exec(
            QStringLiteral("INSERT INTO attendance (id, school_id, student_id, class_id, date, time, status) "
                           "VALUES (?, 's1', ?, 'Class_8', ?, '09:00', 'present')"),
            {QStringLiteral("a%1").arg(i), QStringLiteral("st-%1").arg(i % kStudents + 1),
             QStringLiteral("2026-%1-%2")
                 .arg(i / 250 % 12 + 1, 2, 10, QLatin1Char('0'))
                 .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))});
      }
    });
    // Awaited during set-up so that loading the fonts is not charged to the first PDF.
    run(loadFonts());
  }
  static QCoro::Task<> loadFonts() { co_await PdfFontService::ensureLoaded(); }

  ~School() {
    // Tasks may need the event loop to finish, so it is turned in slices of at most 10 ms until
    // none is counted as running. There is no time limit on this wait.
    while (kit::TaskScope::runningInAnyScope() > 0)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The container goes before the boxes are closed, so whatever its providers do while being
    // disposed still finds the boxes open. The box store is a single shared instance, which the
    // next School initialises again.
    container.reset();
    kit::BoxStore::instance().closeAll();
  }

  SchoolBackupService& backups() { return container->read(schoolBackupServiceProvider); }
};

void BM_ZipExportOf250StudentsAnd5000AttendanceRows(benchmark::State& state) {
  School school;
  for (auto _ : state) {
    const QString path = run(school.backups().exportZip(QStringLiteral("s1")));
    // The size check is kept off the clock. It only catches an empty or stunted file; the contents
    // are not read.
    state.PauseTiming();
    if (QFileInfo(path).size() < 1000) throw std::logic_error("the archive is too small");
    state.ResumeTiming();
  }
}
// With a fixed iteration count the library does not call the function repeatedly to find one, so
// the costly School is not rebuilt for trial runs.
BENCHMARK(BM_ZipExportOf250StudentsAnd5000AttendanceRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PdfSummaryOf250Students(benchmark::State& state) {
  School school;
  for (auto _ : state) {
    const QString path = run(school.backups().exportPdfSummary(QStringLiteral("s1")));
    state.PauseTiming();
    if (QFileInfo(path).size() < 1000) throw std::logic_error("the PDF is too small");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PdfSummaryOf250Students)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

// The NGO's year summary over 10,000 donations, 2,000 utilization entries, 500 CSR records and 1,000
// scholarships on the embedded cloud, beside the plain read of the same four collections that the
// summary cannot avoid. Budget: buildAnnualData in under 300 ms.
#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "core/donations/donation_record.h"
#include "features/ngo_ecosystem/data/services/ngo_ecosystem_service.h"

#include <QTemporaryDir>

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <stdexcept>

using bench::application;
using bench::run;

namespace {

constexpr int kDonations = 10'000;
constexpr int kUtilization = 2'000;
constexpr int kCsr = 500;
constexpr int kScholarships = 1'000;

// Spreads the entries over the months. The day stays within 1 to 28 and so exists in every month:
// i = 30 gives 3 July. Noon keeps the same calendar day in UTC for zones less than 12 hours away.
cloud::Value annualBenchDay(int year, int i) {
  return cloud::Timestamp::fromMicros(kit::LocalDateTime(year, 1 + i % 12, 1 + i % 28, 12).toUtcMicros());
}

struct AnnualNgo {
  // Stands before the cloud, which keeps its data in this folder and so must be destroyed first.
  QTemporaryDir dir;
  std::unique_ptr<cloud::CloudApp> cloud;

  AnnualNgo() {
    application();
    cloud::CloudOptions options;
    options.backend = cloud::CloudOptions::Backend::Embedded;
    options.dataFolder = dir.filePath(QStringLiteral("cloud"));
    options.passwordHashIterations = 1000;
    options.printFirstAdminPassword = false;
    options.storagePort = 0;
    cloud = std::make_unique<cloud::CloudApp>(options);
    cloud::Firestore& db = cloud->firestore();
    const auto fill = [&db](const QString& collection, int count,
                            const std::function<cloud::Map(int)>& make) {
      // Commits 500 documents at a time and waits for each batch, so 10,000 donations take 20
      // commits. The minimum in the inner loop cuts the last batch short if a count is no multiple
      // of 500.
      for (int from = 0; from < count; from += 500) {
        cloud::WriteBatch batch = db.batch();
        for (int i = from; i < std::min(count, from + 500); ++i)
          batch.set(db.doc(QStringLiteral("ngos/ngo_001/%1/x%2").arg(collection).arg(i)), make(i));
        run(batch.commit());
      }
    };
    // One donation in ten is pending, one in four is dated 2025 and one in three names no school.
    // That leaves 7,000 both completed and dated 2026, among others that a year summary has to
    // tell apart.
    fill(QStringLiteral("donations"), kDonations, [](int i) {
      DonationRecord d;
      d.donorName = QStringLiteral("दाता %1").arg(i);
      d.amount = 100 + (i % 97) * 10.5;
      d.status = i % 10 ? DonationStatus::completed : DonationStatus::pending;
      if (i % 3) d.schoolId = QStringLiteral("school_%1").arg(i % 40);
      d.donatedAt = kit::LocalDateTime(i % 4 ? 2026 : 2025, 1 + i % 12, 1 + i % 28, 10);
      return d.toFirestore();
    });
    // Every seventh entry falls in 2024, but 7 and 25 share no factor, so each of the 25 project
    // names still has entries in 2026. The benchmark's check for 25 project expenses rests on
    // this.
    fill(QStringLiteral("utilization"), kUtilization, [](int i) {
      return cloud::Map{{"projectName", QStringLiteral("Project %1").arg(i % 25)},
                        {"schoolId", QStringLiteral("school_%1").arg(i % 40)},
                        {"amount", 250.25 + i},
                        {"expenseDate", annualBenchDay(i % 7 ? 2026 : 2024, i)}};
    });
    fill(QStringLiteral("csr_donations"), kCsr, [](int i) {
      return cloud::Map{
          {"companyName", "Company"}, {"amount", 25000.5}, {"donatedAt", annualBenchDay(2026, i)}};
    });
    fill(QStringLiteral("scholarships"), kScholarships, [](int i) {
      return cloud::Map{{"studentName", "Rani"}, {"amount", 5000}, {"sponsoredAt", annualBenchDay(2026, i)}};
    });
  }
};

// Built at the first call and shared by both benchmarks, so its 13,500 documents are written once,
// before either timed loop. It is never deleted, so the cloud is not torn down among the static
// objects at exit.
AnnualNgo& annualNgo() {
  static AnnualNgo* shared = new AnnualNgo();
  return *shared;
}

void BM_BuildAnnualDataOfTheYear(benchmark::State& state) {
  NgoEcosystemService service(annualNgo().cloud->firestore(), [] { return AppUser{}; }, {});
  for (auto _ : state) {
    const AnnualTransparencyData data = run(service.buildAnnualData(2026));
    // Checked in each iteration, so a fast but wrong summary ends the run. A change to
    // kScholarships carries over by itself, while the 25 must follow the project names made above.
    if (data.beneficiaries != kScholarships + 50 || data.projectExpenses.size() != 25)
      throw std::logic_error("wrong year summary");
    benchmark::DoNotOptimize(data.totalDonations);
  }
}
BENCHMARK(BM_BuildAnnualDataOfTheYear)->Unit(benchmark::kMillisecond)->Iterations(10);

// The plain tool of the job: the four reads alone, nothing built from them.
void BM_PlainReadOfTheFourCollections(benchmark::State& state) {
  // Reads the very store the summary used, so the difference between the two times is what the
  // summary costs beyond its reads.
  cloud::Firestore& db = annualNgo().cloud->firestore();
  for (auto _ : state) {
    int read = 0;
    // The collections are read whole and one after another, documents of other years included.
    for (const char* name : {"donations", "utilization", "csr_donations", "scholarships"})
      read += run(db.collection(QStringLiteral("ngos/ngo_001/") + QLatin1String(name)).get()).size();
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_PlainReadOfTheFourCollections)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();

// The NGO's totals over 10,000 donations (and 200 expenses, 20 campaigns) on the embedded cloud, beside
// the plain read of the same documents that the totals cannot avoid. Budget: getStats in under 200 ms.
#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "core/donations/donation_firestore_service.h"

#include <QTemporaryDir>

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

using bench::application;
using bench::run;

namespace {

// Keep this a multiple of 500, since the fill loop writes whole batches: 10,200 would store 10,500
// donations. The donor count checked in the benchmark also depends on it.
constexpr int kDonations = 10'000;
constexpr int kExpenses = 200;
constexpr int kCampaigns = 20;

struct Ngo {
  QTemporaryDir dir;
  std::unique_ptr<cloud::CloudApp> cloud;

  Ngo() {
    application();
    cloud::CloudOptions options;
    options.backend = cloud::CloudOptions::Backend::Embedded;
    options.dataFolder = dir.filePath(QStringLiteral("cloud"));
    options.passwordHashIterations = 1000;
    options.printFirstAdminPassword = false;
    options.storagePort = 0;
    cloud = std::make_unique<cloud::CloudApp>(options);
    cloud::Firestore& db = cloud->firestore();
    for (int from = 0; from < kDonations; from += 500) {
      cloud::WriteBatch batch = db.batch();
      for (int i = from; i < from + 500; ++i) {
        DonationRecord d;
        d.donorName = QStringLiteral("दाता %1").arg(i);
        // Numbers repeat every 3,000 donations while names do not, so one number stands for
        // several records: donations 1, 3001, 6001 and 9001 share 9000000001.
        d.donorMobile = QStringLiteral("9%1").arg(i % 3000, 9, 10, QLatin1Char('0'));
        // Amounts run from 100 to 1,108 in steps of 10.5; donation 100 gives 100 + 3 * 10.5 =
        // 131.5. They are multiples of one half, which a double holds exactly.
        d.amount = 100 + (i % 97) * 10.5;
        // Every tenth donation is pending, which leaves 9,000 completed.
        d.status = i % 10 ? DonationStatus::completed : DonationStatus::pending;
        d.receiptNumber = QStringLiteral("DON-2026-%1").arg(i, 6, 10, QLatin1Char('0'));
        batch.set(db.doc(QStringLiteral("ngos/ngo_001/donations/d%1").arg(i)), d.toFirestore());
      }
      run(batch.commit());
    }
    // Expenses and campaigns go in one commit of 220 documents, below the 500 used for donations.
    cloud::WriteBatch rest = db.batch();
    for (int i = 0; i < kExpenses; ++i) {
      const cloud::Map expense{{"ngoId", "ngo_001"}, {"projectName", "Books"}, {"amount", 250.25}};
      rest.set(db.doc(QStringLiteral("ngos/ngo_001/utilization/u%1").arg(i)), expense);
    }
    for (int i = 0; i < kCampaigns; ++i) {
      const cloud::Map campaign{{"title", "Campaign"}, {"isActive", i % 2 == 0}};
      rest.set(db.doc(QStringLiteral("ngos/ngo_001/campaigns/c%1").arg(i)), campaign);
    }
    run(rest.commit());
  }
};

// Created on the first call and shared by both benchmarks. It is never deleted, so no teardown of
// the app runs among the static destructors at exit.
Ngo& ngo() {
  static Ngo* shared = new Ngo();
  return *shared;
}

void BM_GetStatsOver10000Donations(benchmark::State& state) {
  DonationFirestoreService service(ngo().cloud->firestore());
  for (auto _ : state) {
    const DonationStats stats = run(service.getStats());
    // 3,000 is a multiple of 10, so a number's donations are either all pending or all completed.
    // The 300 numbers ending in 0 have only pending ones, which leaves 3,000 - 300 = 2,700 donors
    // with a completed donation.
    if (stats.donorTotal != 2700) throw std::logic_error("wrong donor count");
    benchmark::DoNotOptimize(stats.balance);
  }
}
BENCHMARK(BM_GetStatsOver10000Donations)->Unit(benchmark::kMillisecond)->Iterations(10);

// The plain tool of the job: the three reads alone, nothing built from them.
void BM_PlainReadOfTheSameDocuments(benchmark::State& state) {
  cloud::Firestore& db = ngo().cloud->firestore();
  for (auto _ : state) {
    int read = run(db.collection(QStringLiteral("ngos/ngo_001/donations")).get()).size();
    // Half of the campaigns are active, so the three reads return 10,000 + 10 + 200 = 10,210
    // documents.
    read += run(db.collection(QStringLiteral("ngos/ngo_001/campaigns")).whereEqualTo("isActive", true).get())
                .size();
    read += run(db.collection(QStringLiteral("ngos/ngo_001/utilization")).get()).size();
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_PlainReadOfTheSameDocuments)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();

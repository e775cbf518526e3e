// The donor badges and the leaderboard over the embedded cloud: thresholds in paise, one entry per donor
// key, the newest donation's name and anonymity, the month filter and the CSR companies.
#include "features/donation_management/data/services/ngo_badge_service.h"

#include "core/l10n/app_locale.h"
#include "kit/clock.h"
#include "kit/date_time.h"

#include "cloud/firestore.h"
#include "support/app_test_device.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

using lumora::test::await;
using B = DonorBadge;

TEST(NgoBadgeServiceBadgesTest, ThresholdsAreCountedInPaise) {
  const struct {
    int education;
    double total;
    QList<DonorBadge> badges;
  } cases[] = {
      {0, 499.99, {}},
      {0, 500, {B::bronze}},
      {0, 2499.99, {B::bronze}},
      {0, 2500, {B::bronze, B::silver}},
      {0, 10000, {B::bronze, B::silver, B::gold}},
      {0, 50000, {B::bronze, B::silver, B::gold, B::platinum}},
      {2, 400, {}},
      {3, 400, {B::educationHero}},
      {3, 60000, {B::bronze, B::silver, B::gold, B::platinum, B::educationHero}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NgoBadgeService::computeBadges(c.education, c.total), c.badges) << c.total << " " << c.education;
}

class NgoBadgeServiceTest : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    clock.clock.setNowMicros(kit::LocalDateTime(2026, 3, 15, 12).toUtcMicros());
    actAs("ngoAdmin", "");
  }
  void TearDown() override {
    AppLocale::setHindi(true);
    AppTestDevice::TearDown();
  }
  // A completed donation of the NGO; later `when`s are newer.
  void donation(const QString& id, cloud::Map doc, kit::LocalDateTime when = kit::LocalDateTime(2026, 3, 10)) {
    doc.insert("donatedAt", cloud::Timestamp::fromMicros(when.toUtcMicros()));
    doc.insert("status", "completed");
    await(cloudApp->serverFirestore().doc("ngos/ngo_001/donations/" + id).set(doc));
  }
  void csr(const QString& id, const QString& company, double amount,
           kit::LocalDateTime when = kit::LocalDateTime(2026, 3, 10)) {
    await(cloudApp->serverFirestore()
              .doc("ngos/ngo_001/csr_donations/" + id)
              .set({{"ngoId", "ngo_001"},
                    {"companyName", company},
                    {"amount", amount},
                    {"donatedAt", cloud::Timestamp::fromMicros(when.toUtcMicros())}}));
  }
  QList<LeaderboardEntry> board(bool monthlyOnly = false) {
    return await(read(ngoBadgeServiceProvider).buildLeaderboard(monthlyOnly));
  }
  kit::ScopedFakeClock clock;
};

TEST_F(NgoBadgeServiceTest, OneMobileIsOneEntryWhoseBadgesCountItsEducationDonations) {
  for (const bool allEducation : {true, false}) {
    SCOPED_TRACE(allEducation);
    for (int i = 0; i < 3; ++i)
      donation(QString("m%1").arg(i),
               {{"donorName", QString("Asha %1").arg(i)},
                {"donorMobile", "9800000001"},
                {"amount", 1000},
                {"category", allEducation || i < 2 ? "education" : "library"}},
               kit::LocalDateTime(2026, 3, 1 + i));
    const QList<LeaderboardEntry> entries = board();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, "Asha 2");  // the newest donation names the donor
    EXPECT_EQ(entries[0].total, 3000.0);
    QList<DonorBadge> expected{B::bronze, B::silver};
    if (allEducation) expected << B::educationHero;
    EXPECT_EQ(entries[0].earnedBadges, expected);
  }
}

TEST_F(NgoBadgeServiceTest, AmountsAddUpInPaiseWhateverTheOrder) {
  std::array<double, 3> amounts{400.03, 0.01, 99.96};
  std::sort(amounts.begin(), amounts.end());
  int round = 0;
  do {
    for (int i = 0; i < 3; ++i)
      donation(QString("p%1").arg(i), {{"donorName", "Ravi"}, {"donorEmail", "ravi@x.in"}, {"amount", amounts[i]}},
               kit::LocalDateTime(2026, 3, 1 + i));
    const QList<LeaderboardEntry> entries = board();
    ASSERT_EQ(entries.size(), 1) << round;
    EXPECT_EQ(entries[0].total, 500.0) << round;
    EXPECT_EQ(entries[0].earnedBadges, QList<DonorBadge>{B::bronze}) << round;
    ++round;
  } while (std::next_permutation(amounts.begin(), amounts.end()));
}

TEST_F(NgoBadgeServiceTest, DonorsAreKeyedByMobileThenEmailThenName) {
  donation("a", {{"donorName", "Meena"}, {"amount", 100}});
  donation("b", {{"donorName", "Meena"}, {"amount", 200}});
  donation("c", {{"donorName", "Kiran"}, {"donorMobile", "1"}, {"amount", 300}});
  donation("d", {{"donorName", "Kiran"}, {"donorMobile", "2"}, {"amount", 50}});
  donation("e", {{"donorName", "Lata"}, {"donorEmail", "l@x.in"}, {"amount", 10}});
  donation("f", {{"donorName", "Lata B"}, {"donorEmail", "l@x.in"}, {"amount", 10}});
  QList<std::pair<QString, double>> got;
  for (const LeaderboardEntry& e : board()) got.append({e.name, e.total});
  const QList<std::pair<QString, double>> want{{"Kiran", 300}, {"Meena", 300}, {"Kiran", 50}, {"Lata", 20}};
  // Meena and the first Kiran are equal: the order their keys were first met (newest first by time, then
  // the store's order) decides, so only the set of rows and the ranks of unequal totals are fixed.
  ASSERT_EQ(got.size(), want.size());
  EXPECT_EQ(got[2], want[2]);
  EXPECT_EQ(got[3].second, 20.0);
  EXPECT_TRUE(std::is_permutation(got.begin(), got.begin() + 2, want.begin()));
}

TEST_F(NgoBadgeServiceTest, TheNewestDonationDecidesAnonymityAndEveryDonationCounts) {
  donation("old", {{"donorName", "Asha"}, {"donorMobile", "9"}, {"amount", 300}, {"showPublicly", true}},
           kit::LocalDateTime(2026, 3, 1));
  donation("new", {{"donorName", "Asha"}, {"donorMobile", "9"}, {"amount", 300}, {"showPublicly", false}},
           kit::LocalDateTime(2026, 3, 2));
  for (const auto& [hindi, name] : {std::pair{false, "Anonymous Donor"}, std::pair{true, "गुमनाम दाता"}}) {
    AppLocale::setHindi(hindi);
    const QList<LeaderboardEntry> entries = board();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, QString::fromUtf8(name));
    EXPECT_EQ(entries[0].total, 600.0);
    EXPECT_EQ(entries[0].earnedBadges, QList<DonorBadge>{B::bronze});
  }
}

TEST_F(NgoBadgeServiceTest, ThisMonthLeavesOutTheSameDayOfAnotherMonthOrYear) {
  donation("now", {{"donorName", "A"}, {"donorMobile", "1"}, {"amount", 100}}, kit::LocalDateTime(2026, 3, 15));
  donation("lastMonth", {{"donorName", "B"}, {"donorMobile", "2"}, {"amount", 200}}, kit::LocalDateTime(2026, 2, 15));
  donation("lastYear", {{"donorName", "C"}, {"donorMobile", "3"}, {"amount", 300}}, kit::LocalDateTime(2025, 3, 15));
  csr("c1", "Tata", 5000, kit::LocalDateTime(2026, 3, 2));
  csr("c0", "Infy", 9000, kit::LocalDateTime(2025, 3, 2));
  QStringList monthly;
  for (const LeaderboardEntry& e : board(true)) monthly << e.name;
  EXPECT_EQ(monthly, QStringList({"Tata", "A"}));
  EXPECT_EQ(board(false).size(), 5);
}

TEST_F(NgoBadgeServiceTest, RecordsOfOneCompanyAreOneCsrEntryRankedWithTheDonors) {
  donation("d", {{"donorName", "Asha"}, {"donorMobile", "1"}, {"amount", 20000}, {"category", "education"}});
  csr("c1", "Tata", 15000, kit::LocalDateTime(2026, 3, 1));
  csr("c2", "Tata", 10000.5, kit::LocalDateTime(2026, 3, 5));
  const QList<LeaderboardEntry> entries = board();
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0], (LeaderboardEntry{"Tata", 25000.5, true, {B::bronze, B::silver, B::gold}}));
  EXPECT_EQ(entries[1].name, "Asha");
  EXPECT_FALSE(entries[1].isCsr);
}

TEST_F(NgoBadgeServiceTest, AnEmptyNgoHasNoEntries) {
  EXPECT_TRUE(board().isEmpty());
  EXPECT_TRUE(board(true).isEmpty());
}

TEST_F(NgoBadgeServiceTest, AFailedReadFailsTheBuild) {
  actAs("publicUser", "", "someone@public.in");
  EXPECT_ANY_THROW(board());
}

}  // namespace

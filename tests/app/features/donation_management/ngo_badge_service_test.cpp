// The donor badges and the leaderboard over the embedded cloud: thresholds in paise, one entry per donor
// key, the newest donation's name and anonymity, the month filter and the CSR companies. The donor cases
// run twice: over the donations with their contacts (an administrator's board) and over their public
// records, signed out (a visitor's).
#include "features/donation_management/data/services/ngo_badge_service.h"

#include "core/donations/donation_record.h"
#include "core/donations/public_donation.h"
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

// Each amount threshold counts from its exact value and keeps the lower badges: 499.99 earns
// nothing, 500 earns bronze, 50000 earns all four. The education badge depends on the count alone,
// so three donations earn it at a total of 400, where bronze is still out of reach, and two do
// not. The order is compared as well: amount badges from the lowest up, the education badge last.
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
    // The fixed noon of 15 March 2026 decides what "this month" means in board(true). The default
    // date of the helpers below, 10 March, lies within it.
    clock.clock.setNowMicros(kit::LocalDateTime(2026, 3, 15, 12).toUtcMicros());
    actAs("ngoAdmin", "");
  }
  // The language is set through a static call and outlives the fixture, so a case that switched to
  // English must not leave it to the next one.
  void TearDown() override {
    AppLocale::setHindi(true);
    AppTestDevice::TearDown();
  }
  // A completed donation of the NGO with its public record, as the store saves them; later `when`s are
  // newer.
  void donation(const QString& id, cloud::Map doc, kit::LocalDateTime when = kit::LocalDateTime(2026, 3, 10)) {
    // The map is a copy, so the two added fields never reach the caller. They go in before the
    // public record is derived, which gives both forms the same time and status.
    doc.insert("donatedAt", cloud::Timestamp::fromMicros(when.toUtcMicros()));
    doc.insert("status", "completed");
    // Both writes are awaited, so a board built right after sees them. Writing an id again
    // replaces its document, and the looping cases rely on that to change amounts without adding
    // donations.
    await(cloudApp->serverFirestore().doc("ngos/ngo_001/donations/" + id).set(doc));
    const PublicDonation shown = PublicDonation::of(DonationRecord::fromFirestore(id, doc));
    await(cloudApp->serverFirestore().doc("ngos/ngo_001/public_donations/" + id).set(shown.toFirestore()));
  }
  // Writes the company's record alone, with no public counterpart, which is why a visitor's board
  // has no row for it.
  void csr(const QString& id, const QString& company, double amount,
           kit::LocalDateTime when = kit::LocalDateTime(2026, 3, 10)) {
    await(cloudApp->serverFirestore()
              .doc("ngos/ngo_001/csr_donations/" + id)
              .set({{"ngoId", "ngo_001"},
                    {"companyName", company},
                    {"amount", amount},
                    {"donatedAt", cloud::Timestamp::fromMicros(when.toUtcMicros())}}));
  }
  // Every call builds the board anew from the store, so a case may change the data or the language
  // between two calls. A failed build comes out of await as an exception.
  QList<LeaderboardEntry> board(bool monthlyOnly = false) {
    NgoBadgeService& badges = read(ngoBadgeServiceProvider);
    return publicForm ? await(badges.buildPublicLeaderboard(monthlyOnly)) : await(badges.buildLeaderboard(monthlyOnly));
  }
  kit::ScopedFakeClock clock;
  // False unless NgoBadgeFormTest sets it, so the plain TEST_F cases run on the administrator's
  // board.
  bool publicForm = false;
};

// The donor cases for both forms: true is the visitor's board, signed out.
class NgoBadgeFormTest : public NgoBadgeServiceTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The sign-out has to follow the base SetUp, which signs the administrator in; the other way
  // round the visitor's cases would run with the administrator's rights.
  void SetUp() override {
    NgoBadgeServiceTest::SetUp();
    publicForm = GetParam();
    if (publicForm) cloudApp->auth().signOut();
  }
};

INSTANTIATE_TEST_SUITE_P(Forms, NgoBadgeFormTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Public" : "Administrator";
                         });

TEST_P(NgoBadgeFormTest, OneMobileIsOneEntryWhoseBadgesCountItsEducationDonations) {
  // The second round writes the same three ids, and only the category of m2 changes. The education
  // count falls from 3 to 2 and the hero badge goes, while the total stays at 3 x 1000 = 3000,
  // between silver at 2500 and gold at 10000.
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

// The three amounts make exactly 500.00, the bronze threshold. Adding them as binary doubles can
// end a hair off 500 depending on the order, which would cost the badge; adding 40003 + 1 + 9996
// paise gives 50000 in any order.
TEST_P(NgoBadgeFormTest, AmountsAddUpInPaiseWhateverTheOrder) {
  std::array<double, 3> amounts{400.03, 0.01, 99.96};
  // next_permutation stops after the highest order, so it must start from the sorted one to walk
  // through all six. Each round rewrites p0 to p2, so the total stays 500 and does not grow.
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

// The two Meenas have no contact and merge by name into 300. The two Kirans have different mobiles
// and stay apart in spite of their name. Lata and Lata B share an email and make one entry of 20.
TEST_P(NgoBadgeFormTest, DonorsAreKeyedByMobileThenEmailThenName) {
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
  // Only the total is checked here: both donations of this email have the same time, so either
  // name may stand on the row.
  EXPECT_EQ(got[3].second, 20.0);
  EXPECT_TRUE(std::is_permutation(got.begin(), got.begin() + 2, want.begin()));
}

TEST_P(NgoBadgeFormTest, TheNewestDonationDecidesAnonymityAndEveryDonationCounts) {
  donation("old", {{"donorName", "Asha"}, {"donorMobile", "9"}, {"amount", 300}, {"showPublicly", true}},
           kit::LocalDateTime(2026, 3, 1));
  donation("new", {{"donorName", "Asha"}, {"donorMobile", "9"}, {"amount", 300}, {"showPublicly", false}},
           kit::LocalDateTime(2026, 3, 2));
  // The stored donations do not change between the rounds, so the placeholder name must come from
  // the language in force when the board is built, not from the record.
  for (const auto& [hindi, name] : {std::pair{false, "Anonymous Donor"}, std::pair{true, "गुमनाम दाता"}}) {
    AppLocale::setHindi(hindi);
    const QList<LeaderboardEntry> entries = board();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, QString::fromUtf8(name));
    // The older, public donation still counts although the newer one hides the name: 300 + 300 =
    // 600, enough for bronze.
    EXPECT_EQ(entries[0].total, 600.0);
    EXPECT_EQ(entries[0].earnedBadges, QList<DonorBadge>{B::bronze});
  }
}

// The three donations share the day 15, and the one of 2025 shares the month too, so a filter that
// compares the day or the month without the year lets a wrong one through.
TEST_P(NgoBadgeFormTest, ThisMonthLeavesOutTheSameDayOfAnotherMonthOrYear) {
  donation("now", {{"donorName", "A"}, {"donorMobile", "1"}, {"amount", 100}}, kit::LocalDateTime(2026, 3, 15));
  donation("lastMonth", {{"donorName", "B"}, {"donorMobile", "2"}, {"amount", 200}}, kit::LocalDateTime(2026, 2, 15));
  donation("lastYear", {{"donorName", "C"}, {"donorMobile", "3"}, {"amount", 300}}, kit::LocalDateTime(2025, 3, 15));
  csr("c1", "Tata", 5000, kit::LocalDateTime(2026, 3, 2));
  csr("c0", "Infy", 9000, kit::LocalDateTime(2025, 3, 2));
  QStringList monthly;
  for (const LeaderboardEntry& e : board(true)) monthly << e.name;
  // The companies' records are the administrators' own: a visitor's board ranks the donors only.
  EXPECT_EQ(monthly, publicForm ? QStringList({"A"}) : QStringList({"Tata", "A"}));
  // Without the filter all three donors are listed, and the administrator also sees both
  // companies, which makes 5.
  EXPECT_EQ(board(false).size(), publicForm ? 3 : 5);
}

// The spaces inside a mobile and the outer blanks and capitals of an email do not split a donor:
// 300 + 200 = 500 for Asha, 40 + 60 = 100 for Ravi.
TEST_P(NgoBadgeFormTest, AMobileWrittenWithSpacesOrAnEmailInCapitalsIsTheSameDonor) {
  donation("a", {{"donorName", "Asha"}, {"donorMobile", "98000 00001"}, {"amount", 300}});
  donation("b", {{"donorName", "Asha"}, {"donorMobile", "9800000001"}, {"amount", 200}});
  donation("c", {{"donorName", "Ravi"}, {"donorEmail", " Ravi@X.in"}, {"amount", 40}});
  donation("d", {{"donorName", "Ravi"}, {"donorEmail", "ravi@x.in"}, {"amount", 60}});
  // A name that reads like someone's mobile is another donor.
  donation("e", {{"donorName", "9800000001"}, {"amount", 1}});
  QList<std::pair<QString, double>> got;
  for (const LeaderboardEntry& e : board()) got.append({e.name, e.total});
  EXPECT_EQ(got, (QList<std::pair<QString, double>>{{"Asha", 500}, {"Ravi", 100}, {"9800000001", 1}}));
}

// The two records add up to 25000.5, which puts the company above the donor's 20000 and earns it
// badges by the donors' amount thresholds: past gold at 10000, short of platinum at 50000.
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

// Having no records is a normal result: an empty list, with no exception from await.
TEST_P(NgoBadgeFormTest, AnEmptyNgoHasNoEntries) {
  EXPECT_TRUE(board().isEmpty());
  EXPECT_TRUE(board(true).isEmpty());
}

// publicForm is still false, so this user asks for the administrator's board, which reads records
// closed to that role. The refusal must reach the caller; an empty board would look like an NGO
// without donors.
TEST_F(NgoBadgeServiceTest, AFailedReadFailsTheBuild) {
  actAs("publicUser", "", "someone@public.in");
  EXPECT_ANY_THROW(board());
}

}  // namespace

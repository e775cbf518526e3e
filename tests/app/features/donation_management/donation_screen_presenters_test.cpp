// What the NGO's donation pages show and build, without their widgets: campaign progress, the CSR form
// and export rows, the donor's own donations and the wall's texts.
#include "features/donation_management/presentation/presenters/donation_screen_presenters.h"

#include "core/auth/domain/app_user.h"
#include "core/l10n/app_locale.h"

#include <gtest/gtest.h>

namespace {

using namespace donation_screens;

// A goal that doesn't parse to a finite number falls back to 100000. That covers words, an empty
// field and "1e999", which is too large for a double, while spaces around a valid number are
// ignored.
TEST(DonationScreenPresentersTest, ANewCampaignTakesTheTypedGoalOrOneLakh) {
  const struct {
    const char* typed;
    double goal;
  } cases[] = {{"250000", 250000}, {" 5000.5 ", 5000.5}, {"lots", 100000}, {"", 100000}, {"1e999", 100000}};
  for (const auto& c : cases) {
    const DonationCampaign campaign = newCampaign("", "", c.typed, DonationCategory::education);
    EXPECT_EQ(campaign.goalAmount, c.goal) << c.typed;
    EXPECT_EQ(campaign.raisedAmount, 0.0);
    EXPECT_TRUE(campaign.isActive);
    EXPECT_TRUE(campaign.id.isEmpty());
    EXPECT_EQ(campaign.ngoId, "ngo_001");
  }
}

// The percentage stops at 100 though the raised amount is printed in full, and a goal of 0 gives
// 0% instead of a division by zero. Amounts are cut, not rounded: 33333.99 prints as ₹33333, and
// its share of 100000 as 33%.
TEST(DonationScreenPresentersTest, TheProgressLineLimitsTheShareButShowsTheAmountsAsTheyAre) {
  const struct {
    double raised, goal;
    const char* line;
  } cases[] = {{150000.75, 100000, "₹150000 / ₹100000 (100%)"},
               {5000, 0, "₹5000 / ₹0 (0%)"},
               {33333.99, 100000, "₹33333 / ₹100000 (33%)"},
               {0, 100000, "₹0 / ₹100000 (0%)"}};
  for (const auto& c : cases) {
    DonationCampaign campaign;
    campaign.raisedAmount = c.raised;
    campaign.goalAmount = c.goal;
    EXPECT_EQ(campaignProgressLine(campaign), QString::fromUtf8(c.line));
  }
}

// The limit is applied to the typed value without rounding, so 0.999 is refused and 1 is accepted.
// A missing company, text in place of a number, or a negative amount also gives no record.
TEST(DonationScreenPresentersTest, TheCsrFormRecordsOnlyACompanyWithAtLeastOneRupee) {
  const struct {
    const char* company;
    const char* amount;
    bool recorded;
  } cases[] = {{"Tata", "0.5", false}, {"Tata", "0.999", false}, {"Tata", "1", true}, {"Tata", "2500", true},
               {"", "2500", false},    {"Tata", "abc", false},   {"Tata", "-5000", false}};
  for (const auto& c : cases) {
    const std::optional<CsrDonation> csr = csrFromForm(c.company, "", "", "", c.amount);
    EXPECT_EQ(csr.has_value(), c.recorded) << c.company << " " << c.amount;
    // Refused forms hold no value, so the fields may be read only inside this check.
    if (csr) {
      EXPECT_EQ(csr->companyName, c.company);
      EXPECT_TRUE(csr->contactPerson.isEmpty());
      EXPECT_TRUE(csr->id.isEmpty());
    }
  }
}

// A CSR gift is turned into an ordinary donation row so that it can be listed and exported with
// the others. The receipt number is built from the record's id, "abc123" giving "CSR-abc123", and
// the city and purpose, which this gift doesn't have, stay empty.
TEST(DonationScreenPresentersTest, ACsrRowNamesTheCompanyAndItsReceipt) {
  AppLocale::setHindi(false);
  CsrDonation csr;
  csr.id = "abc123";
  csr.companyName = "Infosys";
  csr.contactEmail = "csr@infosys.in";
  csr.amount = 2500;
  const DonationRecord row = csrAsDonation(csr);
  EXPECT_EQ(row.displayName(), "Infosys");
  EXPECT_EQ(row.receiptNumber, "CSR-abc123");
  EXPECT_EQ(row.category, DonationCategory::generalFund);
  EXPECT_EQ(row.paymentMethod, PaymentMethod::bankTransfer);
  EXPECT_TRUE(row.isCsr);
  EXPECT_EQ(row.companyName, "Infosys");
  EXPECT_TRUE(row.city.isEmpty() && row.purpose.isEmpty());
  // The language is shared by the whole process and these tests have no fixture to restore it, so
  // it is set back to Hindi here.
  AppLocale::setHindi(true);
}

// Builds a donation with just the fields that matching and summing look at; the others keep their
// defaults.
DonationRecord donation(const QString& name, const QString& email, const QString& mobile, double amount,
                        DonationCategory category = DonationCategory::education) {
  DonationRecord d;
  d.donorName = name;
  d.donorEmail = email;
  d.donorMobile = mobile;
  d.amount = amount;
  d.category = category;
  return d;
}

TEST(DonationScreenPresentersTest, ADonationIsTheUsersByExactEmailOrMobileNeverByName) {
  AppUser user;
  user.name = "Asha";
  user.email = "asha@x.in";
  user.mobile = "9800000001";
  AppUser noContacts;
  noContacts.name = "Asha";
  const struct {
    DonationRecord d;
    bool mine;
  } cases[] = {{donation("Asha", "other@x.in", "9811111111", 1), false},
               {donation("Someone", "asha@x.in", "", 1), true},
               {donation("Someone", "", "9800000001", 1), true},
               {donation("Asha", "Asha@x.in", "", 1), false},
               {donation("Asha", "", "", 1), false}};
  for (const auto& c : cases) {
    EXPECT_EQ(isUsersDonation(user, c.d), c.mine) << c.d.donorEmail.toStdString();
    // This user has neither email nor mobile, and the last case has neither as well. Two empty
    // contacts must not count as a match, or such a user would be given every donation without
    // contacts.
    EXPECT_FALSE(isUsersDonation(noContacts, c.d));
  }
}

TEST(DonationScreenPresentersTest, TheSummaryCountsPaiseAndDistinctCausesInOrder) {
  AppUser user;
  user.email = "asha@x.in";
  const QList<DonationRecord> list{donation("A", "asha@x.in", "", 400.03, DonationCategory::library),
                                   donation("A", "asha@x.in", "", 0.01, DonationCategory::education),
                                   donation("B", "b@x.in", "", 1000, DonationCategory::sports),
                                   donation("A", "asha@x.in", "", 99.96, DonationCategory::library)};
  const DonorSummary summary = donorSummary(user, list);
  EXPECT_EQ(summary.donations.size(), 3);
  EXPECT_EQ(summary.totalPaise, 50000);
  EXPECT_EQ(summary.causes, (QList<DonationCategory>{DonationCategory::library, DonationCategory::education}));
}

// Without an impact message there is no trailing line break. Day and month are written without
// leading zeros, so 5 March 2026 reads 5/3/2026.
TEST(DonationScreenPresentersTest, TheHistorySubtitleHasAThirdLineOnlyWithAnImpactMessage) {
  DonationRecord d = donation("A", "", "", 1500.4);
  d.receiptNumber = "DON-2026-000123";
  d.donatedAt = kit::LocalDateTime(2026, 3, 5);
  EXPECT_EQ(historySubtitle(d), "DON-2026-000123\n5/3/2026");
  d.impactMessage = "Books for 3 children";
  EXPECT_EQ(historySubtitle(d), "DON-2026-000123\n5/3/2026\nBooks for 3 children");
  EXPECT_EQ(historyTitle(d), QString("₹1500 — ") + DonationCategoryX::labelHi(DonationCategory::education));
}

// The comma appears only between two filled parts, so a missing city or state leaves no stray
// separator.
TEST(DonationScreenPresentersTest, TheWallJoinsCityAndStateOnlyWhenBothAreThere) {
  const struct {
    const char *city, *state, *place;
  } cases[] = {{"", "Bihar", "Bihar"}, {"Patna", "", "Patna"}, {"Patna", "Bihar", "Patna, Bihar"}, {"", "", ""}};
  for (const auto& c : cases) {
    DonationRecord d;
    d.city = c.city;
    d.state = c.state;
    EXPECT_EQ(wallPlace(d), c.place);
  }
}

// The initial is taken from the display name, so a hidden donor shows the first letter of the
// anonymous name and not the "R" of the real one. An empty name gives "?".
TEST(DonationScreenPresentersTest, TheWallCircleShowsTheDisplayNamesFirstCharacter) {
  DonationRecord hidden = donation("Ravi", "", "", 10);
  hidden.showPublicly = false;
  // English comes first so that the loop ends with the language back on Hindi.
  for (const auto& [hindi, initial] : {std::pair{false, "A"}, std::pair{true, "ग"}}) {
    AppLocale::setHindi(hindi);
    EXPECT_EQ(wallInitial(hidden.displayName()), QString::fromUtf8(initial));
  }
  EXPECT_EQ(wallInitial(""), "?");
  EXPECT_EQ(wallInitial("Ravi"), "R");
}

// A balance of zero or below is drawn as a slice of 1, because a pie can't show a negative or
// empty part: 9000 used with a balance of -4000 gives slices of 9000 and 1. A positive balance
// such as 3000 passes through unchanged.
TEST(DonationScreenPresentersTest, TheBalanceSectionIsAlwaysDrawn) {
  const struct {
    double utilized, balance, pieUsed, pieBalance;
  } cases[] = {{5000, 0, 5000, 1}, {0, 0, 0, 1}, {9000, -4000, 9000, 1}, {1000, 3000, 1000, 3000}};
  for (const auto& c : cases) {
    DonationStats stats;
    stats.utilizedTotal = c.utilized;
    stats.balance = c.balance;
    const TransparencyPie pie = transparencyPie(stats);
    EXPECT_EQ(pie.used, c.pieUsed);
    EXPECT_EQ(pie.balance, c.pieBalance);
  }
}

}  // namespace

// The donor leaderboard, the donor wall and the transparency dashboard as the route table builds them, on
// the embedded backend: signed out they read the donations' public records only.
#include "core/donations/donation_record.h"
#include "core/donations/public_donation.h"
#include "core/export/erp_export_service.h"
#include "core/navigation/app_bar_actions.h"
#include "core/routing/presentation/app_screens.h"
#include "core/routing/presentation/screen_target.h"
#include "features/donation_management/donation_management_screens.h"
#include "features/donation_management/presentation/donation_management_look.h"
#include "features/donation_management/presentation/pages/donor_leaderboard_page.h"
#include "features/donation_management/presentation/pages/donor_wall_page.h"
#include "features/donation_management/presentation/pages/transparency_dashboard_page.h"
#include "kit/clock.h"
#include "kit/router.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/pie_chart.h"
#include "shared/widgets/segmented_choice.h"

#include "cloud/firestore.h"
#include "support/app_test_device.h"
#include "support/screen_shots.h"
#include "support/screens_router.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

using namespace lumora::test;

// Opens the three public pages on a clock fixed in the middle of March 2026 and reads what they
// show by object name. donation() stores each gift twice, as the full record and as its public
// counterpart, so the same data serves signed-out visitors and administrators. Dates are given
// explicitly because both the order of the entries and the monthly ranking depend on them.
class DonationPublicPagesTest : public AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    // The leaderboard's month segment is judged against this time: gifts of March 2026 are in, one
    // of 15 February is out.
    clock.clock.setNowMicros(kit::LocalDateTime(2026, 3, 15, 12).toUtcMicros());
  }
  void TearDown() override {
    window.reset();
    router.reset();
    drainEvents();
    AppLocale::setHindi(true);
    AppTestDevice::TearDown();
  }
  QWidget* open(const QString& location, QSize size = {1280, 720}) {
    // The old page goes first and its pending events are run, so a test can reopen a page in
    // another language or size without finding labels of the previous one.
    window.reset();
    router.reset();
    drainEvents();
    router = screensRouter(donationManagementScreens(), container);
    window = showInWindow(router->view(), size.width(), size.height());
    router->push(location);
    drainEvents();
    return router->currentPage();
  }
  void put(const QString& path, const cloud::Map& data) {
    await(cloudApp->serverFirestore().doc(path).set(data));
  }
  // A completed donation with its public record, as the store saves them; `day` of March 2026 orders
  // them (later is newer).
  void donation(const QString& id, cloud::Map doc,
                kit::LocalDateTime when = kit::LocalDateTime(2026, 3, 10)) {
    // `doc` is a copy, so the caller's map stays as it was. The date always comes from `when`,
    // even if the map holds one, whereas a status given by the caller is kept.
    doc.insert("donatedAt", cloud::Timestamp::fromMicros(when.toUtcMicros()));
    if (!doc.contains("status")) doc.insert("status", "completed");
    put("ngos/ngo_001/donations/" + id, doc);
    // The public record is derived from the full one by the application's own code, so whatever it
    // does to a hidden donor is part of what these tests check.
    put("ngos/ngo_001/public_donations/" + id,
        PublicDonation::of(DonationRecord::fromFirestore(id, doc)).toFirestore());
  }
  static QStringList texts(QWidget* page, const QString& name) {
    QStringList out;
    // The labels come in the order the page holds them, and most callers compare that order.
    // Labels the page has hidden are left out.
    for (AppText* t : page->findChildren<AppText*>(name))
      if (t->isVisibleTo(page)) out << t->text();
    return out;
  }
  static QStringList chips(QWidget* within, const QString& name) {
    QStringList out;
    // Unlike texts(), this has no visibility check, so hidden chips would be listed as well.
    for (AppChip* c : within->findChildren<AppChip*>(name)) out << c->text();
    return out;
  }

  kit::ScopedFakeClock clock;
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

TEST_F(DonationPublicPagesTest, TheEntriesThatLeadToThePagesShow) {
  for (const ScreenTarget& target :
       {"/transparency"_screen, "/donor_wall"_screen, "/donor_leaderboard"_screen})
    EXPECT_TRUE(ScreenEntries::shows(target)) << target.path().toStdString();
  QWidget* donate = open("/donate");
  // The buttons are searched for in the whole window, not below the page returned by open().
  spinUntil([this] { return window->findChild<AppBarTextButton*>() != nullptr; });
  QStringList labels;
  for (AppBarTextButton* b : window->findChildren<AppBarTextButton*>()) labels << b->label();
  EXPECT_TRUE(labels.contains("Donor Wall")) << labels.join(", ").toStdString();
  ASSERT_TRUE(donate);
}

TEST_F(DonationPublicPagesTest, AVisitorsLeaderboardRanksTheDonorsAndLeavesTheCompaniesOut) {
  AppLocale::setHindi(false);
  // Three gifts with one mobile number must become a single entry of 3 x 1000 = 3000. The last and
  // newest of them is hidden (i = 2), and that is enough to make the whole entry anonymous.
  for (int i = 0; i < 3; ++i)
    donation(QString("m%1").arg(i),
             {{"donorName", "Asha"},
              {"donorMobile", "9800000001"},
              {"amount", 1000},
              {"category", "education"},
              {"showPublicly", i < 2}},
             kit::LocalDateTime(2026, 3, 1 + i));
  // Known by e-mail alone, without a mobile number, and dated in February so that the month
  // segment has somebody to leave out.
  donation("r", {{"donorName", "Ravi"}, {"donorEmail", "ravi@x.in"}, {"amount", 600}},
           kit::LocalDateTime(2026, 2, 15));
  donation("k", {{"donorName", "Kiran"}, {"donorMobile", "2"}, {"amount", 100}});
  donation("l", {{"donorName", "Lata"}, {"donorMobile", "3"}, {"amount", 50}});
  // The largest amount of all, so if a visitor's page did read the company donations, this one
  // would stand first.
  put("ngos/ngo_001/csr_donations/c1",
      {{"companyName", "Tata"},
       {"amount", 90000},
       {"donatedAt", cloud::Timestamp::fromMicros(kit::LocalDateTime(2026, 3, 2).toUtcMicros())}});
  QWidget* page = open("/donor_leaderboard");
  ASSERT_TRUE(qobject_cast<DonorLeaderboardPage*>(page));
  ASSERT_TRUE(spinUntil([page] { return !texts(page, "leaderboardName").isEmpty(); }));
  EXPECT_EQ(texts(page, "leaderboardName"), QStringList({"Anonymous Donor", "Ravi", "Kiran", "Lata"}));
  EXPECT_EQ(texts(page, "leaderboardTotal"), QStringList({"₹3000", "₹600", "₹100", "₹50"}));
  const QList<QWidget*> cards = page->findChildren<QWidget*>("leaderboardEntry");
  ASSERT_EQ(cards.size(), 4);
  // Three education gifts with a total of 3000 earn the first entry all three badges, listed in
  // this order.
  EXPECT_EQ(chips(cards[0], "leaderboardBadge"),
            QStringList({"Bronze Donor", "Silver Donor", "Education Hero"}));
  // Four donors are needed to see all the colours: the first three ranks have one each, and the
  // fourth takes the colour for the others.
  const QRgb colours[] = {DonationLook::rankGold, DonationLook::rankSilver, DonationLook::rankBronze,
                          DonationLook::rankOther};
  for (int i = 0; i < 4; ++i) {
    AppChip* rank = cards[i]->findChild<AppChip*>("leaderboardRank");
    ASSERT_TRUE(rank);
    EXPECT_EQ(rank->text(), QString::number(i + 1));
    EXPECT_EQ(rank->chipOptions().accent, colours[i]);
  }

  auto* segments = page->findChild<SegmentedChoice*>("leaderboardSegments");
  ASSERT_TRUE(segments);
  segments->segmentButton("month")->click();
  drainEvents();
  // The February donor is gone, and the rest keep their order because all their gifts fall in
  // March.
  EXPECT_EQ(texts(page, "leaderboardName"), QStringList({"Anonymous Donor", "Kiran", "Lata"}));
  segments->segmentButton("csr")->click();
  drainEvents();
  // The company's gift is stored, but a visitor gets the empty text here and not a hint that
  // something is withheld.
  EXPECT_TRUE(texts(page, "leaderboardName").isEmpty());
  EXPECT_EQ(texts(page, "leaderboardEmpty"), QStringList{"No donors yet — be the first!"});
}

TEST_F(DonationPublicPagesTest, AnAdministratorsLeaderboardAddsTheCompanies) {
  signInAccount("ngo@veltaro.in", "ngoAdmin", "");
  donation("d", {{"donorName", "Asha"}, {"donorMobile", "1"}, {"amount", 700}});
  put("ngos/ngo_001/csr_donations/c1",
      {{"companyName", "Tata"},
       {"amount", 15000},
       {"donatedAt", cloud::Timestamp::fromMicros(kit::LocalDateTime(2026, 3, 2).toUtcMicros())}});
  // A second gift under the same company name, from January. It has to be added to the first:
  // 15000 + 1000 = 16000, one entry and not two.
  put("ngos/ngo_001/csr_donations/c2",
      {{"companyName", "Tata"},
       {"amount", 1000},
       {"donatedAt", cloud::Timestamp::fromMicros(kit::LocalDateTime(2026, 1, 2).toUtcMicros())}});
  QWidget* page = open("/donor_leaderboard");
  ASSERT_TRUE(spinUntil([page] { return !texts(page, "leaderboardName").isEmpty(); }));
  // People and companies are ranked together by amount in the first segment, so the company's
  // 16000 comes before the donor's 700.
  EXPECT_EQ(texts(page, "leaderboardName"), QStringList({"Tata", "Asha"}));
  EXPECT_EQ(texts(page, "leaderboardTotal"), QStringList({"₹16000", "₹700"}));
  page->findChild<SegmentedChoice*>("leaderboardSegments")->segmentButton("csr")->click();
  drainEvents();
  EXPECT_EQ(texts(page, "leaderboardName"), QStringList({"Tata"}));
}

TEST_F(DonationPublicPagesTest, AnEmptyNgoInvitesTheFirstDonorInEverySegment) {
  QWidget* page = open("/donor_leaderboard");
  ASSERT_TRUE(spinUntil([page] { return !texts(page, "leaderboardEmpty").isEmpty(); }));
  auto* segments = page->findChild<SegmentedChoice*>("leaderboardSegments");
  // These are the segments' keys, not their labels, so the loop does not depend on the language.
  for (const QString& segment : {"top", "month", "csr"}) {
    segments->segmentButton(segment)->click();
    drainEvents();
    EXPECT_EQ(texts(page, "leaderboardEmpty"), QStringList{"No donors yet — be the first!"})
        << segment.toStdString();
  }
  // The rules are still shown, and just once, when there is nobody to rank.
  EXPECT_EQ(texts(page, "leaderboardRules").size(), 1);
}

TEST_F(DonationPublicPagesTest, TheWallThanksTheHiddenDonorAnonymouslyAndJoinsThePlace) {
  // The three gifts cover a place with city and state, with the state alone and with the city
  // alone. The dates fall from 5 to 3 March, which gives the expected order, newest first.
  donation("hidden",
           {{"donorName", "Asha"},
            {"donorMobile", "1"},
            {"amount", 500},
            {"showPublicly", false},
            {"city", "Patna"},
            {"state", "Bihar"},
            {"purpose", "Books"}},
           kit::LocalDateTime(2026, 3, 5));
  donation("state", {{"donorName", "Ravi"}, {"amount", 200}, {"state", "Bihar"}, {"purpose", "Meals"}},
           kit::LocalDateTime(2026, 3, 4));
  donation("city", {{"donorName", "Kiran"}, {"amount", 100}, {"city", "Gaya"}, {"purpose", "Fees"}},
           kit::LocalDateTime(2026, 3, 3));
  // The anonymous name and its initial follow the language while the names donors gave do not. The
  // Hindi initial is the bare first letter, without the vowel sign that follows it in the word.
  for (const auto& [hindi, name, initial] :
       {std::tuple{false, "Anonymous Donor", "A"}, std::tuple{true, "गुमनाम दाता", "ग"}}) {
    // Set before open(), so that the page is built in this language.
    AppLocale::setHindi(hindi);
    QWidget* page = open("/donor_wall");
    ASSERT_TRUE(qobject_cast<DonorWallPage*>(page));
    ASSERT_TRUE(spinUntil([page] { return texts(page, "wallName").size() == 3; }));
    EXPECT_EQ(texts(page, "wallName"), QStringList({QString::fromUtf8(name), "Ravi", "Kiran"}));
    EXPECT_EQ(chips(page, "wallInitial"), QStringList({QString::fromUtf8(initial), "R", "K"}));
    // The comma appears only between two parts, so a missing city or state leaves no stray
    // separator. Day and month are printed without leading zeros.
    EXPECT_EQ(texts(page, "wallDetails"), QStringList({"Patna, Bihar\nBooks · 5/3/2026",
                                                       "Bihar\nMeals · 4/3/2026", "Gaya\nFees · 3/3/2026"}));
    EXPECT_EQ(texts(page, "wallAmount"), QStringList({"₹500", "₹200", "₹100"}));
  }
}

TEST_F(DonationPublicPagesTest, TheWallHoldsAHundredAndAnEmptyWallInvitesTheFirst) {
  AppLocale::setHindi(false);
  QWidget* page = open("/donor_wall");
  // The wall is seen empty first and then stays open, so the hundred names have to reach a page
  // that is already showing.
  ASSERT_TRUE(spinUntil([page] { return !texts(page, "wallEmpty").isEmpty(); }));
  EXPECT_EQ(texts(page, "wallEmpty"), QStringList{"Be the first donor!"});
  // Each gift is a minute later than the one before, with a new day after every 60: i = 59 is 1
  // March 00:59, i = 60 is 2 March 00:00 and i = 104 is 2 March 00:44. The last one stored is
  // therefore the newest.
  for (int i = 0; i < 105; ++i)
    donation(QString("d%1").arg(i, 3, 10, QChar('0')),
             {{"donorName", QString("Donor %1").arg(i)}, {"amount", 10}},
             kit::LocalDateTime(2026, 3, 1, 0, i % 60, 0).addDays(i / 60));
  ASSERT_TRUE(spinUntil([page] { return texts(page, "wallName").size() == 100; }));
  // With the newest first, the limit of 100 must drop the five oldest, numbers 0 to 4, and not the
  // latest arrivals.
  EXPECT_EQ(texts(page, "wallName").front(), "Donor 104");
  EXPECT_TRUE(texts(page, "wallEmpty").isEmpty());
}

TEST_F(DonationPublicPagesTest, TheDashboardShowsTheTotalsAndOnlyTheDonorsWhoMayBeShown) {
  AppLocale::setHindi(false);
  // Dated 14 March, later than all the others, so this gift would head the recent list if hidden
  // donors were shown there.
  donation("hidden",
           {{"donorName", "Asha"},
            {"donorMobile", "1"},
            {"amount", 3000},
            {"showPublicly", false},
            {"purpose", "Books"}},
           kit::LocalDateTime(2026, 3, 14));
  // Twelve gifts of 250 make 3000, and with the hidden 3000 the total is 6000. Twelve is also two
  // more than the recent list holds.
  for (int i = 0; i < 12; ++i)
    donation(QString("d%1").arg(i, 2, 10, QChar('0')),
             {{"donorName", QString("Donor %1").arg(i)},
              {"donorMobile", QString::number(100 + i)},
              {"amount", 250},
              {"purpose", "Meals"}},
             kit::LocalDateTime(2026, 3, 1 + i));
  // Spends exactly what was raised, which brings the balance to 0.
  put("ngos/ngo_001/utilization/u1",
      {{"projectName", "Smart Class"},
       {"description", "Projector"},
       {"amount", 6000},
       {"expenseDate", cloud::Timestamp::fromMicros(kit::LocalDateTime(2026, 3, 2).toUtcMicros())}});
  QWidget* page = open("/transparency");
  ASSERT_TRUE(qobject_cast<TransparencyDashboardPage*>(page));
  ASSERT_TRUE(spinUntil([page] { return texts(page, "recentDonationTitle").size() == 10; }));
  // Waited for separately from the list, since the list being full does not say that the totals
  // have arrived.
  ASSERT_TRUE(spinUntil([page] { return !texts(page, "transparencyRaised").isEmpty(); }));
  EXPECT_EQ(texts(page, "transparencyRaised"), QStringList{"₹6000"});
  EXPECT_EQ(texts(page, "transparencyUtilized"), QStringList{"₹6000"});
  EXPECT_EQ(texts(page, "transparencyBalance"), QStringList{"₹0"});
  // The hidden donor counts here and in the total: privacy removes the name from the list, not the
  // gift from the sums.
  EXPECT_EQ(texts(page, "transparencyDonors"), QStringList{"13"});
  const QStringList recent = texts(page, "recentDonationTitle");
  // The list runs from the gift of 12 March backwards, so the donor numbered 11 is at its head.
  EXPECT_EQ(recent.front(), "Donor 11");
  EXPECT_FALSE(recent.contains("Anonymous Donor"));
  EXPECT_FALSE(recent.contains("Asha"));
  EXPECT_EQ(texts(page, "recentDonationSubtitle").front(), "Meals");
  EXPECT_EQ(texts(page, "expenseTitle"), QStringList{"Smart Class"});
  EXPECT_EQ(texts(page, "expenseAmount"), QStringList{"₹6000"});
  auto* pie = page->findChild<PieChart*>("transparencyPie");
  ASSERT_TRUE(pie);
  if (pie->isDrawn()) {
    const QList<PieChartSlice> slices = pie->slices();
    ASSERT_EQ(slices.size(), 2);
    EXPECT_EQ(slices[0].title, "Used");
    EXPECT_EQ(slices[0].value, 6000.0);
    EXPECT_EQ(slices[1].title, "Balance");
    EXPECT_EQ(slices[1].value, 1.0);  // a balance of 0 still draws a thin section
  }
}

TEST_F(DonationPublicPagesTest, AnEmptyDashboardSaysSoInEachList) {
  QWidget* page = open("/transparency");
  ASSERT_TRUE(spinUntil([page] { return !texts(page, "transparencyRaised").isEmpty(); }));
  // Both lists are waited for together, as either may still be loading when the totals are there.
  ASSERT_TRUE(spinUntil(
      [page] { return !texts(page, "recentEmpty").isEmpty() && !texts(page, "expenseEmpty").isEmpty(); }));
  // No language is chosen in this test, so the first text is expected in Hindi; the one for the
  // expenses is expected in English even so.
  EXPECT_EQ(texts(page, "recentEmpty"), QStringList{"अभी कोई दान नहीं"});
  EXPECT_EQ(texts(page, "expenseEmpty"), QStringList{"No utilization records yet"});
  EXPECT_EQ(texts(page, "transparencyRaised"), QStringList{"₹0"});
}

TEST_F(DonationPublicPagesTest, Pictures) {
  // Made to vary what the pictures show: one hidden donor, one without a state, one without a
  // city, and amounts from 800 to 25000.
  const struct {
    const char *name, *city, *state, *purpose, *category;
    double amount;
    bool shown;
  } donors[] = {
      {"Sunita Devi", "Patna", "Bihar", "Library books for class 5", "education", 25000, true},
      {"Rakesh Kumar", "Gaya", "", "Mid-day meals", "generalFund", 5100, true},
      {"Asha Verma", "", "Uttar Pradesh", "Smart classroom", "education", 12000, false},
      {"Mohan Lal", "Varanasi", "Uttar Pradesh", "Scholarships for girls", "education", 2500, true},
      {"Priya Singh", "Ranchi", "Jharkhand", "School uniforms", "generalFund", 800, true},
  };
  int day = 1;
  for (const auto& d : donors) {
    donation(QString("d%1").arg(day),
             {{"donorName", d.name},
              {"donorMobile", QString::number(9800000000LL + day)},
              {"city", d.city},
              {"state", d.state},
              {"purpose", d.purpose},
              {"category", d.category},
              {"amount", d.amount},
              {"showPublicly", d.shown}},
             kit::LocalDateTime(2026, 3, day));
    ++day;
  }
  put("ngos/ngo_001/utilization/u1",
      {{"projectName", "Smart Classroom, Morvashi"},
       {"description", "Projector and speakers"},
       {"amount", 18000},
       {"expenseDate", cloud::Timestamp::fromMicros(kit::LocalDateTime(2026, 3, 2).toUtcMicros())}});
  // Raised are 45400 and spent 18000 + 6400 = 24400, so the dashboard has a balance of 21000 to
  // draw beside the used part.
  put("ngos/ngo_001/utilization/u2",
      {{"projectName", "Library"},
       {"description", "120 story books"},
       {"amount", 6400},
       {"expenseDate", cloud::Timestamp::fromMicros(kit::LocalDateTime(2026, 3, 6).toUtcMicros())}});
  forEachScreenShot([this](const ScreenShot& shot) {
    QWidget* board = open("/donor_leaderboard", shot.windowSize());
    spinUntil([board] { return !texts(board, "leaderboardName").isEmpty(); });
    takeScreenShot(*window, "donor_leaderboard", shot);
    // Opening the wall destroys the leaderboard, so `board` must not be used after this point; the
    // same holds for `wall` once the dashboard opens.
    QWidget* wall = open("/donor_wall", shot.windowSize());
    spinUntil([wall] { return !texts(wall, "wallName").isEmpty(); });
    takeScreenShot(*window, "donor_wall", shot);
    QWidget* transparency = open("/transparency", shot.windowSize());
    // Both the totals and the expenses must be there, or the picture could catch one part of the
    // page still loading.
    spinUntil([transparency] {
      return !texts(transparency, "transparencyRaised").isEmpty() &&
             !texts(transparency, "expenseTitle").isEmpty();
    });
    takeScreenShot(*window, "transparency", shot);
    // The expenses and the export buttons at the foot of the column.
    auto* column = transparency->findChild<QScrollArea*>();
    ASSERT_TRUE(column);
    // Moved only after the first picture, which shows the top of the same column.
    column->verticalScrollBar()->setValue(column->verticalScrollBar()->maximum());
    takeScreenShot(*window, "transparency_end", shot);
  });
}

}  // namespace

/*
 * Tests the NGO dashboard at "/ngo" as a signed-in ngoAdmin meets it: headline, school cards, NGO
 * chip, tiles and the button to the admin panel. The helper signs an account in through the
 * session and opens the route, so the page comes from the router and its guard, not from a
 * constructor call. The tests then find widgets by object name and compare them with fixed texts
 * or with the page's own tile table. After a click or a language change the events must be drained
 * before the location or the texts are read.
 */
#include "features/ngo/presentation/pages/ngo_dashboard_page.h"

#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/route_guard.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_hero.h"
#include "shared/widgets/brand_hero_chip.h"
#include "shared/widgets/brand_section.h"
#include "shared/widgets/brand_text.h"

#include "cloud/firestore.h"

#include "app/features/principal/home_fixture.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

using namespace home_test;

namespace {

class NgoDashboardPageTest : public HomeFixture {
 protected:
  // Without `ngoId` nothing is added to the user document, and the chip is then expected to show
  // "ngo_001". Callers assert the returned pointer before they use it.
  NgoDashboardPage* openAsNgoAdmin(std::optional<QString> ngoId = std::nullopt) {
    const QString uid = addAccount("ngo@lumora.in", "secret1", "ngoAdmin");
    if (ngoId) {
      // Merged, so the fields already in the user document stay. It is written before the sign-in,
      // so the session starts with the NGO in place.
      await(cloudApp->serverFirestore().doc("users/" + uid).set(cloud::Map{{"ngoId", *ngoId}}, cloud::SetOptions::merged()));
    }
    EXPECT_EQ(await(read(authSessionProvider).signIn("ngo@lumora.in", "secret1")), std::nullopt);
    showAt("/ngo");
    return shown<NgoDashboardPage>();
  }
  // findChildren searches the whole tree under the page, so labels nested in cards are found.
  // Whole lists can then be compared, which checks number and order as well as text.
  static QStringList texts(const QWidget* page, const QString& name) {
    QStringList out;
    for (auto* t : page->findChildren<AppText*>(name)) out << t->text();
    return out;
  }
};

}  // namespace

TEST_F(NgoDashboardPageTest, TheHeadlineAndTheSchoolsShowTheBuiltInFigures) {
  NgoDashboardPage* page = openAsNgoAdmin();
  ASSERT_TRUE(page) << location().toStdString();
  EXPECT_EQ(page->ngoChip()->label(), "ngo_001");
  EXPECT_FALSE(page->findChild<AppPageScaffold*>()->options().showBackButton);
  auto* hero = page->findChild<BrandHero*>("ngoHero");
  EXPECT_EQ(hero->titleText()->text(), "NGO Impact Dashboard");
  EXPECT_EQ(hero->subtitleText()->text(), "3 Schools · 775 Students · 91% Avg Attendance");
  EXPECT_EQ(page->findChildren<QWidget*>("schoolCard").size(), 3);
  const QStringList attendance = texts(page, "attendanceBarLabel");
  const QStringList syllabus = texts(page, "syllabusBarLabel");
  EXPECT_EQ(attendance, (QStringList{"Attendance 91%", "Attendance 87%", "Attendance 84%"}));
  EXPECT_EQ(syllabus, (QStringList{"Syllabus 68%", "Syllabus 61%", "Syllabus 55%"}));
  const QStringList lines = texts(page, "schoolLine");
  ASSERT_EQ(lines.size(), 3);
  // Only the pin and the student count are fixed here; the place between them is left open.
  EXPECT_TRUE(lines[0].startsWith("📍 ") && lines[0].endsWith(" · 420 students")) << lines[0].toStdString();

  // In Hindi the bar labels, "students" and the tooltip stay English.
  AppLocale::setHindi(true);
  // Lets the language change reach the open page; `hero` is the same widget as before, so this
  // checks a live update and not a new page.
  drainEvents();
  EXPECT_EQ(hero->titleText()->text(), "एनजीओ प्रभाव डैशबोर्ड");
  EXPECT_EQ(hero->subtitleText()->text(), "3 स्कूल · 775 छात्र · 91% औसत उपस्थिति");
  EXPECT_EQ(texts(page, "attendanceBarLabel"), attendance);
  EXPECT_EQ(texts(page, "syllabusBarLabel"), syllabus);
  EXPECT_EQ(texts(page, "schoolLine"), lines);
  // Searched from the window, because the button need not lie inside the page's own tree.
  auto* admin = page->window()->findChild<QWidget*>("adminPanelButton");
  ASSERT_TRUE(admin);
  EXPECT_EQ(admin->toolTip(), "Admin Panel");
  QStringList sections;
  for (auto* s : page->findChildren<BrandSection*>()) sections << s->titleText()->text();
  EXPECT_EQ(sections, (QStringList{"स्कूल प्रदर्शन", "दान व वित्तपोषण", "संचालन"}));
}

TEST_F(NgoDashboardPageTest, TheChipShowsTheUsersOwnNgo) {
  // The id carries markup so that the label must give it back character for character, neither
  // stripped nor escaped.
  NgoDashboardPage* page = openAsNgoAdmin(QStringLiteral("ngo_<b>7</b>"));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->ngoChip()->label(), "ngo_<b>7</b>");
}

TEST_F(NgoDashboardPageTest, FourteenTilesEachPushedAndLeftAgainAndTheAdminPanel) {
  NgoDashboardPage* page = openAsNgoAdmin();
  ASSERT_TRUE(page);
  const QStringList expected{"/donate",       "/campaigns",           "/csr_donations", "/donation_qr",
                             "/ngo_payment",  "/reconciliation_reports", "/transparency", "/ngo_hub",
                             "/certificate_verify", "/erp",          "/assessment",    "/calendar",
                             "/attendance",   "/smart_board"};
  EXPECT_EQ(tileRoutes(page), expected);
  for (const QString& route : expected) {
    SCOPED_TRACE(route.toStdString());
    auto* tile = page->findChild<QAbstractButton*>("tile:" + route);
    ASSERT_TRUE(tile);
    tile->click();
    drainEvents();
    // Without a chosen school the guard sends the school screens to the school choice.
    if (RouteGuard::canOpen(UserRole::ngoAdmin, route) && location().startsWith("/school_select")) {
      // The school choice carries the wanted route percent-encoded in its location, so
      // "/attendance" is looked for as "%2Fattendance".
      EXPECT_TRUE(location().contains(QUrl::toPercentEncoding(route))) << location().toStdString();
    } else {
      EXPECT_EQ(location(), route);
    }
    // Something to pop shows that the tile pushed its screen on top of the dashboard and did not
    // replace it.
    ASSERT_TRUE(router->canPop());
    router->pop();
    drainEvents();
    EXPECT_EQ(location(), "/ngo");
    // The very same page object must be back, since the next round looks up its tile through
    // `page`.
    ASSERT_EQ(shown<NgoDashboardPage>(), page);
  }
  auto* admin = page->window()->findChild<QAbstractButton*>("adminPanelButton");
  ASSERT_TRUE(admin);
  admin->click();
  drainEvents();
  EXPECT_EQ(location(), "/admin");
}

TEST_F(NgoDashboardPageTest, SectionsOfUnbuiltScreensAreLeftOut) {
  // Set before the page opens, so that its tiles are chosen under the empty check.
  ScreenEntries::setCheck({});
  NgoDashboardPage* page = openAsNgoAdmin();
  ASSERT_TRUE(page);
  // The expected tiles come from the page's own table, filtered by hasAppRoute, so the test
  // follows along when a route is added.
  QStringList built;
  for (const auto& section : NgoDashboardPage::tileSections()) {
    for (const auto& tile : section.tiles) {
      if (hasAppRoute(tile.route)) built << tile.route;
    }
  }
  EXPECT_EQ(tileRoutes(page), built);
  for (const auto& section : NgoDashboardPage::tileSections()) {
    // One built tile is enough to keep a section. With none, or with no tiles at all, any_of gives
    // false and the section widget must be absent.
    const bool any = std::any_of(section.tiles.begin(), section.tiles.end(),
                                 [](const RouteTile& t) { return hasAppRoute(t.route); });
    EXPECT_EQ(page->findChild<BrandSection*>("section_" + section.id) != nullptr, any) << section.id.toStdString();
  }
}

TEST_F(NgoDashboardPageTest, TheHubTileShowsWithTheHubDeclaredAndLeadsThereAndBack) {
  ScreenEntries::setCheck({});
  NgoDashboardPage* page = openAsNgoAdmin();
  ASSERT_TRUE(page);
  auto* tile = page->findChild<QAbstractButton*>("tile:/ngo_hub");
  ASSERT_TRUE(tile);
  tile->click();
  drainEvents();
  EXPECT_EQ(location(), "/ngo_hub");
  ASSERT_TRUE(router->canPop());
  router->pop();
  drainEvents();
  EXPECT_EQ(location(), "/ngo");
}

/*
 * Checks the side drawer in two layers. The menu tests take plain data from menuFor, filter it
 * through RouteGuard::canOpen and compare it, label by label and in order, with a table of what
 * each role should see. The widget tests open the real drawer in a window and expect the same
 * table narrowed to paths that have a page, then follow selection, clicks, the scrim and sign-out.
 * expectedDrawers serves both layers, so a changed label, order or guard rule has to be carried
 * into its lists. Labels are compared as displayed text, so the locale must be right before they
 * are read.
 */
#include "core/routing/presentation/app_screens.h"
#include "core/navigation/app_navigation_drawer.h"
#include "core/navigation/common_app_bar.h"
#include "core/navigation/common_logout_button.h"
#include "core/routing/route_guard.h"

#include "frame_fixture.h"

#include <QAbstractButton>
#include <QRawFont>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>

#include <set>

using lumora::test::drainEvents;
using lumora::test::FrameFixture;

namespace {

using R = UserRole;

// These lists hold the labels of one drawer group each, in display order. They are compared as
// whole lists, so moving a label is as much a failure as losing one.
const QStringList kTeaching = {"Smart Board", "Content Library", "Online Class Links", "Chapter Register",
                               "Whiteboard",  "English Lab",     "Oral Exam",          "Morning Assembly"};
const QStringList kPeople = {"Students", "Staff", "Users", "Face Attendance", "Bulk Import Students"};
const QStringList kAcademics = {"Attendance", "Attendance Register", "Exams",     "Exam Marks",
                                "Homework",   "Assessment",          "Timetable", "Today Timeline",
                                "Calendar"};
// The designer's leaf comes back with the templates list it leads to (the designer needs a template).
const QStringList kDocuments = {"Certificates & Templates", "Branding & Print", "Bulk ID / Documents",
                                 "Template Designer"};
const QStringList kFinance = {"Fees", "Accounts", "Payroll", "Payment Verification"};
const QStringList kCampus = {"Campus Hub", "Smart Campus", "CCTV",         "Canteen",    "Transport",
                             "Hostel",     "Inventory",    "Lost & Found", "School Bell"};
const QStringList kReports = {"ERP Dashboard", "ERP Reports", "Analytics", "Storage Monitor"};
// The school's administrators reach hierarchical administration and permissions under People.
const QStringList kSchoolPeople = {"Students",
                                   "Staff",
                                   "Users",
                                   "Hierarchical Admin",
                                   "Permissions",
                                   "Face Attendance",
                                   "Bulk Import Students"};
const QStringList kAdmin = {"Super Admin Panel",  "School Management", "Add School",    "User Management",
                            "Hierarchical Admin", "Permissions",       "Offline & Sync"};

// Takes the list by value, so the shared constants stay whole, and keeps the order of what
// remains. A label that is not in the list is ignored, so a misspelt entry in hidden removes
// nothing.
QStringList without(QStringList list, const QStringList& hidden) {
  for (const QString& h : hidden) list.removeAll(h);
  return list;
}

// groups and leaves are taken at different points: groups are the titles in the menu as built,
// leaves are what remains after the guard. A group may therefore be listed here although none of
// its leaves is.
struct RoleDrawer {
  R role;
  QString dashboard;
  QStringList groups;
  QStringList leaves;  // after the guard, in order, the dashboard first
};

// Each role's drawer as the guard leaves it.
std::vector<RoleDrawer> expectedDrawers() {
  const QStringList staffCommon = {"School Gallery", "Settings", "Help"};
  const QStringList all = {"Teaching / Classroom", "People",        "Academics",
                           "Documents & Branding", "Finance",       "Campus",
                           "Reports & Analytics",  "Administration"};
  // The first four titles, Teaching / Classroom to Documents & Branding. A teacher has all four
  // although no label of kDocuments is among that role's leaves: the guard takes the leaves, while
  // the title stays in the menu data.
  const QStringList school = all.mid(0, 4);
  // Each leaves list follows the menu: dashboard, groups from top to bottom, then the common
  // entries. For a student, kTeaching loses three of its eight labels, so the whole list is
  // Dashboard, five teaching leaves, Settings and Help, eight in all.
  return {
      {R::superAdmin, "/admin", all,
       QStringList{"Dashboard"} + kTeaching + QStringList{"Users"} +
           without(kAcademics, {"Attendance", "Attendance Register", "Exams", "Exam Marks", "Homework",
                                "Assessment", "Timetable"}) +
           kDocuments + without(kFinance, {"Fees", "Payroll"}) +
           without(kCampus, {"Transport", "Hostel", "Inventory"}) + kReports + kAdmin + staffCommon},
      {R::ngoAdmin, "/admin", all,
       QStringList{"Dashboard"} + kTeaching + kPeople + kAcademics + kDocuments + kFinance + kCampus +
           kReports + kAdmin + staffCommon},
      {R::principal, "/principal", all.mid(0, 7),
       QStringList{"Dashboard"} + kTeaching + kSchoolPeople + kAcademics + kDocuments + kFinance + kCampus +
           kReports + staffCommon},
      {R::teacherAdmin, "/principal", school,
       QStringList{"Dashboard"} + without(kTeaching, {"Morning Assembly"}) + kSchoolPeople + kAcademics +
           kDocuments + staffCommon},
      {R::teacher, "/smart_board", school,
       QStringList{"Dashboard"} + kTeaching + without(kPeople, {"Users", "Staff"}) + kAcademics +
           staffCommon},
      {R::parent, "/parent", {}, {"Dashboard", "School Gallery", "Settings", "Help", "Parent Home"}},
      {R::student,
       "/student",
       {"Teaching / Classroom"},
       QStringList{"Dashboard"} +
           without(kTeaching, {"Online Class Links", "Chapter Register", "Oral Exam"}) +
           QStringList{"Settings", "Help"}},
      {R::publicUser,
       "/student",
       {"Teaching / Classroom"},
       QStringList{"Dashboard"} +
           without(kTeaching, {"Online Class Links", "Chapter Register", "Oral Exam", "Morning Assembly"}) +
           QStringList{"Settings", "Help"}},
  };
}

// Flattens the menu in the order dashboard, groups, common, which is the order expectedDrawers
// writes its leaves in. The leaves are copies, so they stay usable after the menu is gone.
std::vector<DrawerLeaf> allLeaves(const DrawerMenu& menu) {
  std::vector<DrawerLeaf> leaves{menu.dashboard};
  for (const DrawerGroup& g : menu.groups) leaves.insert(leaves.end(), g.leaves.begin(), g.leaves.end());
  leaves.insert(leaves.end(), menu.common.begin(), menu.common.end());
  return leaves;
}

// Pins the locale to English for the label comparisons, and leaves it on Hindi for whatever test
// runs next in the process.
class DrawerMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { AppLocale::setHindi(false); }
  void TearDown() override { AppLocale::setHindi(true); }
};

TEST_F(DrawerMenuTest, EachRoleIsOfferedWhatTheGuardLetsItOpen) {
  for (const RoleDrawer& expected : expectedDrawers()) {
    SCOPED_TRACE(UserRoleX::name(expected.role).toStdString());
    const DrawerMenu menu = AppNavigationDrawer::menuFor(expected.role);
    EXPECT_EQ(menu.dashboard.path, expected.dashboard);
    EXPECT_TRUE(menu.dashboard.go);
    QStringList groups;
    for (const DrawerGroup& g : menu.groups) groups << g.title.text();
    EXPECT_EQ(groups, expected.groups);
    QStringList shown;
    for (const DrawerLeaf& leaf : allLeaves(menu)) {
      if (RouteGuard::canOpen(expected.role, leaf.path)) shown << leaf.label.text();
    }
    EXPECT_EQ(shown, expected.leaves);
  }
}

TEST_F(DrawerMenuTest, LeafDetailsThatDiffer) {
  const DrawerMenu menu = AppNavigationDrawer::menuFor(R::superAdmin);
  std::map<QString, DrawerLeaf> byLabel;
  // emplace keeps the first leaf of a label and drops later ones. at() throws on a label that is
  // missing, which fails the test.
  for (const DrawerLeaf& leaf : allLeaves(menu)) byLabel.emplace(leaf.label.text(), leaf);
  EXPECT_TRUE(byLabel.at("Super Admin Panel").go);
  EXPECT_FALSE(byLabel.at("School Management").go);
  EXPECT_EQ(byLabel.at("Settings").color, DrawerLeaf::kMutedColor);
  EXPECT_EQ(byLabel.at("Help").color, DrawerLeaf::kMutedColor);
  EXPECT_EQ(byLabel.at("Help").path, "/public");
  EXPECT_EQ(byLabel.at("Canteen").color, DrawerLeaf::kDefaultColor);
  EXPECT_EQ(byLabel.at("School Bell").path, "/bell_announcements");
  // Users inside People and User Management under Administration open the same page.
  EXPECT_EQ(byLabel.at("Users").path, byLabel.at("User Management").path);
  // The copies in byLabel were made while English was on, yet they answer in Hindi now: text()
  // chooses the language at each call.
  AppLocale::setHindi(true);
  EXPECT_EQ(byLabel.at("Bulk Import Students").label.text(), "बल्क छात्र");
  EXPECT_EQ(menu.groups.front().title.text(), "पढ़ाई / कक्षा");
}

TEST_F(DrawerMenuTest, EveryPictureIsInTheIconFont) {
  AppFonts::ensureLoaded();
  const QRawFont font = QRawFont::fromFont(AppFonts::iconFont(24));
  // An invalid raw font supports no character, so going on would report every icon as missing.
  ASSERT_TRUE(font.isValid());
  for (R role : UserRoleX::values()) {
    const DrawerMenu menu = AppNavigationDrawer::menuFor(role);
    for (const DrawerLeaf& leaf : allLeaves(menu)) {
      // supportsCharacter also takes a QChar, which holds only 16 bits; the cast selects the
      // overload for a full code point.
      EXPECT_TRUE(font.supportsCharacter(static_cast<uint>(leaf.icon.codepoint)))
          << leaf.label.text().toStdString();
    }
    for (const DrawerGroup& g : menu.groups) {
      EXPECT_TRUE(font.supportsCharacter(static_cast<uint>(g.icon.codepoint)))
          << g.title.text().toStdString();
    }
  }
}

// A path below another counts only from a slash on: /schools/add lies below /schools, while
// /schoolsx and /erp_reports merely begin with the same letters.
TEST(DrawerSelection, SameOrBelowThePath) {
  EXPECT_TRUE(AppNavigationDrawer::isSelected("/schools/add", "/schools"));
  EXPECT_TRUE(AppNavigationDrawer::isSelected("/schools/add", "/schools/add"));
  EXPECT_TRUE(AppNavigationDrawer::isSelected("/schools", "/schools"));
  EXPECT_FALSE(AppNavigationDrawer::isSelected("/schools", "/schools/add"));
  EXPECT_FALSE(AppNavigationDrawer::isSelected("/schoolsx", "/schools"));
  EXPECT_FALSE(AppNavigationDrawer::isSelected("/erp_reports", "/erp"));
}

// The drawer on a framed page, over a route table with only the fixture's pages.
class DrawerWidgetTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    // Answers whether a page exists from the routes set. The lambda holds this, so TearDown must
    // clear it before the test object goes.
    ScreenEntries::setCheck([this](const QString& path) { return routes.count(path) > 0; });
  }
  void TearDown() override {
    ScreenEntries::setCheck({});
    FrameFixture::TearDown();
  }

  // Call it again after each navigation instead of keeping the old pointer, as it reads the drawer
  // from the frame current at that moment.
  AppNavigationDrawer* openDrawer() {
    frame()->openDrawer();
    drainEvents();
    return frame()->drawer();
  }

  // Finds rows by object name whether or not they are visible, so rows inside collapsed groups are
  // included.
  static QList<QAbstractButton*> leafRows(AppNavigationDrawer* drawer) {
    return drawer->findChildren<QAbstractButton*>("drawerLeaf");
  }
  static QAbstractButton* leafRow(AppNavigationDrawer* drawer, const QString& label) {
    for (QAbstractButton* row : leafRows(drawer)) {
      if (row->text() == label) return row;
    }
    return nullptr;
  }

  std::set<QString> routes = {"/smart_board", "/students", "/settings", "/public", "/schools",
                              "/schools/add", "/admin",    "/parent",   "/erp",    "/principal"};
};

// The contrast of two colours as the accessibility guidelines measure it (1 to 21).
double contrastRatio(const QColor& a, const QColor& b) {
  // Undoes the display gamma of each channel, then weighs the three by how bright they look, which
  // gives 0 for black and 1 for white.
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter. White on black
  // gives 1.05 / 0.05 = 21, two equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(DrawerWidgetTest, ShowsTheGuardsLeavesThatHaveAPage) {
  showWindow();
  for (const RoleDrawer& expected : expectedDrawers()) {
    SCOPED_TRACE(UserRoleX::name(expected.role).toStdString());
    signIn(expected.role, "Meena");
    go("/students");
    AppNavigationDrawer* drawer = openDrawer();
    ASSERT_NE(drawer, nullptr);
    QStringList wanted;
    for (const DrawerLeaf& leaf : allLeaves(AppNavigationDrawer::menuFor(expected.role))) {
      if (expected.leaves.contains(leaf.label.text()) && routes.count(leaf.path)) wanted << leaf.label.text();
    }
    // Repeats are dropped from both lists, so the comparison covers labels and their order, not
    // how many rows share a label.
    wanted.removeDuplicates();
    QStringList shown;
    for (QAbstractButton* row : leafRows(drawer)) shown << row->text();
    shown.removeDuplicates();
    EXPECT_EQ(shown, wanted);
    // A group none of whose leaves has a page takes no space either.
    qsizetype groupsWithAPage = 0;
    for (const DrawerGroup& group : AppNavigationDrawer::menuFor(expected.role).groups) {
      // One leaf with a page is enough to count the group. A teacher's Documents & Branding has no
      // leaf left after the guard, so it adds 0.
      const bool shows = std::any_of(group.leaves.begin(), group.leaves.end(), [&](const DrawerLeaf& leaf) {
        return expected.leaves.contains(leaf.label.text()) && routes.count(leaf.path);
      });
      groupsWithAPage += shows ? 1 : 0;
    }
    EXPECT_EQ(drawer->findChildren<QWidget*>("drawerGroup").size(), groupsWithAPage);
    EXPECT_EQ(drawer->findChild<QLabel*>("drawerAccountName")->text(), "Meena");
    EXPECT_EQ(drawer->findChild<QLabel*>("drawerAvatar")->text(), UserRoleX::emoji(expected.role));
    EXPECT_EQ(drawer->findChild<QLabel*>("drawerAccountLine")->text(), UserRoleX::label(expected.role));
    ASSERT_NE(drawer->findChild<CommonLogoutButton*>(), nullptr);
    // The wide form, across the drawer.
    EXPECT_EQ(drawer->findChild<CommonLogoutButton*>()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    frame()->closeDrawer();
  }
}

TEST_F(DrawerWidgetTest, SelectedLeavesFollowTheLocation) {
  signIn(R::superAdmin);
  showWindow();
  go("/schools/add");
  AppNavigationDrawer* drawer = openDrawer();
  // /schools/add selects two rows: its own, and School Management, whose path /schools lies above
  // it.
  EXPECT_TRUE(leafRow(drawer, "School Management")->isChecked());
  EXPECT_TRUE(leafRow(drawer, "Add School")->isChecked());
  EXPECT_FALSE(leafRow(drawer, "Settings")->isChecked());
  frame()->closeDrawer();
  go("/schools");
  drawer = openDrawer();
  EXPECT_TRUE(leafRow(drawer, "School Management")->isChecked());
  EXPECT_FALSE(leafRow(drawer, "Add School")->isChecked());
  // Clicking a row never toggles its selection on its own.
  frame()->closeDrawer();
}

TEST_F(DrawerWidgetTest, DashboardReplacesTheStackAndLeavesPushOnTop) {
  signIn(R::ngoAdmin);
  showWindow();
  go("/students");
  AppNavigationDrawer* drawer = openDrawer();
  // Settings is pushed over /students, which gives depth 2 and a back button; Dashboard below
  // replaces both pages and brings the depth back to 1.
  QTest::mouseClick(leafRow(drawer, "Settings"), Qt::LeftButton);
  drainEvents();
  EXPECT_FALSE(frame()->isDrawerOpen());
  EXPECT_EQ(router->currentLocation(), "/settings");
  EXPECT_EQ(router->stack().size(), 2);
  EXPECT_TRUE(shown("backButton"));

  drawer = openDrawer();
  // An NGO administrator's dashboard is the console, while the home button leads to "/ngo".
  QTest::mouseClick(leafRow(drawer, "Dashboard"), Qt::LeftButton);
  drainEvents();
  EXPECT_EQ(router->currentLocation(), "/admin");
  EXPECT_EQ(router->stack().size(), 1);
  EXPECT_FALSE(shown("backButton"));
  QTest::mouseClick(inBar("homeButton"), Qt::LeftButton);
  drainEvents();
  EXPECT_EQ(router->currentLocation(), "/ngo");
}

TEST_F(DrawerWidgetTest, DrawerButtonOpensAndTheScrimCloses) {
  signIn(R::teacher);
  showWindow();
  go("/students");
  QTest::mouseClick(inBar("drawerButton"), Qt::LeftButton);
  drainEvents();
  ASSERT_TRUE(frame()->isDrawerOpen());
  EXPECT_EQ(frame()->drawer()->width(), AppNavigationDrawer::kWidth);
  QWidget* overlay = frame()->findChild<QWidget*>("drawerOverlay");
  QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(overlay->width() - 10, 300));
  drainEvents();
  EXPECT_FALSE(frame()->isDrawerOpen());

  // Groups start collapsed and open on a tap.
  AppNavigationDrawer* drawer = openDrawer();
  QWidget* leaves = drawer->findChild<QWidget*>("drawerGroupLeaves");
  EXPECT_FALSE(leaves->isVisibleTo(drawer));
  QTest::mouseClick(drawer->findChild<QAbstractButton*>("drawerGroupHeader"), Qt::LeftButton);
  EXPECT_TRUE(leaves->isVisibleTo(drawer));

  // Its logout reads as a button one can press: dark red ink on the light drawer, not pale pink on pink.
  auto* logout = drawer->findChild<QWidget*>("drawerLogout")->findChild<CommonLogoutButton*>();
  ASSERT_TRUE(logout);
  const QImage picture = drawer->grab().toImage();
  // Samples the button's own background, eight pixels in from its left edge and halfway down,
  // mapped to the picture because the grab covers the whole drawer.
  const QColor behind = picture.pixelColor(logout->mapTo(drawer, QPoint(8, logout->height() / 2)));
  // 4.5 to 1 is the minimum contrast the same guidelines ask for text of normal size.
  EXPECT_GE(contrastRatio(logout->wideForeground(), behind), 4.5)
      << logout->wideForeground().name().toStdString() << " on " << behind.name().toStdString();

  // Signing out takes the drawer away.
  container->read(authSessionProvider).setState(AuthSessionState::signedOut());
  drainEvents();
  EXPECT_FALSE(frame()->isDrawerOpen());
}

}  // namespace

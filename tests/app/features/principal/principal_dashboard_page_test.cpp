/*
 * Opens the school dashboard in a window under the route guard, signed in as one role or another,
 * and checks what it shows and where its tiles and controls lead. Tests change the figures by
 * setting provider states or writing to the day log's box, let the event loop drain so the page
 * can rebuild, and then read figures and child widgets by name. Time comes from the fixture's fake
 * clock, which some tests move. Sign-in has to come before the page is shown, and a page pointer
 * is good only while its window and router live.
 */
#include "features/principal/presentation/pages/principal_dashboard_page.h"

#include "core/attendance/attendance_provider.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/route_guard.h"
#include "core/school_context/domain/school.h"
#include "core/school_context/presentation/selected_school_banner.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/academic_planning/domain/academic_year_notifier.h"
#include "features/academic_planning/domain/syllabus_notifier.h"
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/school_bell/presentation/emergency_siren_button.h"
#include "kit/box_store.h"
#include "kit/format.h"
#include "shared/widgets/action_button.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_hero_chip.h"
#include "shared/widgets/brand_section.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/split_row.h"

#include "support/syllabus_plan.h"

#include "home_fixture.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QLayout>

#include <gtest/gtest.h>

using namespace home_test;

namespace {

class PrincipalDashboardPageTest : public HomeFixture {
 protected:
  // Gives null when the guard leads the role elsewhere, so callers assert on the result before
  // they use it.
  PrincipalDashboardPage* openAs(const QString& role, QSize size = {1280, 720}) {
    signInAs(role, role.toLower() + "@school.in");
    showAt("/principal", size);
    return shown<PrincipalDashboardPage>();
  }
  // Searches the whole tree below the page and gives null when no widget has both this name and
  // the type W.
  template <class W = QWidget>
  static W* part(const QWidget* page, const QString& name) {
    return page->findChild<W*>(name);
  }
  // isVisibleTo asks whether the widget would show if the page did, so neither the window's state
  // nor the scroll position matters. A missing widget counts as not shown.
  static bool shownIn(const QWidget* page, const QString& name) {
    const QWidget* w = part(page, name);
    return w && w->isVisibleTo(page);
  }
};

}  // namespace

TEST_F(PrincipalDashboardPageTest, TheDateChipInBothLanguages) {
  PrincipalDashboardPage* page = openAs("principal");
  ASSERT_TRUE(page);
  auto* chip = part<BrandHeroChip>(page, "dateChip");
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->label(), "5 March 2026");
  // The chip fetched before the switch is asked again, so its label has to change in place,
  // without a new page.
  AppLocale::setHindi(true);
  EXPECT_EQ(chip->label(), "5 मार्च 2026");
  EXPECT_EQ(PrincipalDashboardPage::dateText(kit::LocalDateTime(2026, 11, 25)).text(), "25 नवंबर 2026");
}

TEST_F(PrincipalDashboardPageTest, DaysLeftAreHeldBetweenNoneAndNineHundredNinetyNine) {
  const kit::LocalDateTime now(2026, 3, 5, 10, 0);
  struct Case {
    kit::LocalDateTime end;
    int days;
  };
  // Whole days from now to the end, held to 0 to 999. From 5 March 10:00 to midnight of 31 March
  // is 25 days and 14 hours, which counts as 25; an end already past gives 0, not a negative
  // number.
  const Case cases[] = {
      {now.addDays(-1), 0}, {now.addDays(1500), 999}, {now.addDays(999), 999},
      {now.addDays(26), 26}, {kit::LocalDateTime(2026, 3, 31), 25},  // the part-day left is no day
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end.toIso8601().toStdString());
    EXPECT_EQ(PrincipalDashboardPage::daysLeft(now, c.end), c.days);
  }
}

TEST_F(PrincipalDashboardPageTest, TheFiguresOfAnEmptyDayAndOfAPlan) {
  PrincipalDashboardPage* page = openAs("principal");
  ASSERT_TRUE(page);
  // Nothing marked, no plan, the built-in year ending on 31 March 2026.
  EXPECT_EQ(page->figure("presentToday"), "0/0");
  // An empty plan has a total of zero chapters and still reads as 0%.
  EXPECT_EQ(page->figure("syllabusDone"), "0%");
  EXPECT_EQ(page->figure("chaptersDone"), "0/0");
  EXPECT_EQ(page->figure("daysLeft"), "25");
  auto* hint = part<AppText>(page, "progressHint");
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->text(), "Generate syllabus schedule to see subject-wise progress.");

  // The figures follow their providers: a plan, marks, a rebuilt attendance and another year.
  read(syllabusProvider)
      .setState(lumora::test::loadedPlan({{"Class_10", "English", 0, 6},
                                          {"Class_8", "Science", 1, 4},
                                          {"Class_8", "Maths", 4, 5},
                                          {"Class_8", "Hindi", 2, 5}}));
  // Only present counts towards the first number: of one present, one absent and one late pupil,
  // one is present and three are marked, which gives 1/3.
  read(attendanceProvider).update([](DailyAttendanceState& s) {
    s.statusMap = {{"s1", AttendanceStatus::present}, {"s2", AttendanceStatus::absent}, {"s3", AttendanceStatus::late}};
  });
  // Midnight of 15 March is 9 days and 14 hours from the fake now, so the figure falls from 25 to
  // 9.
  read(academicYearProvider).setState(
      AcademicYear{.start = kit::LocalDateTime(2025, 4, 1), .end = kit::LocalDateTime(2026, 3, 15)});
  drainEvents();
  // Chapters are summed over the subjects: 0 + 1 + 4 + 2 = 7 done of 6 + 4 + 5 + 5 = 20, which is
  // 35%. The mean of the four subjects' shares would be about 36%.
  EXPECT_EQ(page->figure("syllabusDone"), "35%");
  EXPECT_EQ(page->figure("chaptersDone"), "7/20");
  EXPECT_EQ(page->figure("presentToday"), "1/3");
  EXPECT_EQ(page->figure("daysLeft"), "9");
  // Drops the marks set above, and the page has to follow the provider's new state as it followed
  // the old one.
  container->invalidate(attendanceProvider);
  drainEvents();
  EXPECT_EQ(page->figure("presentToday"), "0/0");

  // Classes by their number, read with blanks for "_"; subjects in text order with their counts and bars.
  QStringList classes;
  // The plan lists Class_10 first, and text order would too, since "1" sorts before "8"; going by
  // the number puts Class 8 ahead.
  for (auto* t : page->findChildren<AppText*>("progressClass")) classes << t->text();
  EXPECT_EQ(classes, (QStringList{"Class 8", "Class 10"}));
  QStringList counts;
  for (auto* t : page->findChildren<AppText*>("subjectCount")) counts << t->text();
  // Class 8 gives Hindi, Maths and Science, then comes English of Class 10, so the last bar below
  // is the one at 0 of 6.
  EXPECT_EQ(counts, (QStringList{"2 / 5 chapters", "4 / 5 chapters", "1 / 4 chapters", "0 / 6 chapters"}));
  const QList<ProgressLine*> bars = page->findChildren<ProgressLine*>("subjectBar");
  ASSERT_EQ(bars.size(), 4);
  EXPECT_DOUBLE_EQ(bars[3]->fraction(), 0);
  // The hint belongs to the empty state and is gone from the page's tree, not merely hidden, once
  // there is a plan.
  EXPECT_FALSE(part(page, "progressHint"));
  AppLocale::setHindi(true);
  EXPECT_EQ(page->findChildren<AppText*>("subjectCount").value(0)->text(), "2 / 5 अध्याय");
}

TEST_F(PrincipalDashboardPageTest, BarsAreGreenAboveThreeQuartersBlueAboveTwoFifthsElseOrange) {
  struct Case {
    double fraction;
    QRgb color;
  };
  // Both limits belong to the colour below them: 0.75 is still primary and 0.4 still warning, and
  // the next colour starts just above.
  const Case cases[] = {{0.75, AppColors::primary}, {0.8, AppColors::success}, {0.4, AppColors::warning},
                        {0.41, AppColors::primary}, {0, AppColors::warning},   {1, AppColors::success}};
  for (const Case& c : cases) {
    EXPECT_EQ(PrincipalDashboardPage::progressColor(c.fraction), c.color) << c.fraction;
  }
}

TEST_F(PrincipalDashboardPageTest, TodaysProofAndTheWeeklyReport) {
  // The box the teaching figures are read from. Most keys written below join a field name and a
  // day, so today and an earlier day can be filled separately.
  kit::Box& log = kit::BoxStore::instance().box("quiz_results");
  PrincipalDashboardPage* page = openAs("principal");
  ASSERT_TRUE(page);
  // No quiz yet reads as a dash, while no teaching reads as a plain zero.
  EXPECT_EQ(page->figure("quizCorrect"), "—");
  EXPECT_EQ(page->figure("aiTaughtToday"), "0 min");

  // A week: 9 of 12 right over two days, ten chapters, 90 + 600 seconds.
  const QString today = TeachingDayLog::dayText();
  // Three days back is still inside the span that lastDays() gathers, yet outside today's figures.
  const QString before = kit::formatDate(kit::LocalDateTime::now().addDays(-3), u"yyyy-MM-dd");
  QVariantList todays;
  for (int i = 1; i <= 6; ++i) todays << QStringLiteral("Chapter %1").arg(i);
  log.put("day_chapters_" + today, todays);
  // Chapter 2 was taught today as well, so 6 + 5 entries make 10 different chapters, the number
  // the report gives.
  log.put("day_chapters_" + before, QVariantList{"Chapter 2", "Chapter 7", "Chapter 8", "Chapter 9", "Chapter 10"});
  log.put("day_quiz_right_" + today, 4);
  log.put("day_quiz_total_" + today, 5);
  log.put("day_quiz_right_" + before, 5);
  log.put("day_quiz_total_" + before, 7);
  // Half minutes go up: 90 seconds is 1.5 minutes and reads as 2 min, and the two days' 690
  // seconds, 11.5 minutes, read as 12 in the report.
  log.put("day_secs_" + today, 90);
  log.put("day_secs_" + before, 600);
  // A single running total with no day in its key, unlike the entries above.
  log.put("stars_total", 31);
  container->invalidate(academicYearProvider);  // the page builds anew on any change it follows
  drainEvents();
  EXPECT_EQ(page->figure("aiTaughtToday"), "2 min");
  EXPECT_EQ(page->figure("chaptersToday"), "6");
  EXPECT_EQ(page->figure("quizCorrect"), "4/5");
  EXPECT_EQ(page->figure("classStars"), "31");

  const TeachingDayLog::LastDays week = TeachingDayLog::lastDays();
  // The count covers all ten chapters, but only eight are named. The quiz line adds the days up: 4
  // + 5 right of 5 + 7 is 9/12, or 75%.
  EXPECT_EQ(PrincipalDashboardPage::weeklyReportText(week, false),
            "Namaste 🙏\nThis week the AI teacher taught in school:\n"
            "📚 Chapters: 10 (Chapter 1, Chapter 2, Chapter 3, Chapter 4, Chapter 5, Chapter 6, Chapter 7, "
            "Chapter 8)\n"
            "\u23F1\uFE0F Total teaching: 12 min\n🎯 Class quiz result: 75% (9/12 correct)\n- Lumora");
  // An empty week has no chapters to name, so the brackets after the count go too, and zero quiz
  // questions give a dash in place of a percentage.
  EXPECT_EQ(PrincipalDashboardPage::weeklyReportText(TeachingDayLog::LastDays{}, true),
            "नमस्ते 🙏\nइस सप्ताह विद्यालय में AI शिक्षक ने पढ़ाया:\n📚 अध्याय: 0\n⏱️ कुल पढ़ाई: 0 मिनट\n"
            "🎯 कक्षा क्विज़ प्रदर्शन: — (0/0 सही)\n- Lumora");

  auto* weekly = part<AppButton>(page, "weeklyReportButton");
  ASSERT_TRUE(weekly);
  // Aims the mouse at the inner ActionButton when the AppButton holds one, and at the AppButton
  // itself otherwise.
  click(weekly->findChild<ActionButton*>() ? static_cast<QWidget*>(weekly->findChild<ActionButton*>()) : weekly);
  AppDialog* report = dialog("weeklyReport");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->titleText()->text(), "Weekly Parent Report");
  auto* body = report->findChild<AppText*>("weeklyReportBody");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->text(), PrincipalDashboardPage::weeklyReportText(week, false));
  EXPECT_TRUE(body->textInteractionFlags() & Qt::TextSelectableByMouse);
  EXPECT_LE(body->maximumWidth(), 480);
  // "Close" leaves the clipboard alone; "Copy" fills it, closes and says so.
  QGuiApplication::clipboard()->setText("before");
  // Buttons are reached by position: 0 is Close and 1 is Copy.
  click(report->button(0));
  EXPECT_FALSE(dialog("weeklyReport"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  // The language changes before the dialog opens again, so both the copied report and the snack
  // bar's words have to be Hindi.
  AppLocale::setHindi(true);
  page->openWeeklyReport();
  ASSERT_TRUE(dialog("weeklyReport"));
  click(dialog("weeklyReport")->button(1));
  EXPECT_FALSE(dialog("weeklyReport"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), PrincipalDashboardPage::weeklyReportText(week, true));
  ASSERT_TRUE(AppSnackBar::current(page));
  EXPECT_EQ(AppSnackBar::current(page)->text(), "कॉपी हो गया — WhatsApp समूह में चिपकाएँ");
}

TEST_F(PrincipalDashboardPageTest, WhatEachRoleSees) {
  struct Case {
    const char* role;
    bool banner;
    bool controls;
  };
  // A super administrator is sent to the console; the page still serves one, as the NGO case shows.
  const Case cases[] = {{"teacherAdmin", false, false}, {"principal", false, true}};
  // Each role gets a window, router and session of its own; the end of the loop takes them down so
  // that nothing carries over to the next role.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    PrincipalDashboardPage* page = openAs(c.role);
    ASSERT_TRUE(page) << location().toStdString();
    EXPECT_TRUE(shownIn(page, "subjectProgress"));
    EXPECT_EQ(shownIn(page, "principalControls"), c.controls);
    EXPECT_EQ(shownIn(page, "selectedSchoolBanner"), c.banner);
    EXPECT_FALSE(page->findChild<AppPageScaffold*>()->options().showBackButton);
    // The window goes before the router whose view it shows, the order TearDown keeps too. The
    // page pointer must not be used after this.
    window.reset();
    router.reset();
    await(read(authSessionProvider).signOut());
  }
}

TEST_F(PrincipalDashboardPageTest, AnNgoAdministratorWithAChosenSchoolSeesTheBannerThatComesBackHere) {
  // The school is chosen only after the provider's first load has ended, so the load and the
  // choice can't overlap.
  ASSERT_TRUE(spinUntil([this] { return !read(selectedSchoolProvider).state().isLoading(); }));
  await(read(selectedSchoolProvider).select(School::fromFirestore("s1", {{"name", "Saraswati Vidya Mandir"}})));
  PrincipalDashboardPage* page = openAs("ngoAdmin");
  ASSERT_TRUE(page) << location().toStdString();
  // The card may appear some time after the page does, so the test waits for it and does not rely
  // on a single drain.
  ASSERT_TRUE(spinUntil([&] { return shownIn(page, "selectedSchoolCard"); }));
  EXPECT_TRUE(shownIn(page, "selectedSchoolBanner"));
  EXPECT_FALSE(shownIn(page, "principalControls"));
  auto* banner = part<SelectedSchoolBanner>(page, "selectedSchoolBanner");
  banner->changeButton()->click();
  drainEvents();
  // The way back travels in the query, so its slash is escaped as %2F; the wizard hands it out
  // decoded, as /principal.
  EXPECT_EQ(location(), "/school_select?return=%2Fprincipal");
  ASSERT_TRUE(shown<SchoolSelectionWizardPage>());
  EXPECT_EQ(shown<SchoolSelectionWizardPage>()->returnLocation(), "/principal");
}

TEST_F(PrincipalDashboardPageTest, TheCompactSirenStandsBesideTheSmartBoardCard) {
  PrincipalDashboardPage* page = openAs("principal", {1280, 720});
  ASSERT_TRUE(page);
  auto* board = part<SplitRow>(page, "smartBoardRow");
  ASSERT_TRUE(board);
  // Looks only in the trailing part of the row, so a siren elsewhere on the page would not satisfy
  // the test.
  auto* siren = board->trailing()->findChild<EmergencySirenButton*>();
  ASSERT_TRUE(siren);
  EXPECT_TRUE(siren->compact());
  EXPECT_TRUE(siren->isVisibleTo(page));
  EXPECT_EQ(siren->subtitle(), "Siren + announcement");
}

TEST_F(PrincipalDashboardPageTest, TheRowsFollowTheirWidths) {
  PrincipalDashboardPage* page = openAs("principal", {1280, 720});
  ASSERT_TRUE(page);
  auto* board = part<SplitRow>(page, "smartBoardRow");
  auto* progress = part<SplitRow>(page, "progressRow");
  struct Case {
    int rowWidth;
    bool boardSideBySide;
    bool progressSideBySide;
  };
  // Each breakpoint is tried one pixel below and exactly on it: the board row splits from 620 and
  // the progress row from 900, so at 620 and 899 only the board row is side by side.
  const Case cases[] = {{619, false, false}, {620, true, false}, {899, true, false}, {900, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rowWidth);
    // The rows are sized by hand, with the height each asks for at that width, so the outcome
    // hangs on the row's own width and not on the window's.
    board->resize(c.rowWidth, board->heightForWidth(c.rowWidth));
    progress->resize(c.rowWidth, progress->heightForWidth(c.rowWidth));
    EXPECT_EQ(board->isSideBySide(), c.boardSideBySide);
    EXPECT_EQ(progress->isSideBySide(), c.progressSideBySide);
    if (c.boardSideBySide) {
      // The card takes three fifths of the row beside the siren's place, both as tall.
      EXPECT_EQ(board->leading()->width(), (c.rowWidth - AppSpace::l) * 3 / 5);
      EXPECT_EQ(board->leading()->height(), board->trailing()->height());
      EXPECT_EQ(board->trailing()->y(), 0);
    } else {
      // When stacked, the second part starts at or below the bottom of the first, so the two do
      // not overlap.
      EXPECT_GE(board->trailing()->y(), board->leading()->height());
    }
    if (c.progressSideBySide) {
      EXPECT_EQ(progress->leading()->width(), progress->trailing()->width());
    } else {
      EXPECT_GE(progress->trailing()->y(), progress->leading()->height());
    }
  }

  // Content at most 1600 wide, margin 16 up to a 1440 px window and 24 above.
  for (const int windowWidth : {1280, 1440, 1441, 1920, 2400}) {
    SCOPED_TRACE(windowWidth);
    window->resize(windowWidth, 900);
    // Lets the resize reach the layouts before margins and widths are read.
    drainEvents();
    auto* column = part<PageColumn>(page, "principalDashboardColumn");
    const int margin = windowWidth > 1440 ? 24 : 16;
    EXPECT_EQ(column->widget()->layout()->contentsMargins().left(), margin);
    // The viewport's width less both margins, but at most 1600: a viewport of 1280 leaves 1248,
    // while one of 1920 with margins of 24 would leave 1872 and is cut to 1600.
    EXPECT_EQ(column->column()->width(), std::min(1600, column->viewport()->width() - 2 * margin));
  }
}

TEST_F(PrincipalDashboardPageTest, ThirtySixTilesInFourSectionsEachPushedAndLeftAgain) {
  PrincipalDashboardPage* page = openAs("principal");
  ASSERT_TRUE(page);
  const QStringList expected{
      "/timetable", "/homework", "/assessment", "/exams", "/english_lab", "/ai_teaching_analytics",
      "/online_class_links", "/smart_ebook", "/empty_period", "/assembly", "/bell_announcements",
      "/academic_year", "/subject_completion", "/academic_alerts", "/today_timeline", "/english_level_settings",
      "/school_mode", "/students", "/attendance", "/staff", "/payroll", "/face_enrollment", "/certificates",
      "/communication", "/user_management", "/add_teacher", "/fees", "/school_payment", "/accounts", "/inventory",
      "/hostel", "/schools", "/erp", "/template_management", "/analytics", "/calendar"};
  // Compares the whole list, so a tile that is missing, added, doubled or moved fails here.
  EXPECT_EQ(tileRoutes(page), expected);
  QStringList sections;
  for (auto* s : page->findChildren<BrandSection*>()) {
    if (s->objectName().startsWith("section_")) sections << s->titleText()->text();
  }
  EXPECT_EQ(sections, (QStringList{"Teaching & Classroom", "Academic Intelligence", "Students & Staff",
                                   "Finance & Administration"}));

  for (const QString& route : expected) {
    SCOPED_TRACE(route.toStdString());
    // The tile is looked up anew on the page on top, so each round depends on the one before
    // having come back to the dashboard.
    QWidget* tile = part(shown<PrincipalDashboardPage>(), "tile:" + route);
    ASSERT_TRUE(tile);
    // Calls click() on the button itself, so a tile scrolled out of sight works as well. The cast
    // relies on tiles being a QAbstractButton; the lookup only establishes a QWidget.
    static_cast<QAbstractButton*>(tile)->click();
    drainEvents();
    // The guard is asked about the role the test signed in with, so the expectation follows its
    // rules and keeps no second list here. Even a refused route must leave something to pop, as
    // the check below asks it of every tile.
    if (RouteGuard::canOpen(UserRole::principal, route)) {
      EXPECT_EQ(location(), route);
    } else {
      EXPECT_NE(location(), route);  // the guard's answer
    }
    if (route == "/add_teacher") EXPECT_TRUE(shown<AddTeacherPage>());
    if (route == "/user_management") EXPECT_TRUE(shown<UserManagementPage>());
    ASSERT_TRUE(router->canPop());
    router->pop();
    drainEvents();
    EXPECT_EQ(location(), "/principal");
    // The very same object must be on top again: the dashboard stays alive under the pushed screen
    // and is not built a second time.
    ASSERT_EQ(shown<PrincipalDashboardPage>(), page);
  }

  // The controls open their screens on top too.
  for (const QString& route : {QStringLiteral("/timetable"), QStringLiteral("/ai_teaching_analytics")}) {
    click(part(page, "control:" + route));
    EXPECT_EQ(location(), route);
    router->pop();
    drainEvents();
  }
  // The board is the last screen opened and stays on top; TearDown takes it down with the router.
  click(part(page, "smartBoardCard"));
  EXPECT_EQ(location(), "/smart_board");
  EXPECT_TRUE(router->canPop());
}

TEST_F(PrincipalDashboardPageTest, TilesAndControlsOfUnbuiltScreensAreLeftOut) {
  // The real check: what the route table has.
  ScreenEntries::setCheck({});
  PrincipalDashboardPage* page = openAs("principal");
  ASSERT_TRUE(page);
  QStringList built;
  for (const auto& section : PrincipalDashboardPage::tileSections()) {
    // Derives the expected tiles from the route table, so the list follows when a route is added
    // there.
    for (const auto& tile : section.tiles) {
      if (hasAppRoute(tile.route)) built << tile.route;
    }
  }
  EXPECT_EQ(tileRoutes(page), built);
  // Keeps the comparison above from passing on two empty lists.
  EXPECT_TRUE(built.contains("/add_teacher"));
  EXPECT_EQ(part(page, "control:/timetable") != nullptr, hasAppRoute("/timetable"));
  EXPECT_TRUE(part(page, "control:/ai_teaching_analytics"));
  // Both are taken down before showAt builds new ones. The session stays signed in, so the second
  // page needs no openAs.
  window.reset();
  router.reset();

  // Sections without a shown tile are left out; controls without a row too.
  ScreenEntries::setCheck([](const QString& path) { return path == "/schools"; });
  showAt("/principal");
  page = shown<PrincipalDashboardPage>();
  ASSERT_TRUE(page);
  // Only one route passes the check, so one tile is left, and with it the one section that holds
  // it.
  EXPECT_EQ(tileRoutes(page), QStringList{"/schools"});
  QStringList sections;
  for (auto* s : page->findChildren<BrandSection*>()) {
    if (s->objectName().startsWith("section_")) sections << s->objectName();
  }
  EXPECT_EQ(sections, QStringList{"section_finance"});
  // Adding a holiday and regenerating the plan need no screen: they are the controls left.
  EXPECT_TRUE(shownIn(page, "principalControls"));
  QStringList controls;
  for (auto* row : page->findChildren<AppListTile*>()) {
    if (row->objectName().startsWith("control:")) controls << row->objectName();
  }
  EXPECT_EQ(controls, (QStringList{"control:addHoliday", "control:regenerateSyllabus"}));
  EXPECT_TRUE(shownIn(page, "subjectProgress"));
}

TEST_F(PrincipalDashboardPageTest, RegenerateSyllabusPlansTheScannedChaptersAndKeepsTheirMarks) {
  QList<ChapterContent> scanned;
  // All three chapters are of one class and subject, so they share a single progress line; their
  // paths differ by name and are what markCompleted is given below.
  for (const char* name : {"Ch 1 Cells", "Ch 2 Force", "Ch 3 Light"}) {
    scanned << ChapterContent{.className = "Class_8",
                              .subject = "Science",
                              .chapterName = name,
                              .chapterPath = QStringLiteral("C:/content/Class_8/Science/") + name};
  }
  // Puts a finished scan in place before the page opens, so that regenerating has chapters to
  // plan.
  read(contentScanProvider).setState(ScanState{ScanStatus::done, scanned});
  PrincipalDashboardPage* page = openAs("principal");
  ASSERT_TRUE(page);
  auto* row = part<AppListTile>(page, "control:regenerateSyllabus");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->titleText(), "Regenerate Syllabus");
  EXPECT_EQ(row->lineText(0), "Recalculate chapter distribution");

  click(row);
  EXPECT_EQ(page->figure("chaptersDone"), "0/3");
  EXPECT_FALSE(AppSnackBar::current(page));  // at once, without a word
  EXPECT_EQ(page->findChildren<AppText*>("subjectCount").value(0)->text(), "0 / 3 chapters");

  // A chapter's completion is stamped from the clock, so this time is set apart from both the
  // opening and the second regeneration.
  at(kit::LocalDateTime(2026, 3, 5, 11, 30));
  read(syllabusProvider).markCompleted("C:/content/Class_8/Science/Ch 2 Force");
  drainEvents();
  EXPECT_EQ(page->figure("chaptersDone"), "1/3");
  // A day later, so a mark stamped anew by regenerating would carry 6 March and fail the last
  // check.
  at(kit::LocalDateTime(2026, 3, 6, 9, 0));
  click(part(page, "control:regenerateSyllabus"));
  EXPECT_EQ(page->figure("chaptersDone"), "1/3");
  EXPECT_EQ(page->figure("syllabusDone"), "33%");
  // Index 1 is Ch 2 Force, as the plan keeps the order of the scan here.
  const ChapterSchedule kept = read(syllabusProvider).state().chapters.value(1);
  EXPECT_TRUE(kept.isCompleted);
  EXPECT_EQ(kept.completedAt, kit::LocalDateTime(2026, 3, 5, 11, 30));
}

TEST_F(PrincipalDashboardPageTest, AddHolidayPutsThePickedDayAmongTheYearsHolidaysInDateOrder) {
  PrincipalDashboardPage* page = openAs("principal");
  ASSERT_TRUE(page);
  auto* row = part<AppListTile>(page, "control:addHoliday");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->titleText(), "Add Holiday");
  EXPECT_EQ(row->lineText(0), "Mark date as holiday");

  // On 5 March the days offered start at 1 April, and the picker opens there.
  AppDialog* picker = page->openHolidayPicker();
  QCalendarWidget* calendar = DatePickerDialog::calendarOf(picker);
  ASSERT_TRUE(calendar);
  EXPECT_EQ(picker->titleText()->text(), "Select Holiday Date");
  // The range is one whole academic year from April 2026, although the current one still runs to
  // 31 March. As 5 March lies before its first day, the selection starts at the minimum.
  EXPECT_EQ(calendar->minimumDate(), QDate(2026, 4, 1));
  EXPECT_EQ(calendar->maximumDate(), QDate(2027, 3, 31));
  EXPECT_EQ(calendar->selectedDate(), QDate(2026, 4, 1));
  picker->reject();
  drainEvents();

  // Moves back to a day inside the academic year, where the picker starts at today and not at the
  // first day. This time the row opens it, so the dialog has to be found by name.
  at(kit::LocalDateTime(2025, 9, 10, 10, 0));
  click(row);
  picker = dialog("datePicker");
  ASSERT_TRUE(picker);
  calendar = DatePickerDialog::calendarOf(picker);
  EXPECT_EQ(calendar->selectedDate(), QDate(2025, 9, 10));
  calendar->setSelectedDate(QDate(2025, 11, 20));
  // Button 1 confirms the picked date.
  picker->button(1)->click();
  drainEvents();
  const QList<kit::LocalDateTime> holidays = read(academicYearProvider).state().holidays;
  ASSERT_EQ(holidays.size(), 11);
  // Positions 6 to 8: 20 November stands between 14 November and 25 December, so the day was put
  // in by date and not added at the end.
  EXPECT_EQ(holidays.mid(6, 3), (QList<kit::LocalDateTime>{kit::LocalDateTime(2025, 11, 14),
                                                            kit::LocalDateTime(2025, 11, 20),
                                                            kit::LocalDateTime(2025, 12, 25)}));
  // Loads the year again, past the provider's state, so a holiday kept only in memory would fail
  // here.
  EXPECT_EQ(AcademicYearNotifier::_loadOrDefault().holidays, holidays);  // stored
}

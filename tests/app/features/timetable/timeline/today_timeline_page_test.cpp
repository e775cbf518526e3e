// Today's timeline over a stored week and the AI teaching log, on a fixed clock: the entries of a day
// in their order, colours and texts, the empty day, the finished chapters, the language switch and the
// detail dialog.
#include "core/theme/app_fonts.h"
#include "features/ai_teaching/data/ai_teaching_analytics_service.h"
#include "features/timetable/data/timetable_notifier.h"
#include "features/timetable/presentation/timetable_look.h"
#include "features/timetable/presentation/today_timeline_page.h"
#include "kit/clock.h"
#include "kit/json.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_text.h"
#include "support/app_test_device.h"

#include "../session_as.h"
#include "../timed_period.h"

#include <QApplication>
#include <QRawFont>
#include <QTest>

#include <gtest/gtest.h>

using lumora::test::await;
using lumora::test::drainEvents;

namespace {

using TimelineInk::breakOrAssembly;
using TimelineInk::chapterFinished;
using TimelineInk::teacher;

// Adds the teacher and the two flags to timedPeriod. The flags are positional, break before
// assembly, so an assembly has to pass false first.
Period timelinePeriod(int number, const char* subject, int sh, int sm, int eh, int em,
                      const QString& who = {}, bool isBreak = false, bool isAssembly = false) {
  Period p = lumora::test::timedPeriod(number, subject, sh, sm, eh, em);
  p.teacherName = who;
  p.isBreak = isBreak;
  p.isAssembly = isAssembly;
  return p;
}

// Assembly 08:00-08:20, Maths 08:20-09:05 with the AI teacher, a break 09:05-09:25.
QList<Period> morning() {
  // Each period starts at the minute the one before it ends, so 08:20 and 09:05 each carry two
  // entries and the order of entries with equal times gets tested too.
  return {timelinePeriod(1, "Assembly", 8, 0, 8, 20, {}, false, true),
          timelinePeriod(2, "Maths", 8, 20, 9, 5, "AI Teacher"),
          timelinePeriod(3, "Break", 9, 5, 9, 25, {}, true)};
}

// A total of 0 stands for a chapter without a quiz; its subtitle then ends after the minutes.
ChapterTeachingLog finishedAt(const kit::LocalDateTime& at, int correct, int total) {
  return ChapterTeachingLog{.className = "Class_8",
                            .subject = "Science",
                            .chapterTitle = "Light",
                            .completedAt = at,
                            .minutesSpent = 25,
                            .quizCorrect = correct,
                            .quizTotal = total};
}

QColor timelineColour(QRgb rgb, qreal alpha = 1.0) {
  QColor c = QColor::fromRgba(rgb);
  c.setAlphaF(alpha);
  return c;
}

class TodayTimelinePageTest : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    // The language is held statically, not per page, and several tests end with Hindi on, so each
    // test has to begin by setting it back.
    AppLocale::setHindi(false);
    setDay(5);  // Thursday 5 March 2026
  }
  void TearDown() override {
    // Dialogs are top-level windows that would stay open into the next test, so they are closed by
    // hand. The page goes next, while the container it was built on still exists.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<AppDialog*>(w)) w->close();
    }
    m_page.reset();
    AppTestDevice::TearDown();
  }
  // Sets the fixed clock within March 2026. Call it before open(), so that the page is built on
  // the wanted day.
  void setDay(int day, int hour = 10, int minute = 0) {
    fake.clock.setNowMicros(kit::LocalDateTime(2026, 3, day, hour, minute).toUtcMicros());
  }
  // Replaces the whole stored week of Class_8 with one that has only Thursday, index 3 when Monday
  // is 0.
  void storeThursday(const QList<Period>& periods) {
    WeeklyTimetable week{.className = "Class_8"};
    week.schedule.set(3, periods);
    settings().put(TimetableNotifier::storageKey("school_001", "Class_8"),
                   QString::fromUtf8(kit::compactJson(week.toJson())));
  }
  // Replaces the page of an earlier call, so a pointer returned before is dead after the next
  // open(). Events are drained before returning so that work queued by showing the page is done
  // when a test looks at it.
  TodayTimelinePage* open() {
    m_page = std::make_unique<TodayTimelinePage>(*container);
    m_page->resize(1280, 720);
    m_page->show();
    drainEvents();
    return m_page.get();
  }
  // Collects every text with that object name under the row. Comparing the result with a list of
  // one thus also proves that the text is there exactly once.
  static QStringList shown(const QWidget* row, const char* name) {
    QStringList texts;
    for (AppText* t : row->findChildren<AppText*>(QString::fromLatin1(name))) texts << t->text();
    return texts;
  }
  // Hidden dialogs are skipped, because a closed one may still be among the top-level widgets.
  // Null means that none is open.
  static AppDialog* dialog() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<AppDialog*>(w); d && d->isVisible()) return d;
    }
    return nullptr;
  }

  kit::ScopedFakeClock fake;
  std::unique_ptr<TodayTimelinePage> m_page;
};

TEST_F(TodayTimelinePageTest, ADayOfAssemblyMathsAndABreakGivesSixEntriesInOrder) {
  storeThursday(morning());
  TodayTimelinePage* page = open();
  // One expected entry, checked twice: against the data in entries() and against the texts painted
  // in rows().
  struct Row {
    QString time;
    QString title;
    QString subtitle;
    QColor colour;
    AppIcon icon;
  };
  // A period gives two entries: its start names the teacher, its completion gives the time range
  // in a paler colour. Where one period ends as the next begins, the completion comes first, as at
  // 08:20 with Assembly before Maths.
  const Row want[] = {
      {"08:00", "Assembly Started", "No teacher assigned", timelineColour(breakOrAssembly), AppIcons::groups},
      {"08:20", "Assembly Completed", "08:00 – 08:20", timelineColour(breakOrAssembly, 0.6),
       AppIcons::groups},
      {"08:20", "Maths Started", "AI Teacher", timelineColour(AppColors::primary), AppIcons::smartToy},
      {"09:05", "Maths Completed", "08:20 – 09:05", timelineColour(AppColors::primary, 0.6),
       AppIcons::smartToy},
      {"09:05", "Break Started", "No teacher assigned", timelineColour(breakOrAssembly), AppIcons::localCafe},
      {"09:25", "Break Completed", "09:05 – 09:25", timelineColour(breakOrAssembly, 0.6),
       AppIcons::localCafe},
  };
  // The sizes are asserted, not just expected, because the loop below indexes both lists up to 5.
  ASSERT_EQ(page->entries().size(), 6);
  ASSERT_EQ(page->rows().size(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const TimelineEntry& e = page->entries().at(i);
    EXPECT_EQ(TodayTimelinePage::clockText(e.time), want[i].time);
    EXPECT_EQ(e.title.text(), want[i].title);
    EXPECT_EQ(e.subtitle.text(), want[i].subtitle);
    // Compared through rgba(), that is at 8 bits a channel; QColor's own == also compares the
    // 16-bit channels it keeps inside.
    EXPECT_EQ(e.color.rgba(), want[i].colour.rgba());
    EXPECT_EQ(e.icon, want[i].icon);
    // Entries carry a full date and time, so the clock text alone would not notice an entry placed
    // on another day.
    EXPECT_EQ(e.time.toQDate(), QDate(2026, 3, 5));
    const QWidget* row = page->rows().at(i);
    EXPECT_EQ(shown(row, "timelineTime"), QStringList{want[i].time});
    EXPECT_EQ(shown(row, "timelineTitle"), QStringList{want[i].title});
    EXPECT_EQ(shown(row, "timelineSubtitle"), QStringList{want[i].subtitle});
    // The line down to the next row, none after the last.
    EXPECT_EQ(row->findChild<QWidget*>("timelineLine") != nullptr, i < 5);
  }
  // The table above takes its blue from AppColors::primary, so a changed constant would pass
  // there; this literal pins the value itself.
  EXPECT_EQ(page->entries().at(2).color, QColor(0x15, 0x65, 0xC0));
  AppFonts::ensureLoaded();
  // The fonts have to be loaded before this line, or Qt would resolve the request to some other
  // font and the glyph checks would say nothing about the icon font.
  const QRawFont font = QRawFont::fromFont(AppFonts::iconFont(24));
  for (const AppIcon icon :
       {AppIcons::groups, AppIcons::localCafe, AppIcons::smartToy, AppIcons::person, AppIcons::menuBook}) {
    EXPECT_TRUE(font.supportsCharacter(static_cast<uint>(icon.codepoint)))
        << static_cast<uint>(icon.codepoint);
  }

  // The rows follow the language switch.
  AppLocale::setHindi(true);
  // Rows are fetched again after the switch rather than kept from before it, so the checks hold
  // whether the page updates its rows or builds new ones.
  EXPECT_EQ(shown(page->rows().at(0), "timelineTitle"), QStringList{"सभा शुरू"});
  EXPECT_EQ(shown(page->rows().at(2), "timelineSubtitle"), QStringList{"AI टीचर"});
  EXPECT_EQ(shown(page->rows().at(5), "timelineTitle"), QStringList{"अवकाश ख़त्म"});
}

TEST_F(TodayTimelinePageTest, TeachersAreLabelledAndColouredByWhoTakesThePeriod) {
  struct Case {
    QString teacher;
    QString label;
    QRgb colour;
    AppIcon icon;
  };
  // Surrounding blanks are ignored when deciding who teaches, so "  AI Teacher " is the AI and "
  // " is nobody. Case does matter: "ai teacher" is treated as a person's name. A person's name is
  // shown as stored, with the leading blank of " Mrs Rao" kept.
  const Case cases[] = {
      {"  AI Teacher ", "AI Teacher", AppColors::primary, AppIcons::smartToy},
      {"   ", "No teacher assigned", teacher, AppIcons::person},
      {"", "No teacher assigned", teacher, AppIcons::person},
      {"ai teacher", "ai teacher", teacher, AppIcons::person},
      {" Mrs Rao", " Mrs Rao", teacher, AppIcons::person},
  };
  const kit::LocalDateTime now(2026, 3, 5, 12, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.teacher.toStdString());
    // entriesFor works from its arguments alone, so no page or stored week is needed; the empty
    // list stands for no finished chapters.
    const QList<TimelineEntry> entries =
        TodayTimelinePage::entriesFor({timelinePeriod(1, "Hindi", 10, 0, 10, 40, c.teacher)}, {}, now);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).title.text(), "Hindi Started");
    EXPECT_EQ(entries.at(0).subtitle.text(), c.label);
    EXPECT_EQ(entries.at(0).color, timelineColour(c.colour));
    EXPECT_EQ(entries.at(0).icon, c.icon);
    // The completion shows the range whoever teaches.
    EXPECT_EQ(entries.at(1).subtitle.text(), "10:00 – 10:40");
  }
  AppLocale::setHindi(true);
  EXPECT_EQ(TodayTimelinePage::entriesFor({timelinePeriod(1, "Hindi", 10, 0, 10, 40, " ")}, {}, now)
                .at(0)
                .subtitle.text(),
            "कोई टीचर नहीं");
}

TEST_F(TodayTimelinePageTest, ADayWithNothingScheduledOrTaughtShowsOnlyTheEmptyText) {
  storeThursday({});
  struct Case {
    const char* name;
    int day;
  };
  // Each pass logs a chapter for the day before its own, and the log is kept between passes. In
  // the second pass, on the 5th, it therefore holds chapters of the 4th and of the 7th, so both an
  // earlier and a later day have to be left out.
  for (const Case& c : {Case{"Sunday", 8}, Case{"a day without periods", 5}}) {
    SCOPED_TRACE(c.name);
    setDay(c.day);
    // A chapter finished on another day is not today's.
    ASSERT_TRUE(
        AiTeachingAnalyticsService().append(finishedAt(kit::LocalDateTime(2026, 3, c.day - 1, 11, 0), 1, 2)));
    TodayTimelinePage* page = open();
    EXPECT_TRUE(page->entries().isEmpty());
    EXPECT_TRUE(page->rows().isEmpty());
    auto* empty = page->findChild<QWidget*>("timelineEmpty");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    // The list is not merely hidden on an empty day; it is not created.
    EXPECT_EQ(page->findChild<QWidget*>("timelineList"), nullptr);
  }
  // A Sunday has no periods even when a week would give it some.
  storeThursday(morning());
  setDay(8);
  EXPECT_TRUE(open()->entries().isEmpty());
}

TEST_F(TodayTimelinePageTest, ChaptersFinishedTodayJoinThePeriodsByTime) {
  storeThursday(morning());
  const AiTeachingAnalyticsService log;
  // Logged before open(), so the page finds both chapters when it is built. 08:50 falls inside
  // Maths and has to split its start from its completion, while 09:30 comes after the last period.
  ASSERT_TRUE(log.append(finishedAt(kit::LocalDateTime(2026, 3, 5, 8, 50), 2, 3)));
  ASSERT_TRUE(log.append(finishedAt(kit::LocalDateTime(2026, 3, 5, 9, 30), 0, 0)));
  TodayTimelinePage* page = open();
  QStringList titles;
  for (const TimelineEntry& e : page->entries())
    titles << TodayTimelinePage::clockText(e.time) + " " + e.title.text();
  EXPECT_EQ(titles,
            (QStringList{"08:00 Assembly Started", "08:20 Assembly Completed", "08:20 Maths Started",
                         "08:50 Science chapter finished", "09:05 Maths Completed", "09:05 Break Started",
                         "09:25 Break Completed", "09:30 Science chapter finished"}));
  // Held by reference across the language switch below. That works only while the switch leaves
  // the entries in place, and it shows that text() resolves the language at each call, not when
  // the entry is made.
  const TimelineEntry& quizzed = page->entries().at(3);
  EXPECT_EQ(quizzed.subtitle.text(), "Light · 25 min · Quiz 2/3");
  EXPECT_EQ(quizzed.color, timelineColour(chapterFinished));
  EXPECT_EQ(quizzed.icon, AppIcons::menuBook);
  // With a quiz total of 0 the quiz part is left out, rather than shown as 0/0.
  EXPECT_EQ(page->entries().at(7).subtitle.text(), "Light · 25 min");
  AppLocale::setHindi(true);
  EXPECT_EQ(quizzed.title.text(), "Science चैप्टर पूरा हुआ");
  EXPECT_EQ(quizzed.subtitle.text(), "Light · 25 मिनट · क्विज़ 2/3");
}

TEST_F(TodayTimelinePageTest, ARowOpensItsDetailAndTheListFollowsTheWeek) {
  storeThursday(morning());
  TodayTimelinePage* page = open();
  // Row 2 is the start of Maths, after the two Assembly entries.
  QTest::mouseClick(page->rows().at(2), Qt::LeftButton);
  drainEvents();
  AppDialog* detail = dialog();
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->titleText()->text(), "Maths Started");
  EXPECT_EQ(detail->findChild<AppText*>("timelineDetailTime")->text(), "Time: 08:20");
  EXPECT_EQ(detail->findChild<AppText*>("timelineDetailSubtitle")->text(), "AI Teacher");
  AppLocale::setHindi(true);
  // The dialog is already open here, so its texts have to follow the switch as the rows do.
  EXPECT_EQ(detail->findChild<AppText*>("timelineDetailTime")->text(), "समय: 08:20");
  detail->button(0)->click();
  drainEvents();
  EXPECT_EQ(dialog(), nullptr);
  AppLocale::setHindi(false);

  // A week saved while the page is open is shown at once.
  lumora::test::signInAs(*container, UserRole::teacher);
  // The teacher session is needed because changing a week is refused to anyone who is not staff.
  // The new list replaces Thursday as a whole: six entries become the two of one Hindi period.
  await(read(timetableProvider).applyToDays({3}, {timelinePeriod(1, "Hindi", 8, 0, 8, 40, "Mrs Rao")}));
  drainEvents();
  ASSERT_EQ(page->entries().size(), 2);
  EXPECT_EQ(page->entries().at(0).title.text(), "Hindi Started");
  EXPECT_EQ(page->rows().size(), 2);
}

}  // namespace

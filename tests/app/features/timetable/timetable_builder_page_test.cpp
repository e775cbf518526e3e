// The timetable builder page: loading a class's Monday, the day's figures and hint, the slot list and
// its drag, saving to the chosen days, the time pickers, templates and the magic build, and what a
// session that is not staff may do.
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/signed_in_home.h"
#include "features/timetable/data/generator_inputs.h"
#include "features/timetable/domain/timetable_template.h"
#include "features/timetable/presentation/pages/timetable_builder/add_slot_sheet.h"
#include "features/timetable/presentation/pages/timetable_builder/magic_build_dialog.h"
#include "features/timetable/presentation/pages/timetable_builder/slot_list.h"
#include "features/timetable/presentation/pages/timetable_builder/slot_tile.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/time_picker_dialog.h"

#include "timetable_builder_fixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QMouseEvent>

namespace {

using namespace timetable_builder_test;

// A Monday from 07:00 to 13:00 whose two periods leave `remaining` minutes unused between them (or
// overlap by its amount when it is negative).
QList<Period> mondayLeaving(int remaining) {
  // Maths is fixed at 12:00, which is 300 minutes after 07:00. For 15 left over, Hindi gets 285
  // minutes and ends at 7 + 4 hours and 45 minutes, 11:45; for -15 it gets 315 and ends at 12:15,
  // running into Maths. The day itself stays 360 minutes long in both cases.
  const int first = 300 - remaining;
  return {timedPeriod(1, "Hindi", 7, 0, 7 + first / 60, first % 60), timedPeriod(2, "Maths", 12, 0, 13, 0)};
}

// Order and number of slots in one comparable list; durations and teachers are left to other
// checks.
QStringList labels(const QList<SlotDraft>& drafts) {
  QStringList out;
  for (const SlotDraft& s : drafts) out << s.label;
  return out;
}

class TimetableBuilderPage : public TimetableBuilderFixture {
 protected:
  // The subtitles hold the computed times, so comparing them checks the times of the whole list
  // and not just its order.
  static QStringList tileSubtitles(AutoTimetableBuilderPage* page) {
    QStringList out;
    for (SlotTile* tile : page->slotList()->tiles()) out << tile->subtitleText();
    return out;
  }
  // Presses the handle of tile `from` and lets it go a little below (or above) the middle of tile `over`.
  static void drag(AutoTimetableBuilderPage* page, int from, int over, bool below = true) {
    // Mouse events carry a position in the handle's own coordinates and a global one. The drop
    // point is worked out in the list, turned global, then mapped back to the handle for the move
    // and the release. Four pixels either side of the target's middle decide whether the slot
    // lands after or before it.
    SlotList* list = page->slotList();
    QWidget* handle = list->tiles()[from]->dragHandle();
    const QPoint grip = handle->rect().center();
    const QRect target = list->tiles()[over]->geometry();
    const QPoint drop =
        list->mapToGlobal(QPoint(target.center().x(), target.center().y() + (below ? 4 : -4)));
    QMouseEvent press(QEvent::MouseButtonPress, grip, handle->mapToGlobal(grip), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(handle, &press);
    QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(drop), drop, Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &move);
    // Looked at between move and release, the time in which the marker can show. A page that may
    // not be edited must not show it, so this same helper also serves the read-only test.
    EXPECT_EQ(list->findChild<QWidget*>("slotDropMarker")->isVisibleTo(list), page->canEdit());
    QMouseEvent release(QEvent::MouseButtonRelease, handle->mapFromGlobal(drop), drop, Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(handle, &release);
    // Tiles fetched before a drop should not be used after it; callers ask the page for them
    // again.
    drainEvents();
  }
  // Whether saving is open is read from the button's action, not from its enabled flag.
  static bool saveEnabled(AutoTimetableBuilderPage* page) { return page->saveButton()->hasAction(); }
  static void pressSave(AutoTimetableBuilderPage* page) {
    page->saveButton()->click();
    drainEvents();
  }
  // Opens the time picker of the page's start (or end), chooses `time` and confirms it.
  static void pickSchoolTime(AutoTimetableBuilderPage* page, bool start, QTime time) {
    (start ? page->startButton() : page->endButton())->button()->click();
    // The picker is looked up after the events are drained, so that an opening queued by the click
    // has been carried out.
    drainEvents();
    AppDialog* picker = dialog("timePicker");
    ASSERT_TRUE(picker);
    qobject_cast<TimePickerFields*>(picker->content())->choose(time);
    // In the dialogs used here button 0 cancels and button 1 confirms.
    answer(picker, 1);
  }
};

TEST_F(TimetableBuilderPage, FiguresAndHintFollowTheTimeLeft) {
  struct Case {
    int remaining;
    const char* remainingText;
    const char* line;
    bool savable;
  };
  // Start and end come from the stored Monday, so the total is 360 throughout and the used time is
  // 360 less the remainder, 345 in the first case. A remainder of 0 can be saved and a negative
  // one cannot. 85 and 95 are split into 5 and the rest, 3 is too short for a period, and 47 gets
  // no hint at all.
  const Case cases[] = {
      {15, "15 min", "💡 You can add one more 15-minute period.", true},
      {0, "0 min", "", true},
      {-15, "-15 min", "⚠️ School time is over — remove or shorten a period before saving.", false},
      {85, "85 min", "💡 Try 5 + 80 minutes for the remaining time.", true},
      {95, "95 min", "💡 Try 5 + 90 minutes for the remaining time.", true},
      {3, "3 min", "💡 3 minutes remaining — not enough for a standard period.", true},
      {47, "47 min", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remaining);
    // Stored before open(), which invalidates the builder's provider: that is why each round sees
    // its own week although router and window are reused.
    storeWeek("Class_8", {{0, mondayLeaving(c.remaining)}});
    AutoTimetableBuilderPage* page = open();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->start(), (TimeOfDay{7, 0}));
    EXPECT_EQ(page->end(), (TimeOfDay{13, 0}));
    EXPECT_EQ(page->summaryValue(0), "360 min");
    EXPECT_EQ(page->summaryValue(1), QString::number(360 - c.remaining) + " min");
    EXPECT_EQ(page->summaryValue(2), c.remainingText);
    EXPECT_EQ(page->summaryLine(), QString::fromUtf8(c.line));
    EXPECT_EQ(saveEnabled(page), c.savable);
    const QList<AppText*> figures = page->summaryBar()->findChildren<AppText*>("timetableFigure");
    ASSERT_EQ(figures.size(), 3);
    // The third figure is the time left, the one that turns red when it falls below zero.
    EXPECT_EQ(figures[2]->options().color, c.remaining < 0 ? AppColors::danger : AppColors::onSurface);
  }
  AppLocale::setHindi(true);
  // The page of the last case is still open, hence 47 minutes.
  EXPECT_EQ(page()->summaryValue(2), "47 मिनट");
}

TEST_F(TimetableBuilderPage, AClassWithoutAStoredWeekOpensOnTheDefaultMonday) {
  AutoTimetableBuilderPage* page = open();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->start(), (TimeOfDay{8, 0}));
  EXPECT_EQ(page->end(), (TimeOfDay{13, 40}));
  // Nine slots from 08:00 to 13:40 fill all 340 minutes, which is why nothing is left over. Times
  // follow from the order: Assembly takes 20 minutes, so Hindi starts at 08:20 and its 45 minutes
  // end at 09:05.
  EXPECT_EQ(labels(page->slotDrafts()), QStringList({"Assembly", "Hindi", "Maths", "Break", "Science",
                                                     "Social", "Break", "English", "Computer"}));
  // The buttons show a 12-hour clock, the tiles a 24-hour one.
  EXPECT_EQ(page->startButton()->button()->label(), "Start: 8:00 AM");
  EXPECT_EQ(page->endButton()->button()->label(), "End: 1:40 PM");
  EXPECT_EQ(page->summaryValue(2), "0 min");
  // Monday to Saturday are ticked to begin with, so a plain save writes six days.
  EXPECT_EQ(page->days(), QList<int>({0, 1, 2, 3, 4, 5}));
  const QList<SlotTile*> tiles = page->slotList()->tiles();
  ASSERT_EQ(tiles.size(), 9);
  EXPECT_EQ(tiles[1]->titleText(), "Hindi");
  EXPECT_EQ(tiles[1]->subtitleText(), "08:20 – 09:05  ·  45 min  ·  AI Teacher");
  // An assembly has no teacher part, whereas a lesson falls back to the AI teacher.
  EXPECT_EQ(tiles[0]->subtitleText(), "08:00 – 08:20  ·  20 min");
  EXPECT_EQ(tiles[1]->accent(), slotColor(page->slotDrafts()[1]));
  EXPECT_FALSE(page->emptyText()->isVisibleTo(page));
  AppLocale::setHindi(true);
  // `tiles` was fetched before the switch, so the existing tiles have to change their text;
  // rebuilding the list on a language change would leave these pointers dangling.
  EXPECT_EQ(tiles[1]->subtitleText(), "08:20 – 09:05  ·  45 मिनट  ·  AI शिक्षक");
}

TEST_F(TimetableBuilderPage, SavingLaysTheDayBackToBackOnTheTickedDaysOnly) {
  // Tuesday and Saturday start with another lesson, so the test can tell a day that was
  // overwritten from one that was empty before.
  const QList<Period> tuesday = {timedPeriod(1, "Games", 9, 0, 10, 0)};
  storeWeek("Class_8", {{0, mondayLeaving(15)}, {1, tuesday}, {5, tuesday}});
  AutoTimetableBuilderPage* page = open();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->summaryValue(2), "15 min") << "the stored gap counts as time left";
  // The chip is ticked already, so this click takes Monday out. The page goes on showing Monday's
  // slots; the ticks decide just where they are written.
  click(page->dayChips()[0]);
  EXPECT_EQ(page->days(), QList<int>({1, 2, 3, 4, 5}));
  EXPECT_FALSE(page->dayChips()[0]->isSelected());
  pressSave(page);

  const std::optional<WeeklyTimetable> week = storedWeek("Class_8");
  ASSERT_TRUE(week);
  ASSERT_TRUE(week->schedule.find(0));
  EXPECT_EQ(*week->schedule.find(0), mondayLeaving(15)) << "Monday keeps its old layout";
  for (int day = 1; day <= 5; ++day) {
    SCOPED_TRACE(day);
    ASSERT_TRUE(week->schedule.find(day));
    const QList<Period>& periods = *week->schedule.find(day);
    ASSERT_EQ(periods.size(), 2);
    // Only order and duration of the slots go into a save: 285 minutes from 07:00 end at 11:45,
    // and the next 60 follow directly, to 12:45. The 15 minutes that lay between them move to the
    // end of the day.
    EXPECT_EQ(periods[0].startTime() + "-" + periods[0].endTime(), "07:00-11:45");
    EXPECT_EQ(periods[1].startTime() + "-" + periods[1].endTime(), "11:45-12:45") << "the gap is closed";
    // The stored lesson named no teacher; saving writes the AI teacher into it.
    EXPECT_EQ(periods[1].teacherName, "AI Teacher");
  }
  // The message is looked up on the window, not on the page, since the page is gone by now.
  ASSERT_TRUE(AppSnackBar::current(window.get()));
  EXPECT_EQ(AppSnackBar::current(window.get())->text(), "Timetable saved ✓");
  EXPECT_EQ(AppSnackBar::current(window.get())->background(), AppColors::color(AppColors::success));
  EXPECT_EQ(router->currentLocation(), "/home") << "the page closes after a save";

  // The earlier pointer died with the closed page. The new page ticks all six days again: the
  // choice of days is not kept between openings.
  page = open();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->summaryValue(2), "15 min") << "it reopens on Monday's old layout";
  EXPECT_EQ(page->days(), QList<int>({0, 1, 2, 3, 4, 5}));
}

TEST_F(TimetableBuilderPage, ASaveOnAPageAloneOnTheStackGoesToTheRolesHome) {
  AutoTimetableBuilderPage* page = open();
  ASSERT_TRUE(page);
  // go() replaces the stack where push() adds to it, so no page is left below the builder for a
  // save to return to.
  router->go("/timetable");
  drainEvents(10);
  ASSERT_EQ(router->stack().size(), 1);
  // The route built a new page, so the pointer from open() must not be used any more.
  page = this->page();
  ASSERT_TRUE(page);
  pressSave(page);
  drainEvents(10);
  // The expected place is asked of signedInHome for the current session, so the test holds
  // whatever home the role has.
  const std::optional<QString> home = signedInHome(&read(authSessionProvider).state());
  ASSERT_TRUE(home);
  EXPECT_EQ(router->currentLocation(), *home);
  EXPECT_TRUE(storedWeek("Class_8"));
}

TEST_F(TimetableBuilderPage, NothingIsSavedWithoutSlotsOrDays) {
  // A stored Monday with no periods is not the same as no stored week: it opens empty from 07:00
  // to 13:00 and does not bring in the default Monday.
  storeWeek("Class_8", {{0, {}}});
  AutoTimetableBuilderPage* page = open();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->slotDrafts().isEmpty());
  EXPECT_EQ(page->start(), (TimeOfDay{7, 0}));
  EXPECT_EQ(page->end(), (TimeOfDay{13, 0}));
  EXPECT_TRUE(page->emptyText()->isVisibleTo(page));
  EXPECT_EQ(page->emptyText()->text(),
            "Add a period, break, lunch or assembly below —\nor pick a template above.");
  EXPECT_FALSE(saveEnabled(page));
  // Called directly to get past the button: save() itself has to stop when there are no slots, and
  // the page has to stay open.
  page->save();
  drainEvents();
  EXPECT_EQ(router->currentLocation(), "/timetable");

  storeWeek("Class_8", {{0, mondayLeaving(0)}});
  page = open();
  ASSERT_TRUE(page);
  EXPECT_TRUE(saveEnabled(page));
  // All days start ticked, so one click on each leaves none. The slots are still there, which
  // shows that missing days alone close the save.
  for (ChoiceChip* chip : page->dayChips()) click(chip);
  EXPECT_TRUE(page->days().isEmpty());
  EXPECT_FALSE(saveEnabled(page));
}

TEST_F(TimetableBuilderPage, AFailedSaveSaysSoAndKeepsTheSlots) {
  storeWeek("Class_8", {{0, mondayLeaving(15)}});
  AutoTimetableBuilderPage* page = open();
  ASSERT_TRUE(page);
  // Kept as raw text, so that any rewrite of the stored week would show, even one that reads back
  // as equal periods.
  const QString before = settings().get(TimetableNotifier::storageKey("school_001", "Class_8")).toString();
  // The session ends up as a student's while the page is open: the service refuses the week.
  lumora::test::signInAs(*container, UserRole::student);
  page->save();
  drainEvents();
  ASSERT_TRUE(AppSnackBar::current(window.get()));
  EXPECT_EQ(AppSnackBar::current(window.get())->text(),
            "Timetable not saved: Only staff can change the timetable.");
  EXPECT_EQ(AppSnackBar::current(window.get())->background(), AppColors::color(AppColors::danger));
  EXPECT_EQ(router->currentLocation(), "/timetable");
  // The slots stay on the page after the refusal, so the user's work is not lost and the save can
  // be tried again.
  EXPECT_EQ(page->slotDrafts().size(), 2);
  EXPECT_EQ(settings().get(TimetableNotifier::storageKey("school_001", "Class_8")).toString(), before);
}

TEST_F(TimetableBuilderPage, DraggingMovesASlotAndEveryTimeFollows) {
  storeWeek("Class_8", {{0,
                         {timedPeriod(1, "Hindi", 8, 0, 8, 40), timedPeriod(2, "Maths", 8, 40, 9, 10),
                          timedPeriod(3, "Science", 9, 10, 9, 30)}}});
  AutoTimetableBuilderPage* page = open();
  ASSERT_TRUE(page);
  // The three durations differ, 40, 30 and 20, so each order gives its own times. With Hindi last,
  // Maths runs 08:00 to 08:30, Science to 08:50 and Hindi to 09:30; start and end of the day do
  // not move.
  drag(page, 0, 2);
  EXPECT_EQ(labels(page->slotDrafts()), QStringList({"Maths", "Science", "Hindi"}));
  EXPECT_EQ(tileSubtitles(page),
            QStringList({"08:00 – 08:30  ·  30 min  ·  AI Teacher", "08:30 – 08:50  ·  20 min  ·  AI Teacher",
                         "08:50 – 09:30  ·  40 min  ·  AI Teacher"}));
  // A drop on its own place changes nothing; above the first tile's middle it comes first.
  drag(page, 1, 1);
  EXPECT_EQ(labels(page->slotDrafts()), QStringList({"Maths", "Science", "Hindi"}));
  // Dropped just above the middle of the first tile, which is the one way to reach the first
  // place: below its middle the slot would come second.
  drag(page, 2, 0, false);
  EXPECT_EQ(labels(page->slotDrafts()), QStringList({"Hindi", "Maths", "Science"}));
  EXPECT_EQ(page->slotList()->tiles()[0]->subtitleText(), "08:00 – 08:40  ·  40 min  ·  AI Teacher");
}

TEST_F(TimetableBuilderPage, TileButtonsChangeTheDurationOrRemoveTheSlot) {
  storeWeek("Class_8", {{0, {timedPeriod(1, "Hindi", 8, 0, 8, 40), timedPeriod(2, "Maths", 8, 40, 9, 10)}}});
  AutoTimetableBuilderPage* page = open();
  ASSERT_TRUE(page);
  click(page->slotList()->tiles()[0]->durationButton());
  AppDialog* durations = dialog("duration");
  ASSERT_TRUE(durations);
  EXPECT_EQ(durations->content()->findChildren<ChoiceChip*>().size(), 17);
  // Choosing a duration is also the confirmation: the dialog closes without a further button.
  click(durations->content()->findChild<ChoiceChip*>("durationOption_55"));
  EXPECT_EQ(dialog("duration"), nullptr);
  EXPECT_EQ(page->slotDrafts()[0].durationMinutes, 55);
  // Hindi now ends at 08:55, so Maths moves 15 minutes later and keeps its own 30.
  EXPECT_EQ(page->slotList()->tiles()[1]->subtitleText(), "08:55 – 09:25  ·  30 min  ·  AI Teacher");

  click(page->slotList()->tiles()[0]->durationButton());
  closeDialogs();
  EXPECT_EQ(page->slotDrafts()[0].durationMinutes, 55) << "a dismissed dialog changes nothing";

  click(page->slotList()->tiles()[0]->removeButton());
  EXPECT_EQ(labels(page->slotDrafts()), QStringList({"Maths"}));
  // The first slot always takes the start of the day, so Maths moves up to 08:00 rather than
  // leaving a hole where Hindi was.
  EXPECT_EQ(page->slotList()->tiles()[0]->subtitleText(), "08:00 – 08:30  ·  30 min  ·  AI Teacher");
}

TEST_F(TimetableBuilderPage, AddingAndEditingGoThroughTheSheet) {
  storeWeek("Class_8", {{0, {timedPeriod(1, "Hindi", 8, 0, 8, 40)}}});
  AutoTimetableBuilderPage* page = open();
  ASSERT_TRUE(page);
  click(page->addButtons()[2]);  // + Lunch
  // The sheet is a child of the window, not a top-level dialog, so dialog() would not find it.
  auto* sheet = window->findChild<AddSlotSheet*>();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->type(), SlotType::lunch);
  sheet->chooseDuration(20);
  sheet->submit();
  drainEvents();
  // A new slot goes to the end of the list, whatever its kind.
  ASSERT_EQ(page->slotDrafts().size(), 2);
  EXPECT_EQ(page->slotDrafts()[1],
            (SlotDraft{.type = SlotType::lunch, .label = "Lunch", .durationMinutes = 20}));

  // A tap on a tile edits it in place, keeping its kind.
  click(page->slotList()->tiles()[0]);
  // The sheet of the lunch may still exist, hidden, under the same window. Taking the first match
  // could return that one, so the visible sheet is picked.
  sheet = nullptr;
  for (AddSlotSheet* open : window->findChildren<AddSlotSheet*>()) {
    if (open->isVisible()) sheet = open;
  }
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->isEditing());
  EXPECT_EQ(sheet->labelField()->text(), "Hindi");
  EXPECT_EQ(sheet->duration(), 40);
  // The teacher field counts only with the AI teacher box off, so the box is cleared before the
  // name is typed.
  sheet->aiTeacherBox()->setChecked(false);
  sheet->teacherField()->setText("  Mrs. Rao  ");
  sheet->submit();
  drainEvents();
  // The name is trimmed when submitted, and the slot is replaced at index 0 while the lunch stays
  // behind it.
  EXPECT_EQ(
      page->slotDrafts()[0],
      (SlotDraft{.type = SlotType::normal, .label = "Hindi", .durationMinutes = 40, .teacher = "Mrs. Rao"}));
  EXPECT_EQ(page->slotList()->tiles()[0]->subtitleText(), "08:00 – 08:40  ·  40 min  ·  Mrs. Rao");
  EXPECT_EQ(page->slotList()->tiles()[0]->accent(), QColor(AppColors::primary))
      << "a lesson with its teacher is blue";
}

TEST_F(TimetableBuilderPage, TheSlotSheetOffersTheSchoolsTeachers) {
  lumora::test::signInAs(*container, UserRole::teacher);
  // An empty result means that the teacher was added; a value would be the error. The session is
  // set before this call, as open() would sign in too late for it.
  ASSERT_EQ(read(teacherRosterProvider).addTeacher("Mr. Iyer"), std::nullopt);
  AutoTimetableBuilderPage* page = open();
  ASSERT_TRUE(page);
  click(page->addButtons()[0]);  // + Period
  auto* sheet = window->findChild<AddSlotSheet*>();
  ASSERT_TRUE(sheet);
  // The names reach the sheet some time after it opens, so the test waits for the first chip
  // instead of reading at once.
  ASSERT_TRUE(spinUntil([sheet] { return !sheet->teacherChips().isEmpty(); }));
  EXPECT_EQ(sheet->teacherChips().front()->label(), "Mr. Iyer");
  sheet->aiTeacherBox()->setChecked(false);
  EXPECT_TRUE(sheet->showsTeacherChoice());
}

TEST_F(TimetableBuilderPage, ChangingTheClassDropsUnsavedSlotsAndKeepsTheDays) {
  storeWeek("Class_9", {{0, mondayLeaving(15)}});
  AutoTimetableBuilderPage* page = open();
  ASSERT_TRUE(page);
  // Class_8 has no stored week here, so this takes one slot from the default nine.
  click(page->slotList()->tiles()[0]->removeButton());
  click(page->dayChips()[5]);
  EXPECT_EQ(page->slotDrafts().size(), 8);
  EXPECT_EQ(page->classSelector()->values().size(), 12);
  EXPECT_EQ(page->classSelector()->comboBox()->itemText(7), "Class 8");

  ASSERT_TRUE(page->classSelector()->choose("Class_9"));
  drainEvents();
  EXPECT_EQ(read(selectedTimetableClassProvider).state(), "Class_9");
  EXPECT_EQ(labels(page->slotDrafts()), QStringList({"Hindi", "Maths"}));
  EXPECT_EQ(page->end(), (TimeOfDay{13, 0}));
  // Saturday was taken out on Class_8 and stays out: the ticked days belong to the page and not to
  // the class.
  EXPECT_EQ(page->days(), QList<int>({0, 1, 2, 3, 4}));

  ASSERT_TRUE(page->classSelector()->choose("Class_8"));
  drainEvents();
  EXPECT_EQ(page->slotDrafts().size(), 9) << "the removed slot was never saved";

  // The class stays chosen: the page opens on it again.
  ASSERT_TRUE(page->classSelector()->choose("Class_9"));
  // open() throws away the builder's state but not the selected class, which lives in a provider
  // of its own; that is how the choice outlasts the page.
  page = open();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->classSelector()->value(), "Class_9");
  EXPECT_EQ(labels(page->slotDrafts()), QStringList({"Hindi", "Maths"}));
}

TEST_F(TimetableBuilderPage, PickedSchoolTimesSnapToFiveMinutes) {
  storeWeek("Class_8", {{0, mondayLeaving(15)}});
  AutoTimetableBuilderPage* page = open();
  ASSERT_TRUE(page);
  // Picked times go to the nearest multiple of five, so 06:58 becomes 07:00 and 13:12 becomes
  // 13:10.
  pickSchoolTime(page, true, QTime(6, 58));
  EXPECT_EQ(page->start(), (TimeOfDay{7, 0}));
  // The nearest multiple for 23:59 would be midnight, past the end of the day, so the result is
  // held at 23:55.
  pickSchoolTime(page, false, QTime(23, 59));
  EXPECT_EQ(page->end(), (TimeOfDay{23, 55}));
  EXPECT_EQ(page->endButton()->button()->label(), "End: 11:55 PM");
  pickSchoolTime(page, false, QTime(13, 12));
  EXPECT_EQ(page->end(), (TimeOfDay{13, 10}));
  // 07:00 to 13:10 is 370 minutes.
  EXPECT_EQ(page->summaryValue(0), "370 min");

  // A cancelled picker changes nothing; it opens at the time shown.
  page->startButton()->button()->click();
  drainEvents();
  AppDialog* picker = dialog("timePicker");
  ASSERT_TRUE(picker);
  auto* fields = qobject_cast<TimePickerFields*>(picker->content());
  EXPECT_EQ(fields->time(), QTime(7, 0));
  // A time is chosen before cancelling, so the test shows that the choice is dropped and not just
  // that nothing was picked.
  fields->choose(QTime(9, 30));
  answer(picker, 0);
  EXPECT_EQ(page->start(), (TimeOfDay{7, 0}));

  // An end before the start: a negative total, the warning and no hint.
  pickSchoolTime(page, false, QTime(6, 0));
  // 06:00 less 07:00 gives -60: the total is not cut off at zero, and the negative time left is
  // what closes the save.
  EXPECT_EQ(page->summaryValue(0), "-60 min");
  EXPECT_EQ(page->summaryLine(), "⚠️ School time is over — remove or shorten a period before saving.");
  EXPECT_FALSE(saveEnabled(page));
}

TEST_F(TimetableBuilderPage, ATemplateReplacesTheDayAtOnce) {
  AutoTimetableBuilderPage* page = open();
  ASSERT_TRUE(page);
  // Leaves an unsaved change on the page, so the test covers a template that replaces edited slots
  // without asking first.
  click(page->slotList()->tiles()[0]->removeButton());
  // Chip 0 is the magic build, so template n sits at chip n + 1; chip 2 below is
  // kTimetableTemplates[1].
  ASSERT_EQ(page->templateChips().size(), 1 + kTimetableTemplates.size());
  EXPECT_EQ(page->templateChips()[1]->label(), "Government Primary School (1-5)");
  click(page->templateChips()[2]);  // Government Upper Primary (6-8), 07:30 to 13:00
  EXPECT_EQ(page->slotDrafts(), kTimetableTemplates[1].makeSlots());
  EXPECT_EQ(page->startButton()->button()->label(), "Start: 7:30 AM");
  EXPECT_EQ(page->endButton()->button()->label(), "End: 1:00 PM");
  EXPECT_EQ(page->summaryValue(0), "330 min");
  EXPECT_EQ(page->summaryValue(2), "0 min");
}

TEST_F(TimetableBuilderPage, TheMagicBuildProposesALunchAndBuildsOnlyOnBuild) {
  // The day on the page when the dialog opens, and the lunch time the dialog should then propose.
  struct Seed {
    int templateIndex;  // -1: the page's 07:00 to 13:00 of an empty stored Monday
    const char* lunch;
  };
  const Seed seeds[] = {{-1, "Lunch at: 10:15 AM"}, {2, "Lunch at: 11:15 AM"}, {0, "Lunch at: 10:15 AM"}};
  storeWeek("Class_8", {{0, {}}});
  AutoTimetableBuilderPage* page = open();
  ASSERT_TRUE(page);
  for (const Seed& s : seeds) {
    SCOPED_TRACE(s.templateIndex);
    // The template stays applied after the dialog is cancelled, so each seed works on the page as
    // the one before left it. The -1 seed has to come first, while the page is still empty.
    if (s.templateIndex >= 0) click(page->templateChips()[1 + s.templateIndex]);
    click(page->templateChips()[0]);
    AppDialog* magic = dialog("magicBuild");
    ASSERT_TRUE(magic);
    auto* fields = qobject_cast<MagicBuildFields*>(magic->content());
    EXPECT_EQ(fields->lunchAtButton()->button()->label(), s.lunch);
    // Period and lunch lengths start at the same values whatever the day, unlike the lunch time.
    EXPECT_EQ(fields->values().periodLength, 45);
    EXPECT_EQ(fields->values().lunchLength, 30);
    EXPECT_TRUE(fields->lunchSwitch()->isChecked());
    answer(magic, 0);
  }

  // Cancelled after picks: nothing changes.
  const QList<SlotDraft> before = page->slotDrafts();
  // Slots and start are both kept, because the picks below would change both if they leaked out of
  // the dialog.
  const TimeOfDay start = page->start();
  click(page->templateChips()[0]);
  AppDialog* magic = dialog("magicBuild");
  auto* fields = qobject_cast<MagicBuildFields*>(magic->content());
  fields->startButton()->button()->click();
  drainEvents();
  AppDialog* picker = dialog("timePicker");
  ASSERT_TRUE(picker);
  qobject_cast<TimePickerFields*>(picker->content())->choose(QTime(9, 2));
  // Two dialogs are open here, the picker over the magic build. Confirming the picker changes the
  // fields of the dialog below it and not yet the page.
  answer(picker, 1);
  EXPECT_EQ(fields->values().start, (TimeOfDay{9, 2})) << "the dialog's own picks do not snap";
  fields->choosePeriodLength(35);
  answer(magic, 0);
  EXPECT_EQ(page->slotDrafts(), before);
  EXPECT_EQ(page->start(), start);

  // Without lunch: 08:00 to 13:00 in periods of 40.
  click(page->templateChips()[0]);
  magic = dialog("magicBuild");
  // Each opening makes new fields, so the pointer from the cancelled dialog is replaced before it
  // is used again.
  fields = qobject_cast<MagicBuildFields*>(magic->content());
  fields->startButton()->button()->click();
  drainEvents();
  qobject_cast<TimePickerFields*>(dialog("timePicker")->content())->choose(QTime(8, 0));
  answer(dialog("timePicker"), 1);
  fields->endButton()->button()->click();
  drainEvents();
  qobject_cast<TimePickerFields*>(dialog("timePicker")->content())->choose(QTime(13, 0));
  answer(dialog("timePicker"), 1);
  // The second chip is the period length of 40: seven such periods take 280 of the 300 minutes
  // between 08:00 and 13:00.
  click(fields->periodChips()[1]);
  click(fields->lunchSwitch());
  EXPECT_FALSE(fields->showsLunchFields());
  answer(magic, 1);
  EXPECT_EQ(page->start(), (TimeOfDay{8, 0}));
  EXPECT_EQ(page->end(), (TimeOfDay{13, 0}));
  EXPECT_EQ(labels(page->slotDrafts()), QStringList({"Assembly", "Period 1", "Period 2", "Period 3", "Break",
                                                     "Period 4", "Period 5", "Period 6", "Period 7"}));
  // The labels above would not reveal a lunch that carried another name, so the type is checked as
  // well.
  for (const SlotDraft& slot : page->slotDrafts()) EXPECT_NE(slot.type, SlotType::lunch);

  // An end not after the start leaves no slots.
  click(page->templateChips()[0]);
  magic = dialog("magicBuild");
  fields = qobject_cast<MagicBuildFields*>(magic->content());
  fields->endButton()->button()->click();
  drainEvents();
  // The dialog starts from the page's 08:00, so an end of 08:00 makes the day zero minutes long.
  // Build is still accepted, and it replaces the seven-period day with an empty one.
  qobject_cast<TimePickerFields*>(dialog("timePicker")->content())->choose(QTime(8, 0));
  answer(dialog("timePicker"), 1);
  answer(magic, 1);
  EXPECT_TRUE(page->slotDrafts().isEmpty());
  EXPECT_TRUE(page->emptyText()->isVisibleTo(page));
}

TEST_F(TimetableBuilderPage, ASessionThatIsNotStaffSeesTheMondayReadOnly) {
  storeWeek("Class_8", {{0, mondayLeaving(15)}});
  AutoTimetableBuilderPage* page = open(UserRole::student);
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->canEdit());
  EXPECT_EQ(page->slotDrafts().size(), 2);
  // The controls are locked in two ways: chips are disabled, while the buttons checked further
  // down stay without an action.
  for (ChoiceChip* chip : page->templateChips()) EXPECT_FALSE(chip->isEnabled());
  for (ChoiceChip* chip : page->addButtons()) EXPECT_FALSE(chip->isEnabled());
  for (ChoiceChip* chip : page->dayChips()) EXPECT_FALSE(chip->isEnabled());
  EXPECT_FALSE(page->startButton()->button()->hasAction());
  EXPECT_FALSE(page->endButton()->button()->hasAction());
  EXPECT_FALSE(saveEnabled(page));
  for (SlotTile* tile : page->slotList()->tiles()) {
    EXPECT_FALSE(tile->durationButton()->hasAction());
    EXPECT_FALSE(tile->removeButton()->hasAction());
  }
  click(page->slotList()->tiles()[0]);
  // Opening a sheet would be the first sign of an edit; for this session a tap on a tile does
  // nothing.
  EXPECT_EQ(window->findChild<AddSlotSheet*>(), nullptr);
  // The drag helper expects the drop marker to follow canEdit(), so here it also checks that no
  // marker appears.
  drag(page, 0, 1);
  EXPECT_EQ(labels(page->slotDrafts()), QStringList({"Hindi", "Maths"}));

  page->save();
  drainEvents();
  // The 15-minute gap is still there, so Monday was not laid out again. Tuesday is ticked by
  // default and a save that went through would have filled it.
  EXPECT_EQ(*storedWeek("Class_8")->schedule.find(0), mondayLeaving(15));
  EXPECT_EQ(storedWeek("Class_8")->schedule.find(1), nullptr) << "a forced save writes nothing";
  ASSERT_TRUE(AppSnackBar::current(window.get()));
  EXPECT_EQ(AppSnackBar::current(window.get())->text(),
            "Timetable not saved: Only staff can change the timetable.");
}

TEST_F(TimetableBuilderPage, TheGeneratorActionOpensTheGeneratorOnceItsScreenIsBuilt) {
  AutoTimetableBuilderPage* page = open();
  ASSERT_TRUE(page);
  // With the default check the test does not fix whether the button is there, only that the page
  // agrees with ScreenEntries.
  EXPECT_EQ(page->generatorButton() != nullptr, ScreenEntries::shows("/ai_auto_generator"_screen));
  // open() signs in and builds the router only when there is none, so both are dropped to let the
  // second call take another role. The page pointer is dead from here on.
  router.reset();
  window.reset();
  drainEvents();
  // Has to be in place before the page is built. The fixture's TearDown clears it, so later tests
  // get the usual check again.
  ScreenEntries::setCheck([](const QString&) { return true; });
  page = open(UserRole::principal);  // the only role the generator is open to
  ASSERT_TRUE(page && page->generatorButton());
  click(page->generatorButton());
  EXPECT_EQ(router->currentLocation(), "/ai_auto_generator");
  // Home, builder and generator: going back leads to the builder, which a replaced stack would
  // have lost.
  EXPECT_EQ(router->stack().size(), 3) << "pushed on top of the builder";
}

}  // namespace

// The calendar page: its month bar, its event tiles, the upcoming list and the add dialog.
#include "features/calendar/domain/calendar_notifier.h"
#include "features/calendar/presentation/calendar_page.h"
#include "kit/box_store.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include "school_day_fixture.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLineEdit>

namespace {

using namespace school_day_test;

// Opens the page through its route and works its widgets by object name, so renaming a widget
// breaks these tests.
class CalendarPageTest : public SchoolDayTest {
 protected:
  // Stored events have to be put before this call where a test needs its own list. The principal
  // is the default because adding needs a staff role.
  CalendarPage* openCalendar(UserRole role = UserRole::principal) {
    openRoute("/calendar", {1280, 720}, role);
    return shown<CalendarPage>();
  }
  // The texts of all labels with this name, in child order. The month's tiles come before the
  // upcoming ones, and an event in both lists appears twice.
  static QStringList texts(QWidget* page, const char* name) {
    QStringList out;
    for (AppText* t : page->findChildren<AppText*>(name)) out << t->text();
    return out;
  }
  // Fills the form and presses button 1, which saves. The type is chosen by its stored value, such
  // as "exam", not by its label. Saving finishes later, so callers drain the events before they
  // look at the outcome.
  static AppDialog* saveWith(AppDialog* dialog, const QString& title, const QString& titleHi,
                             const QString& type) {
    dialog->findChild<TextField*>("addEventTitleBox")->edit()->setText(title);
    dialog->findChild<TextField*>("addEventTitleHiBox")->edit()->setText(titleHi);
    EXPECT_TRUE(dialog->findChild<SelectBox*>("addEventTypeBox")->choose(type));
    dialog->button(1)->click();
    return dialog;
  }
};

}  // namespace

TEST_F(CalendarPageTest, TheMonthBarMovesAcrossYearEnds) {
  CalendarPage* page = openCalendar();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->findChild<AppText*>("calendarMonth")->text(), "Mar 2026");
  // Nine steps from March reach December of the same year; the tenth crosses into January 2027.
  for (int i = 0; i < 9; ++i) page->findChild<IconButton*>("calendarNextMonth")->click();
  EXPECT_EQ(page->findChild<AppText*>("calendarMonth")->text(), "Dec 2026");
  page->findChild<IconButton*>("calendarNextMonth")->click();
  EXPECT_EQ(page->findChild<AppText*>("calendarMonth")->text(), "Jan 2027");
  // Thirteen steps back from January 2027 cross two year ends: twelve reach January 2026 and one
  // more December 2025.
  for (int i = 0; i < 13; ++i) page->findChild<IconButton*>("calendarPreviousMonth")->click();
  EXPECT_EQ(page->findChild<AppText*>("calendarMonth")->text(), "Dec 2025");
  // In Hindi too the month reads in English.
  AppLocale::setHindi(true);
  EXPECT_EQ(page->monthLabel(), "Dec 2025");
}

TEST_F(CalendarPageTest, TilesShowBothTitlesTheDayAndTheReminderOnlyInTheUpcomingList) {
  // The exam lies at midnight on 1 March and is already past, so it shows in the month alone. The
  // meeting has no Hindi title, so its title fills both halves of the tile.
  settings().put(
      CalendarNotifier::kKey,
      R"([{"id":"pm","title":"Parents <b>Meeting</b>","date":"2026-03-05T00:00:00.000","type":"festival"},)"
      R"({"id":"h","title":"Holi","titleHi":"होली","date":"2026-03-04T00:00:00.000","type":"holiday",)"
      R"("reminderEnabled":false},)"
      R"({"id":"x","title":"Old exam","titleHi":"पुरानी परीक्षा","date":"2026-03-01T00:00:00.000","type":"exam"}])");
  CalendarPage* page = openCalendar();
  ASSERT_TRUE(page);
  // Three tiles of the month in date order, then the two upcoming ones.
  EXPECT_EQ(texts(page, "calendarEventTitle"),
            (QStringList{"पुरानी परीक्षा / Old exam", "होली / Holi",
                         "Parents <b>Meeting</b> / Parents <b>Meeting</b>", "होली / Holi",
                         "Parents <b>Meeting</b> / Parents <b>Meeting</b>"}));
  // The first three are the month's tiles. The stored type "festival" is unknown and shows the
  // label of a school event.
  EXPECT_EQ(texts(page, "calendarEventDay").mid(0, 3),
            (QStringList{"1/3/2026 · परीक्षा", "4/3/2026 · अवकाश", "5/3/2026 · स्कूल कार्यक्रम"}));
  for (AppText* title : page->findChildren<AppText*>("calendarEventTitle")) {
    // Titles are typed by people; as plain text the <b> shows as written and is not taken for
    // markup.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
  }
  // One bell: the upcoming Parents Meeting; Holi asks for no reminder, the month list shows none.
  EXPECT_EQ(page->findChildren<QWidget*>("calendarEventReminder").size(), 1);
  const QList<QWidget*> meeting = page->findChildren<QWidget*>("calendarEvent:pm");
  ASSERT_EQ(meeting.size(), 2);
  EXPECT_FALSE(meeting[0]->findChild<QWidget*>("calendarEventReminder")) << "the month's tile";
  EXPECT_TRUE(meeting[1]->findChild<QWidget*>("calendarEventReminder")) << "the upcoming tile";

  page->findChild<IconButton*>("calendarNextMonth")->click();
  EXPECT_EQ(texts(page, "calendarMonthEmpty"), QStringList{"No events this month."});
  // With the clock at 20 March, stepping back to March works out the upcoming list again, and the
  // events of the 4th and 5th are now past.
  clock.clock.setNowMicros(localMicros(2026, 3, 20));
  page->findChild<IconButton*>("calendarPreviousMonth")->click();
  EXPECT_EQ(texts(page, "calendarUpcomingEmpty"), QStringList{"No upcoming events."});
}

TEST_F(CalendarPageTest, AnEventAddedWithoutPickingADateCarriesTheMomentTheDialogOpened) {
  // A stored empty list keeps the built-ins out, so the added event is the sole one.
  settings().put(CalendarNotifier::kKey, "[]");
  CalendarPage* page = openCalendar();
  ASSERT_TRUE(page && page->addAction());
  // The clock reads 10:30 when the dialog opens and 10:45 when it is saved, so the stored time
  // tells which of the two moments was taken.
  clock.clock.setNowMicros(localMicros(2026, 3, 1, 10, 30));
  // A guarded pointer, because the dialog may be deleted once it closes; the check after saving
  // accepts either a deleted or a hidden one.
  QPointer<AppDialog> dialog = page->openAddDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->findChild<SelectBox*>("addEventTypeBox")->value(), "schoolEvent");
  EXPECT_EQ(dialog->findChild<SelectBox*>("addEventTypeBox")->values(),
            (QStringList{"holiday", "exam", "nationalDay", "birthday", "schoolEvent", "reminder"}));
  EXPECT_EQ(dialog->findChild<AppText*>("addEventDate")->text(), "Date: 1/3/2026");
  clock.clock.setNowMicros(localMicros(2026, 3, 1, 10, 45));
  saveWith(dialog, "Science Fair", "", "exam");
  drainEvents();
  EXPECT_FALSE(dialog && dialog->isVisible());

  const QList<CalendarEvent> events = read(calendarProvider).state();
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(events[0].date, kit::LocalDateTime(2026, 3, 1, 10, 30));
  // The Hindi title was left empty, so the other title was stored in its place.
  EXPECT_EQ(events[0].titleHi, "Science Fair");
  EXPECT_EQ(events[0].type, CalendarEventType::exam);
  // The event is at 10:30 and the window starts at the present 10:45.
  EXPECT_EQ(read(calendarProvider).upcoming().size(), 0) << "that moment has passed";
  // One tile, from the month list, which shows past events too.
  EXPECT_EQ(texts(page, "calendarEventTitle"), QStringList{"Science Fair / Science Fair"});
}

TEST_F(CalendarPageTest, APickedDateIsThatDayAtMidnightWithinTheOfferedYears) {
  settings().put(CalendarNotifier::kKey, "[]");
  CalendarPage* page = openCalendar();
  ASSERT_TRUE(page);
  AppDialog* dialog = page->openAddDialog();
  dialog->findChild<IconButton*>("addEventPickDate")->click();
  drainEvents();
  // The picker is looked for under the window first and then under the dialog, so the test does
  // not depend on which of them is its parent.
  auto* picker = window->findChild<AppDialog*>("datePickerDialog");
  if (!picker) picker = dialog->findChild<AppDialog*>("datePickerDialog");
  ASSERT_TRUE(picker);
  QCalendarWidget* calendar = DatePickerDialog::calendarOf(picker);
  ASSERT_TRUE(calendar);
  // The picker starts on the dialog's present date, here the day it was opened.
  EXPECT_EQ(calendar->selectedDate(), QDate(2026, 3, 1));
  EXPECT_EQ(calendar->minimumDate(), QDate(2024, 1, 1));
  EXPECT_EQ(calendar->maximumDate(), QDate(2030, 1, 1));
  calendar->setSelectedDate(QDate(2026, 3, 10));
  picker->button(1)->click();
  // The choice reaches the dialog through the event loop; without draining it the date label could
  // still show the old day.
  drainEvents();
  EXPECT_EQ(dialog->findChild<AppText*>("addEventDate")->text(), "Date: 10/3/2026");
  saveWith(dialog, "Sports Day", "खेल दिवस", "schoolEvent");
  drainEvents();
  ASSERT_EQ(read(calendarProvider).state().size(), 1);
  // Midnight, not the time of opening: picking a day replaces the whole moment.
  EXPECT_EQ(read(calendarProvider).state()[0].date, kit::LocalDateTime(2026, 3, 10));
  EXPECT_EQ(read(calendarProvider).state()[0].titleHi, "खेल दिवस");
}

TEST_F(CalendarPageTest, OnlyStaffSeeTheAddAction) {
  CalendarPage* page = openCalendar(UserRole::student);
  ASSERT_TRUE(page);
  // The action is missing altogether for a student, not just disabled.
  EXPECT_EQ(page->addAction(), nullptr);
  EXPECT_FALSE(page->findChild<QWidget*>("calendarAdd"));
}

TEST_F(CalendarPageTest, ASaveThatCannotBeStoredKeepsTheDialogOpenWithTheReason) {
  settings().put(CalendarNotifier::kKey, "[]");
  CalendarPage* page = openCalendar();
  ASSERT_TRUE(page);
  QPointer<AppDialog> dialog = page->openAddDialog();
  // Closed once the page has loaded and the dialog is open, so that saving is the step that fails.
  kit::BoxStore::instance().closeAll();
  saveWith(dialog, "Science Fair", "विज्ञान मेला", "exam");
  drainEvents();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isVisible());
  // The button is out of its loading state, so the user can press it again.
  EXPECT_FALSE(dialog->button(1)->isLoading());
  ASSERT_TRUE(AppSnackBar::current(dialog));
  // Just the opening words are fixed; the reason for the failure follows the colon.
  EXPECT_TRUE(AppSnackBar::current(dialog)->text().startsWith("कार्यक्रम सहेजा नहीं जा सका: "));
  // The event stays in this run's list.
  EXPECT_EQ(read(calendarProvider).state().size(), 1);
  // The failed save left the dialog open, so the test closes it itself.
  dialog->reject();
  BoxesFixture::SetUp();  // the device closes an open store at its end
}

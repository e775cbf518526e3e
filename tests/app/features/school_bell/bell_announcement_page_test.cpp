/*
 * Drives the bell page as a user would, through clicks, sliders, the wheel and typed text, and
 * checks the widgets against the stored settings, the fake sound and speech, and the history. The
 * page shows what is stored: a change goes through the service, and a refused one springs back.
 * Its actions run as tasks during which the buttons are disabled, so tests wait for both the page
 * and the service to be idle before they look at results. Widgets are found by object name, which
 * makes those names part of what the page has to keep.
 */
#include "features/school_bell/presentation/bell_announcement_page.h"

#include "core/routing/presentation/app_screens.h"
#include "core/routing/route_guard.h"
#include "features/school_bell/presentation/emergency_presets.h"
#include "features/timetable/data/timetable_notifier.h"
#include "kit/box_store.h"
#include "kit/json.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_text.h"

#include "bell_screen_fixture.h"

#include <QPlainTextEdit>
#include <QRadioButton>
#include <QApplication>
#include <QSlider>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using namespace bell_test;

// These seven are shown only while the engine is switched on.
const char* const kEventToggles[] = {"welcomeToggle", "assemblyToggle", "periodsToggle",    "endWarnToggle",
                                     "breaksToggle",  "overToggle",     "specialDaysToggle"};

class BellAnnouncementPageTest : public BellScreenFixture {
 protected:
  static QWidget* part(QWidget* page, const QString& name) { return page->findChild<QWidget*>(name); }
  // isVisibleTo asks whether the widget would show if the page did, so the answer does not depend
  // on the window being on screen. A missing widget counts as not shown.
  static bool shown(QWidget* page, const QString& name) {
    QWidget* w = part(page, name);
    return w && w->isVisibleTo(page);
  }
  // The names in kEventToggles belong to the whole rows, and the switch inside a row has the same
  // name with "Switch" added.
  static AppSwitch* toggle(QWidget* page, const QString& name) {
    return page->findChild<AppSwitch*>(name + QStringLiteral("Switch"));
  }
  static bool soundMarked(QWidget* page, const char* style) {
    QWidget* row = part(page, QStringLiteral("bellSound_") + QLatin1String(style));
    return row && row->findChild<QRadioButton*>()->isChecked();
  }
  static QString volumeShown(QWidget* page, const char* name) {
    return page->findChild<AppText*>(QLatin1String(name) + QStringLiteral("Value"))->text();
  }
  static QAbstractButton* testButton(QWidget* page, const char* name) {
    return page->findChild<AppButton*>(QLatin1String(name))->button();
  }
  static QList<QAbstractButton*> chips(QWidget* page) {
    return page->findChildren<QAbstractButton*>(QStringLiteral("emergencyChip"));
  }
  // The ids of the plan's rows in order.
  static QStringList planRows(QWidget* page) {
    QStringList ids;
    // Only direct children are rows; a deeper search would also go through the widgets inside
    // them.
    for (QWidget* row : part(page, "scheduleRows")->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // Eight is the length of "planRow_", so what remains is the event's id.
      if (row->objectName().startsWith("planRow_")) ids << row->objectName().mid(8);
    }
    return ids;
  }
  // Gives the first mark found in the row, or an empty string when the row or the mark is missing.
  // A fired event is looked for first.
  static QString markOf(QWidget* page, const QString& id) {
    QWidget* row = part(page, QStringLiteral("planRow_") + id);
    if (!row) return {};
    for (const char* mark : {"markFired", "markBell", "markVoice"}) {
      if (row->findChild<QWidget*>(QLatin1String(mark))) return QLatin1String(mark);
    }
    return {};
  }
  void typeCustom(BellAnnouncementPage* page, const QString& text) {
    page->findChild<QPlainTextEdit*>("customAnnouncement")->setPlainText(text);
  }
  // Both are asked because the service's work and the page's own busy state are kept separately.
  // The result has to be asserted, since a false means the wait ran out.
  bool idle(BellAnnouncementPage* page) {
    return runUntil([&] { return !page->isBusy() && !bell().busy(); });
  }
};

}  // namespace

TEST_F(BellAnnouncementPageTest, AFreshInstallationWithTheEngineOffAndThenOn) {
  // Stored before the page opens, so the page has to pick up both values while it is being built.
  settings().put("bell_style", "electronic");
  settings().put("bell_endwarn_enabled", false);
  BellAnnouncementPage* page = openPage();

  EXPECT_FALSE(toggle(page, "engineToggle")->isChecked());
  for (const char* name : kEventToggles) EXPECT_FALSE(shown(page, name)) << name;
  EXPECT_FALSE(shown(page, "bellScheduleSection"));
  for (const char* section : {"bellSoundSection", "bellVolumeSection", "bellTestSection",
                              "bellAnnounceSection", "bellHistorySection"}) {
    EXPECT_TRUE(shown(page, section)) << section;
  }
  EXPECT_EQ(volumeShown(page, "bellVolume"), "100%");
  EXPECT_EQ(volumeShown(page, "announceVolume"), "95%");
  // One slider step is 5 percent: 100 percent is step 20, and 95 percent is step 19.
  EXPECT_EQ(page->findChild<QSlider*>("bellVolumeSlider")->value(), 20);
  EXPECT_EQ(page->findChild<QSlider*>("announceVolumeSlider")->value(), 19);
  EXPECT_TRUE(soundMarked(page, "digital")) << "the old name of the digital bell";
  EXPECT_FALSE(part(page, "bellSound_siren")) << "the siren is not offered as a bell";
  EXPECT_TRUE(testButton(page, "testBell")->isEnabled());
  EXPECT_EQ(chips(page).size(), 5);
  EXPECT_TRUE(part(page, "noHistory"));

  // Choosing a sound stores it and plays nothing.
  click(part(page, "bellSound_soft"));
  EXPECT_EQ(settings().get("bell_style").toString(), "soft");
  EXPECT_TRUE(soundMarked(page, "soft"));
  EXPECT_FALSE(soundMarked(page, "digital"));
  // Gives a sound time to start, so that the empty lists below mean something.
  run(500ms);
  EXPECT_TRUE(media->opens.isEmpty());
  EXPECT_TRUE(spoken().isEmpty());

  // On: the seven switches with their stored values, and today's plan.
  click(toggle(page, "engineToggle"));
  EXPECT_EQ(settings().get("bell_engine_enabled"), QVariant(true));
  for (const char* name : kEventToggles) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(shown(page, name));
    // Only the end warning was stored as off; the other six have no stored value and default to
    // on.
    EXPECT_EQ(toggle(page, name)->isChecked(), QByteArray(name) != "endWarnToggle");
  }
  EXPECT_TRUE(shown(page, "bellScheduleSection"));
  click(toggle(page, "breaksToggle"));
  EXPECT_EQ(settings().get("bell_breaks_enabled"), QVariant(false));
  EXPECT_FALSE(toggle(page, "breaksToggle")->isChecked());
}

TEST_F(BellAnnouncementPageTest, ThePageIsBuiltAtItsRouteForStaffOnly) {
  EXPECT_TRUE(AppScreens::isBuilt("/bell_announcements"));
  EXPECT_TRUE(ScreenEntries::shows("/bell_announcements"_screen))
      << "the drawer's leaf and the principal's tile show";
  // Staff roles are let in, students and parents are not. The guard is asked directly, without
  // opening the page.
  const struct {
    UserRole role;
    bool admitted;
  } cases[] = {{UserRole::principal, true},  {UserRole::teacherAdmin, true}, {UserRole::teacher, true},
               {UserRole::superAdmin, true}, {UserRole::ngoAdmin, true},     {UserRole::student, false},
               {UserRole::parent, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.role));
    EXPECT_EQ(RouteGuard::canOpen(c.role, "/bell_announcements"), c.admitted);
  }
}

TEST_F(BellAnnouncementPageTest, SlidersStoreWholeStepsOfFiveAtOnce) {
  BellAnnouncementPage* page = openPage();
  auto* bellSlider = page->findChild<QSlider*>("bellVolumeSlider");
  auto* speechSlider = page->findChild<QSlider*>("announceVolumeSlider");
  // Step 8 stands for 40 percent, and it is stored on the change itself, with no separate save.
  bellSlider->setValue(8);
  EXPECT_EQ(settings().get("bell_volume"), QVariant(40));
  EXPECT_EQ(volumeShown(page, "bellVolume"), "40%");
  speechSlider->setValue(0);
  EXPECT_EQ(settings().get("bell_announce_volume"), QVariant(0));
  EXPECT_EQ(volumeShown(page, "announceVolume"), "0%");
  // A volume stored elsewhere shows as it is, the slider at its nearest step.
  settings().put("bell_volume", 72);
  page->refresh();
  // Had the slider's move to step 14 been stored as a change, this would read 70%. Refreshing must
  // leave the stored 72 alone.
  EXPECT_EQ(volumeShown(page, "bellVolume"), "72%");
  EXPECT_EQ(bellSlider->value(), 14);
}

// The wheel over a volume slider scrolls the page until the slider is focused: scrolling past it
// changes no volume.
TEST_F(BellAnnouncementPageTest, TheWheelOverAVolumeSliderLeavesItUntilFocused) {
  BellAnnouncementPage* page = openPage();
  auto* slider = page->findChild<QSlider*>("bellVolumeSlider");
  ASSERT_TRUE(slider);
  // A middle value leaves the slider room to move either way, so an unchanged value is not just
  // the end of its range.
  slider->setValue(10);
  const int before = slider->value();
  const QVariant stored = settings().get("bell_volume");
  // Sends one notch downwards straight to the slider and reports whether the event was accepted.
  // An event that is not accepted is left for the page to scroll with.
  const auto turn = [&] {
    const QPointF at = slider->rect().center();
    QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &wheel);
    return wheel.isAccepted();
  };
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(turn());
  EXPECT_EQ(slider->value(), before);
  EXPECT_EQ(settings().get("bell_volume"), stored);
  // StrongFocus takes the focus by Tab or click. Qt's WheelFocus would also take it from the
  // wheel, and scrolling past would then change the volume after all.
  EXPECT_EQ(slider->focusPolicy(), Qt::StrongFocus);

  slider->setFocus();
  // Lets the focus change take effect before the next turn of the wheel.
  drainEvents();
  EXPECT_TRUE(turn());
  EXPECT_LT(slider->value(), before);
}

TEST_F(BellAnnouncementPageTest, ASessionThatIsNotStaffChangesNothing) {
  BellAnnouncementPage* page = openPage();
  // The session ends while the page stays open, so the route guard no longer helps and the setters
  // have to refuse.
  await(read(authSessionProvider).signOut());
  drainEvents();
  click(toggle(page, "engineToggle"));
  // An invalid value shows that nothing was written at all, not even false.
  EXPECT_FALSE(settings().get("bell_engine_enabled").isValid());
  EXPECT_FALSE(toggle(page, "engineToggle")->isChecked()) << "the switch shows what is stored";
  AppSnackBar* bar = AppSnackBar::current(page);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->text(), "Only staff can change the bell settings.");
  page->findChild<QSlider*>("bellVolumeSlider")->setValue(4);
  EXPECT_FALSE(settings().get("bell_volume").isValid());
  // Step 4 was refused, so the slider goes back to the default of 100 percent, which is step 20.
  EXPECT_EQ(page->findChild<QSlider*>("bellVolumeSlider")->value(), 20);
}

TEST_F(BellAnnouncementPageTest, TodaysPlanOnASundayAndOnAMondayOfTheDefaultWeek) {
  settings().put("bell_engine_enabled", true);
  // The default week has no periods on a Sunday, so the plan is replaced by a note although the
  // engine is on.
  setNow(2026, 3, 8, 9, 0);  // a Sunday
  BellAnnouncementPage* page = openPage();
  EXPECT_TRUE(shown(page, "noPlan"));
  EXPECT_EQ(page->findChild<AppText*>("noPlan")->text(),
            "No periods on the timetable today — nothing will be announced.");
  EXPECT_TRUE(planRows(page).isEmpty());

  setNow(2026, 3, 9, 8, 30);  // the Monday after
  bell().markFired(QDate(2026, 3, 9), "welcome");
  bell().markFired(QDate(2026, 3, 9), "p1_start");
  bell().markFired(QDate(2026, 3, 8), "p2_start");  // another day's record
  page->refresh();
  EXPECT_FALSE(part(page, "noPlan"));
  QStringList planned;
  // The expected rows come from the live timetable and the service, so this test does not repeat
  // the default week and checks that the page uses the same sources.
  const QList<Period> monday = read(timetableProvider).state().periodsForDay(kit::LocalDateTime::now());
  for (const AnnouncementEvent& e : bell().planForDay(QDate(2026, 3, 9), monday)) planned << e.id;
  // Without this, two empty lists would agree and prove nothing.
  ASSERT_FALSE(planned.isEmpty());
  EXPECT_EQ(planRows(page), planned);
  // A fired event shows its record in place of its bell. p1_endwarn is spoken without a bell, one
  // minute before the lesson ends at 09:05. p2_start still shows a bell because its only record
  // belongs to the day before.
  const struct {
    const char* id;
    const char* mark;
    const char* time;
  } rows[] = {{"welcome", "markFired", "07:55"},
              {"p1_start", "markFired", "08:20"},
              {"p1_endwarn", "markVoice", "09:04"},
              {"p2_start", "markBell", "09:05"},
              {"over", "markBell", "13:40"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(markOf(page, r.id), r.mark);
    EXPECT_EQ(part(page, QStringLiteral("planRow_") + r.id)->findChild<AppText*>("rowTime")->text(), r.time);
  }
}

TEST_F(BellAnnouncementPageTest, TheHistoryShowsThirtyEntriesWithTheirDayAndTime) {
  kit::OrderedJson log = kit::OrderedJson::array();
  // The tags have to appear as typed, since a history text is not to be read as markup.
  log.push_back({{"at", "2026-03-09T08:20:05.123"}, {"text", "<b>पहली</b>"}});
  // A time that cannot be read, here a word and below a number, leaves the time column empty and
  // keeps the entry.
  log.push_back({{"at", "yesterday"}, {"text", "बिना समय"}});
  log.push_back({{"at", 5}, {"text", "अंक"}});
  for (int i = 0; i < 40; ++i) log.push_back({{"at", "2026-12-31T23:05:00.000"}, {"text", "पुरानी"}});
  settings().put("bell_announcement_log", QString::fromUtf8(kit::compactJson(log)));
  BellAnnouncementPage* page = openPage();
  const QList<QWidget*> rows = part(page, "historyRows")->findChildren<QWidget*>("historyRow");
  // The history holds 43 entries, so the page has to cut it. The assertion also guards the row
  // numbers used below.
  ASSERT_EQ(rows.size(), BellAnnouncementPage::kHistoryShown);
  const struct {
    int row;
    const char* time;
    const char* text;
  } cases[] = {
      {0, "9/3 08:20", "<b>पहली</b>"}, {1, "", "बिना समय"}, {2, "", "अंक"}, {29, "31/12 23:05", "पुरानी"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(rows[c.row]->findChild<AppText*>("rowTime")->text(), c.time);
    EXPECT_EQ(rows[c.row]->findChild<BrandText*>("rowText")->text(), c.text) << "shown as plain text";
  }
}

TEST_F(BellAnnouncementPageTest, ACustomTextOfBlanksAnnouncesNothingAndATypedOneRingsAndSpeaks) {
  BellAnnouncementPage* page = openPage();
  // Spaces and a line break trim to nothing, so the click must not even make the page busy.
  typeCustom(page, "   \n  ");
  click(page->findChild<AppButton*>("announceButton")->button());
  EXPECT_FALSE(page->isBusy());
  run(500ms);
  EXPECT_TRUE(media->opens.isEmpty());
  EXPECT_TRUE(spoken().isEmpty());

  typeCustom(page, "  कल विद्यालय में अवकाश रहेगा।  ");
  click(page->findChild<AppButton*>("announceButton")->button());
  EXPECT_TRUE(page->isBusy());
  ASSERT_TRUE(idle(page));
  EXPECT_EQ(rung(), QStringList{"school_bell_electric_v2.wav"});
  // Spoken without the blanks around it, while the field keeps the text just as it was typed.
  EXPECT_EQ(spoken(), QStringList{"कल विद्यालय में अवकाश रहेगा।"});
  EXPECT_EQ(page->findChild<QPlainTextEdit*>("customAnnouncement")->toPlainText(),
            "  कल विद्यालय में अवकाश रहेगा।  ")
      << "the field keeps its text";
  EXPECT_EQ(part(page, "historyRows")->findChildren<QWidget*>("historyRow").size(), 1)
      << "shown after the action";
}

TEST_F(BellAnnouncementPageTest, WhileBusyEveryActionIsDisabledAndTwoQuickTapsAnnounceOnce) {
  BellAnnouncementPage* page = openPage();
  speechEnds = false;
  QAbstractButton* fire = chips(page).at(2);
  // The first click disables the chips, so the second has nothing to act on. The single siren and
  // history entry further down confirm it.
  click(fire);
  click(fire);
  EXPECT_TRUE(page->isBusy());
  for (QAbstractButton* chip : chips(page)) EXPECT_FALSE(chip->isEnabled());
  for (const char* name : {"testBell", "testSpeaker", "testAnnouncement", "testSiren"}) {
    EXPECT_FALSE(testButton(page, name)->isEnabled()) << name;
  }
  auto* announce = page->findChild<AppButton*>("announceButton");
  EXPECT_EQ(announce->button()->label(), "Speaking…");
  EXPECT_TRUE(announce->button()->isLoading());
  EXPECT_FALSE(announce->button()->isEnabled());
  // The label has to follow a change of language even while the action is running.
  AppLocale::setHindi(true);
  EXPECT_EQ(announce->button()->label(), "बोला जा रहा है…");
  // Set back because the later checks expect English labels.
  AppLocale::setHindi(false);

  speechEnds = true;
  ASSERT_TRUE(idle(page));
  // The chips stand in the order of the presets, so chip 2 has to speak preset 2.
  const QString fireDrill = kEmergencyPresets[2].spokenText();
  EXPECT_EQ(rung(), QStringList{"school_bell_siren_v2.wav"});
  EXPECT_EQ(spoken(), QStringList{fireDrill});
  EXPECT_EQ(loggedTexts(), QStringList{"🚨 " + fireDrill});
  EXPECT_EQ(announce->button()->label(), "Announce");
  EXPECT_TRUE(announce->button()->isEnabled());
  EXPECT_TRUE(chips(page).front()->isEnabled());
}

TEST_F(BellAnnouncementPageTest, TheSpeakerTestsSpeakOrRingWhatTheyName) {
  settings().put("bell_style", "lunch");
  // Differs from the default of 100 and from the full volume of a real emergency, so a siren test
  // that took the emergency's way would be noticed.
  settings().put("bell_volume", 40);
  // A null `logged` means the history has to hold the spoken text itself. Tests that only ring are
  // logged with the bell-only note.
  const struct {
    const char* button;
    QStringList rung;
    QStringList spoken;
    const char* logged;
  } cases[] = {
      {"testBell", {"school_bell_lunch_v2.wav"}, {}, "🔔 (केवल घंटी)"},
      {"testSpeaker", {}, {BellAnnouncementPage::kSpeakerTestText}, nullptr},
      {"testAnnouncement", {"school_bell_lunch_v2.wav"}, {"प्रथम कालांश प्रारम्भ हो चुका है।"}, nullptr},
      {"testSiren", {"school_bell_siren_v2.wav"}, {}, "🔔 (केवल घंटी)"},
  };
  BellAnnouncementPage* page = openPage();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // Cleared for each button, since the lists are compared as a whole.
    media->opens.clear();
    speech->calls.clear();
    click(testButton(page, c.button));
    EXPECT_TRUE(page->isBusy());
    ASSERT_TRUE(idle(page));
    EXPECT_EQ(rung(), c.rung);
    EXPECT_EQ(spoken(), c.spoken);
    EXPECT_EQ(loggedTexts().front(), c.logged ? QString::fromUtf8(c.logged) : c.spoken.front());
    // Every test rings at the bell volume, the siren's too.
    for (const auto& [path, volume] : media->opens) EXPECT_EQ(volume, 40) << path.toStdString();
  }
}

TEST_F(BellAnnouncementPageTest, AnActionGoesOnToItsEndWhenThePageCloses) {
  BellAnnouncementPage* page = openPage();
  speechEnds = false;
  click(testButton(page, "testSpeaker"));
  run(300ms);
  ASSERT_TRUE(bell().busy());
  // Destroys the page while its task is still waiting for the voice. The rest of the task has to
  // manage without the page's widgets.
  window.reset();  // the page with it
  speechEnds = true;
  ASSERT_TRUE(runUntil([&] { return !bell().busy(); }));
  // Time for whatever still follows the announcement to run with the page gone; touching a deleted
  // widget would show up here.
  run(300ms);
  EXPECT_EQ(loggedTexts(), QStringList{BellAnnouncementPage::kSpeakerTestText});
}

// Without a sound device neither a typed announcement nor the bell test is taken as made: the page
// says so, and the history row carries the reason.
TEST_F(BellAnnouncementPageTest, WhatNobodyHeardIsSaidOnThePageAndInTheHistory) {
  BellAnnouncementPage* page = openPage();
  media->soundless = true;
  click(testButton(page, "testBell"));
  ASSERT_TRUE(idle(page));
  // The message appears only once pending events have been handled.
  drainEvents();
  ASSERT_TRUE(AppSnackBar::current(page));
  EXPECT_EQ(AppSnackBar::current(page)->text(), "No sound device: the announcement was not heard");

  // The device is still missing, so now the bell and the voice both fail and the message names the
  // voice's reason.
  speech->failing.insert("speak");
  typeCustom(page, "कल विद्यालय में अवकाश रहेगा।");
  click(page->findChild<AppButton*>("announceButton")->button());
  ASSERT_TRUE(idle(page));
  drainEvents();
  ASSERT_TRUE(AppSnackBar::current(page));
  // The newer message has taken the place of the one about the device.
  EXPECT_EQ(AppSnackBar::current(page)->text(), "The announcement was not heard: speak failed");
  QStringList notes;
  for (AppText* note : part(page, "historyRows")->findChildren<AppText*>("historyUnheard")) notes << note->text();
  // Newest first, each row with its own reason put into the same words as the message on the page.
  EXPECT_EQ(notes, (QStringList{"The announcement was not heard: speak failed",
                                "No sound device: the announcement was not heard"}));
}

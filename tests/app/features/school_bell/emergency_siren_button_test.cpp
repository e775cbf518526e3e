/*
 * Taps the emergency siren card the way a user would and checks what follows: its own text and
 * busy look, the sheet it opens, what the media and speech fakes were asked to do, and the entry
 * left in the bell's history. Each test builds its card with openButton(); most then tap it, and
 * pick a preset or type a message in the sheet. The switches speechEnds, media->soundless and
 * speech->failing belong to the fakes of the fixture and are set before the tap that fires,
 * because they decide how that announcement ends.
 */
#include "features/school_bell/presentation/emergency_siren_button.h"

#include "core/ui/ui_scale.h"
#include "features/school_bell/presentation/emergency_presets.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/brand_text.h"

#include "bell_screen_fixture.h"

#include <QPlainTextEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using namespace bell_test;

class EmergencySirenButtonTest : public BellScreenFixture {
 protected:
  // The window owns the holder and with it the card, so the returned pointer is good only until
  // the window is reset. The stretch takes the spare height below the card.
  EmergencySirenButton* openButton(bool compact) {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    button = new EmergencySirenButton(*container, compact);
    column->addWidget(button);
    column->addStretch(1);
    show(holder);
    return button;
  }
  // Needs an open sheet, since openSheet() is used unchecked. Tests index the result like
  // kEmergencyPresets, so the buttons have to come in that order.
  QList<AppButton*> presets() const { return openSheet()->findChildren<AppButton*>("emergencyPreset"); }
  void typeInSheet(const QString& text) {
    openSheet()->findChild<QPlainTextEdit*>("emergencyCustomField")->setPlainText(text);
  }
  void announceThis() { click(openSheet()->findChild<AppButton*>("emergencyAnnounceThis")->button()); }

  // Turns null by itself when the card is deleted, which lets a test see that the card is really
  // gone.
  QPointer<EmergencySirenButton> button;
};

}  // namespace

TEST_F(EmergencySirenButtonTest, TheTwoVariantsSayWhatATapDoes) {
  const struct {
    bool compact;
    const char* english;
    const char* hindi;
  } cases[] = {{true, "Siren + announcement", "सायरन + घोषणा"},
               {false, "Tap for siren + school-wide announcement", "सायरन + पूरे विद्यालय में घोषणा के लिए दबाएँ"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.compact);
    EmergencySirenButton* b = openButton(c.compact);
    EXPECT_EQ(b->subtitle(), c.english);
    // The card already exists when the language changes, so the subtitle has to follow it live. It
    // is set back because the next round starts by expecting English.
    AppLocale::setHindi(true);
    EXPECT_EQ(b->subtitle(), c.hindi);
    AppLocale::setHindi(false);
    EXPECT_TRUE(b->findChild<QWidget*>("sirenSymbol")->isVisibleTo(b));
    EXPECT_FALSE(b->findChild<QWidget*>("sirenProgress")->isVisibleTo(b));
  }
}

TEST_F(EmergencySirenButtonTest, TheSheetOffersThePresetsAndABlankMessageLeavesItOpen) {
  EmergencySirenButton* b = openButton(false);
  click(b);
  ASSERT_TRUE(openSheet());
  ASSERT_EQ(presets().size(), static_cast<qsizetype>(kEmergencyPresets.size()));
  EXPECT_EQ(presets().front()->button()->label(),
            kEmergencyPresets[0].symbolText() + " " + kEmergencyPresets[0].spokenText());

  // Spaces and a line break only: trimmed, nothing is left to announce.
  typeInSheet("  \n ");
  announceThis();
  EXPECT_TRUE(openSheet()) << "nothing to announce: the sheet stays";
  EXPECT_FALSE(b->isBusy());
  // Gives a siren started by mistake time to reach the media fake before its list is checked.
  run(500ms);
  EXPECT_TRUE(media->opens.isEmpty());

  // The typed message stays with the card for the next sheet, and fires without its blanks.
  typeInSheet("  गेट बंद रखें।  ");
  openSheet()->dismiss();
  drainEvents();
  click(b);
  ASSERT_TRUE(openSheet());
  // The draft comes back with its blanks; they are cut only when it fires, as the logged text
  // below shows.
  EXPECT_EQ(openSheet()->findChild<QPlainTextEdit*>("emergencyCustomField")->toPlainText(), "  गेट बंद रखें।  ");
  announceThis();
  EXPECT_FALSE(openSheet());
  EXPECT_TRUE(b->isBusy());
  ASSERT_TRUE(runUntil([&] { return !b->isBusy(); }));
  EXPECT_EQ(loggedTexts(), QStringList{"🚨 गेट बंद रखें।"});
}

TEST_F(EmergencySirenButtonTest, APresetFiresAtOnceAndTheBusyCardTakesNoTaps) {
  EmergencySirenButton* b = openButton(true);
  // Holds the speech open, so the card stays busy for the checks below until this is set to true
  // again.
  speechEnds = false;
  click(b);
  click(presets().at(3)->button());
  EXPECT_FALSE(openSheet()) << "no confirmation: the sheet closes and the emergency starts";
  EXPECT_TRUE(b->isBusy());
  EXPECT_EQ(b->subtitle(), "Announcing…");
  EXPECT_TRUE(b->findChild<QWidget*>("sirenProgress")->isVisibleTo(b));
  EXPECT_FALSE(b->findChild<QWidget*>("sirenSymbol")->isVisibleTo(b));
  click(b);
  EXPECT_FALSE(openSheet());

  run(800ms);
  EXPECT_EQ(rung(), QStringList{"school_bell_siren_v2.wav"});
  EXPECT_EQ(media->opens.front().second, 100);
  speechEnds = true;
  ASSERT_TRUE(runUntil([&] { return !b->isBusy(); }));
  EXPECT_EQ(speech->callsOf("setVolume"), QStringList{"setVolume 1"});
  EXPECT_EQ(spoken(), QStringList{kEmergencyPresets[3].spokenText()});
  EXPECT_EQ(b->subtitle(), "Siren + announcement");
  click(b);
  EXPECT_TRUE(openSheet());
}

TEST_F(EmergencySirenButtonTest, TheEmergencyCompletesWhenTheCardIsGone) {
  openButton(false);
  speechEnds = false;
  click(button);
  click(presets().front()->button());
  run(300ms);
  // Makes sure the emergency is under way; otherwise deleting the card next would prove nothing.
  ASSERT_TRUE(bell().busy());
  window.reset();
  EXPECT_FALSE(button);
  speechEnds = true;
  ASSERT_TRUE(runUntil([&] { return !bell().busy(); }));
  EXPECT_EQ(loggedTexts(), QStringList{"🚨 " + kEmergencyPresets[0].spokenText()});
}

// Without a sound device the siren is no alarm: whoever pressed it is told, in the active language,
// and the history keeps why it was not heard.
TEST_F(EmergencySirenButtonTest, ASirenNobodyHeardSaysSo) {
  EmergencySirenButton* b = openButton(false);
  media->soundless = true;
  speech->failing.insert("speak");
  click(b);
  click(presets().front()->button());
  ASSERT_TRUE(runUntil([&] { return !b->isBusy(); }));
  AppSnackBar* told = AppSnackBar::current(b);
  ASSERT_TRUE(told);
  EXPECT_EQ(told->text(), "The announcement was not heard: speak failed");
  // The newest entry comes first. On an empty log value(0) yields an empty map, so the checks
  // below fail instead of reading out of range.
  const QVariantMap newest = bell().log().value(0);
  EXPECT_EQ(newest.value("text").toString(), "🚨 " + kEmergencyPresets[0].spokenText());
  EXPECT_EQ(newest.value("unheard").toString(), "speak failed");
}

// The title reads above its subtitle in both variants, also in the board mode, where small text is
// lifted to one size.
TEST_F(EmergencySirenButtonTest, TheTitleIsNeverSmallerThanItsSubtitle) {
  for (const UiDisplayMode mode : {UiDisplayMode::standard, UiDisplayMode::smartBoard}) {
    await(UiScale::setMode(mode));
    for (const bool compact : {false, true}) {
      SCOPED_TRACE(QStringLiteral("%1 %2").arg(int(mode)).arg(compact).toStdString());
      EmergencySirenButton* b = openButton(compact);
      auto* title = b->findChild<BrandText*>("sirenTitle");
      auto* subtitle = b->findChild<BrandText*>("sirenSubtitle");
      ASSERT_TRUE(title && subtitle);
      // Both fonts must be sized in pixels: pixelSize() is -1 for a font set in points, and -1
      // against -1 would fail here.
      EXPECT_GT(title->currentFont().pixelSize(), subtitle->currentFont().pixelSize());
    }
  }
  // The mode is set on UiScale, not on a card, so it would carry over into later tests of the same
  // process.
  await(UiScale::setMode(UiDisplayMode::standard));
}

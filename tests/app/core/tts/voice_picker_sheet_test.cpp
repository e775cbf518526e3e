/*
 * Drives the voice sheet with mouse and key events and compares what it shows, what the settings
 * service has stored and what the recording engine was told. A tap on a style or a voice stores
 * the choice, applies it and speaks a test sentence, whereas a slider saves on letting go and
 * stays silent. Settings and voices have to be in place before the sheet opens, because it reads
 * them then. Opening also leaves calls in the engine's log, so tests that compare the log clear it
 * afterwards.
 */
#include "voice_picker_fixture.h"

#include "core/tts/presentation/sound_device_notice_host.h"
#include "core/tts/sound_device_notice.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/choice_chip.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace voice_test;

namespace {

// Has to equal the sheet's test sentence character for character, as the fake logs the full text
// it is asked to speak.
const QString kHindiSentence = "नमस्ते बच्चों! मैं आपका AI शिक्षक हूँ। आज हम कुछ नया सीखेंगे।";

class VoicePickerSheetTest : public VoicePickerFixture {
 protected:
  void SetUp() override {
    VoicePickerFixture::SetUp();
    // Comes after the base set-up, since tts is null until extraOverrides() has run. The en-US
    // voice is listed first although it ranks last, so the sheet's order can be told from the
    // engine's.
    tts->setVoices({{"Microsoft Zira", "en-US"}, {"Microsoft Heera", "hi-IN"}, {"Microsoft Ravi", "hi-IN"}});
  }
  // One flag for each chip in the order shown, so a comparison proves both which style is selected
  // and that no other is.
  QList<bool> selectedChips() const {
    QList<bool> selected;
    for (ChoiceChip* chip : sheet->styleChips()) selected << chip->isSelected();
    return selected;
  }
  // Finds a chip by its visible label and gives null when none has it, so a changed label leaves
  // the following click without a target.
  ChoiceChip* chipNamed(const QString& label) const {
    for (ChoiceChip* chip : sheet->styleChips())
      if (chip->label() == label) return chip;
    return nullptr;
  }
};

TEST_F(VoicePickerSheetTest, NothingSavedShowsNoWarningNoStyleAndTheDefaultValues) {
  ASSERT_TRUE(openSheet());
  // The warning goes with a stored voice: absent here, it appears once one is chosen and leaves
  // again on reset.
  EXPECT_FALSE(sheet->showsWarning());
  EXPECT_EQ(selectedChips(), QList<bool>(5, false));
  EXPECT_EQ(sheet->volumeText(), "100%");
  EXPECT_EQ(sheet->speedText(), "0.85");
  EXPECT_EQ(sheet->pitchText(), "1.00");
  EXPECT_FALSE(sheet->showsInstallNote());
  // Listed in the service's order, Hindi first; none marked.
  ASSERT_EQ(sheet->voices().size(), 3);
  EXPECT_EQ(sheet->voices().first().name, "Microsoft Heera");
  EXPECT_EQ(sheet->voiceRows().size(), 3);
  // isVisibleTo() asks whether the progress widget itself is hidden within the panel, whatever the
  // state of the window around it.
  EXPECT_FALSE(sheet->findChild<QWidget*>("voicesProgress")->isVisibleTo(sheet->panel()));
  // Opening speaks nothing.
  EXPECT_TRUE(tts->callsOf("speak").isEmpty());
  // It opens at 70 % of the window's height.
  EXPECT_NEAR(sheet->panel()->y(), 720 - 504, 1);
}

TEST_F(VoicePickerSheetTest, AStyleStoresItsValuesKeepsTheVoiceAndSpeaksTheTestSentence) {
  svc().save({.voiceName = "Microsoft Heera", .voiceLocale = "hi-IN"});
  ASSERT_TRUE(openSheet());
  EXPECT_TRUE(sheet->showsWarning());
  tts->calls.clear();
  // This style has no gender, so only the numbers change (0.62 and 1.0) and the stored voice
  // stays.
  QTest::mouseClick(chipNamed("धीमी व स्पष्ट"), Qt::LeftButton);
  EXPECT_EQ(svc().load(), (TtsSettings{.voiceName = "Microsoft Heera", .voiceLocale = "hi-IN", .rate = 0.62,
                                       .pitch = 1.0}));
  EXPECT_EQ(selectedChips(), (QList<bool>{false, false, true, false, false}));
  EXPECT_EQ(sheet->speedText(), "0.62");
  // The engine is stopped, given the saved values, then speaks.
  EXPECT_EQ(tts->calls, (QStringList{"stop", "setLanguage hi-IN", "setVoice Microsoft Heera hi-IN",
                                     "setSpeechRate 0.62", "setPitch 1", "setVolume 1", "speak " + kHindiSentence}));

  // Moving a slider unselects the chip, saves on letting go and speaks nothing.
  tts->calls.clear();
  // Positions are slider steps and not speeds: 500 stands for 0.65.
  moveSlider(sheet->speedSlider(), 500);
  EXPECT_EQ(selectedChips(), QList<bool>(5, false));
  EXPECT_EQ(sheet->speedText(), "0.65");
  // The rate is calculated from a slider position, so it is compared with a tolerance for
  // floating-point rounding.
  EXPECT_DOUBLE_EQ(svc().load().rate, 0.65);
  EXPECT_TRUE(tts->callsOf("speak").isEmpty());
}

TEST_F(VoicePickerSheetTest, AGenderedStyleTakesAMatchingVoiceOrKeepsTheChosenOne) {
  ASSERT_TRUE(openSheet());
  QTest::mouseClick(chipNamed("शिक्षक (पुरुष)"), Qt::LeftButton);
  // The male style passes over the first listed Hindi voice and takes Ravi.
  EXPECT_EQ(svc().load(), (TtsSettings{.voiceName = "Microsoft Ravi", .voiceLocale = "hi-IN", .rate = 0.85,
                                       .pitch = 0.85}));
  EXPECT_TRUE(sheet->showsWarning());

  // Without a male voice installed only speed and pitch change.
  window.reset();
  // With the window gone, the next openSheet() builds a new page and a sheet that lists the
  // changed voices.
  drainEvents();
  tts->setVoices({{"Microsoft Zira", "en-US"}});
  // The save also puts the omitted pitch back to 1.0, so both values of 0.85 below can come only
  // from the tap on the style.
  svc().save({.voiceName = "Microsoft Zira", .voiceLocale = "en-US", .rate = 0.62});
  ASSERT_TRUE(openSheet());
  QTest::mouseClick(chipNamed("शिक्षक (पुरुष)"), Qt::LeftButton);
  EXPECT_EQ(svc().load(), (TtsSettings{.voiceName = "Microsoft Zira", .voiceLocale = "en-US", .rate = 0.85,
                                       .pitch = 0.85}));
}

TEST_F(VoicePickerSheetTest, TappingAnInstalledVoiceChoosesItAndSpeaksInItsLanguage) {
  ASSERT_TRUE(openSheet());
  tts->calls.clear();
  QTest::mouseClick(sheet->voiceRows()[2], Qt::LeftButton);  // Zira, ranked last
  EXPECT_EQ(svc().load().voiceName, "Microsoft Zira");
  EXPECT_EQ(svc().load().voiceLocale, "en-US");
  // The preview asks for the voice's own language. With the default hi-IN the service would pass
  // an en-US voice by, and the tap would be heard in another voice.
  EXPECT_EQ(tts->callsOf("setLanguage"), QStringList{"setLanguage en-US"});
  EXPECT_EQ(tts->callsOf("speak"), QStringList{"speak " + kHindiSentence});
  auto* mark = sheet->voiceRows()[2]->findChild<QAbstractButton*>();
  ASSERT_TRUE(mark);
  EXPECT_TRUE(mark->isChecked());
  // Choosing one voice must leave the others unmarked; the first row stands for them.
  EXPECT_FALSE(sheet->voiceRows()[0]->findChild<QAbstractButton*>()->isChecked());
  // Voice names from the engine are shown as plain text.
  EXPECT_EQ(sheet->voiceRows()[2]->findChild<QLabel*>("voiceName")->textFormat(), Qt::PlainText);
}

TEST_F(VoicePickerSheetTest, ResetForgetsTheVoiceAndRestoresTheDefaults) {
  // Every field differs from its default, so a reset that forgot one would show.
  svc().save({.voiceName = "Microsoft Ravi", .voiceLocale = "hi-IN", .rate = 0.5, .pitch = 1.5, .volume = 0.3});
  ASSERT_TRUE(openSheet());
  EXPECT_TRUE(sheet->showsWarning());
  EXPECT_EQ(sheet->volumeText(), "30%");
  tts->calls.clear();
  // The named widget is a wrapper; the button that takes the click is inside it.
  QTest::mouseClick(sheet->findChild<QWidget*>("voiceResetButton")->findChild<QAbstractButton*>(), Qt::LeftButton);
  EXPECT_FALSE(sheet->showsWarning());
  EXPECT_EQ(svc().load(), TtsSettings{});
  EXPECT_EQ(sheet->volumeText(), "100%");
  EXPECT_EQ(sheet->speedText(), "0.85");
  EXPECT_EQ(sheet->pitchText(), "1.00");
  EXPECT_EQ(tts->callsOf("speak"), QStringList{"speak " + kHindiSentence});
}

TEST_F(VoicePickerSheetTest, SlidersShowValuesOutsideTheirRangeAtTheEndButTheTextAsItIs) {
  // Stored values are not limited to the sliders' ranges. A slider can only stand at its end, but
  // the text comes from the setting: volume 0.05 reads 5%, although the lowest slider position
  // means 10%.
  svc().save({.rate = 0.2, .pitch = 2.5, .volume = 0.05});
  ASSERT_TRUE(openSheet());
  EXPECT_EQ(sheet->speedSlider()->value(), sheet->speedSlider()->minimum());
  EXPECT_EQ(sheet->pitchSlider()->value(), sheet->pitchSlider()->maximum());
  EXPECT_EQ(sheet->volumeSlider()->value(), sheet->volumeSlider()->minimum());
  EXPECT_EQ(sheet->speedText(), "0.20");
  EXPECT_EQ(sheet->pitchText(), "2.50");
  EXPECT_EQ(sheet->volumeText(), "5%");
}

TEST_F(VoicePickerSheetTest, DraggingDownClosesKeepingWhatWasMovedAndStopsItsEngine) {
  ASSERT_TRUE(openSheet());
  QSignalSpy closed(sheet.data(), &AppBottomSheet::closed);
  // Position 0 is the lowest volume on offer, 0.1, and not silence.
  moveSlider(sheet->volumeSlider(), 0);
  EXPECT_EQ(sheet->volumeText(), "10%");

  // Up to 92 % of the window, no further.
  dragHandle(-400);
  ASSERT_TRUE(sheet);
  // The sheet starts 504 px high. Another 400 would make 904, but 92 % of 720 is 662.4, so its top
  // rests at about 58.
  EXPECT_NEAR(sheet->panel()->y(), 720 - 662, 1);
  EXPECT_EQ(closed.count(), 0);

  tts->calls.clear();
  // From 662 px this leaves about 62, low enough to close on letting go.
  dragHandle(600);
  EXPECT_EQ(closed.count(), 1);
  // The exact list shows that closing stops the speech and sends no settings to the engine.
  EXPECT_EQ(tts->calls, QStringList{"stop"});
  EXPECT_DOUBLE_EQ(svc().load().volume, 0.1);
  // deleteLater() needs an event loop to carry it out, and the test body is not inside one, so
  // deferred deletes are sent by hand until the QPointer turns null.
  ASSERT_TRUE(spinUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return sheet.isNull();
  }));
}

TEST_F(VoicePickerSheetTest, ASmallDragLeavesItOpenAndSaveClosesIt) {
  ASSERT_TRUE(openSheet());
  // The 504 px sheet would keep 404 px, which is not low enough to close it.
  dragHandle(100);
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->isVisible());
  QSignalSpy closed(sheet.data(), &AppBottomSheet::closed);
  moveSlider(sheet->pitchSlider(), 1000);
  QTest::mouseClick(sheet->findChild<QAbstractButton*>("voiceSaveButton"), Qt::LeftButton);
  EXPECT_EQ(closed.count(), 1);
  // The slider had already stored its value when it was let go, so the button has only to close
  // the sheet without losing it.
  EXPECT_DOUBLE_EQ(svc().load().pitch, 2.0);
}

TEST_F(VoicePickerSheetTest, NoVoicesOrAFailingListShowTheInstallNote) {
  // An empty list and an answer that is no list lead to the same note.
  for (const QVariant& answer : {QVariant(QVariantList{}), QVariant(QVariantMap{{"name", "A"}})}) {
    tts->voiceList = answer;
    ASSERT_TRUE(openSheet());
    EXPECT_TRUE(sheet->showsInstallNote());
    EXPECT_TRUE(sheet->voiceRows().isEmpty());
    // The window stays for the next round, so this sheet must be closed before another opens over
    // the same page.
    sheet->dismiss();
    drainEvents();
  }
  tts->setVoices({{"A", "hi"}});
  tts->failing = {"voices"};
  ASSERT_TRUE(openSheet());
  EXPECT_TRUE(sheet->showsInstallNote());
  // Escape closes it like a tap outside.
  QTest::keyClick(sheet, Qt::Key_Escape);
  EXPECT_TRUE(spinUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return sheet.isNull();
  }));
}

}  // namespace

// A preview that cannot be heard reaches the program's one sound notice, which tells the window once
// for every voice feature: a second silent voice says nothing more, a microphone that cannot listen
// says its own word.
TEST_F(VoicePickerSheetTest, ASilentPreviewIsToldOnceAmongAllVoices) {
  // The notice is one object for the whole process and remembers what it has told; a report from
  // an earlier test would keep this one silent.
  SoundDeviceNotice::instance().forgetForTests();
  ASSERT_TRUE(openSheet());
  auto* host = new SoundDeviceNoticeHost(sheet->window());
  tts->failing.insert("speak");
  QTest::mouseClick(chipNamed("धीमी व स्पष्ट"), Qt::LeftButton);
  drainEvents();
  EXPECT_EQ(SoundDeviceNotice::instance().lastReason(SoundDeviceNotice::Kind::output),
            std::optional<QString>("speak failed"));
  EXPECT_TRUE(host->told(SoundDeviceNotice::Kind::output));
  AppSnackBar* told = AppSnackBar::current(sheet->window());
  ASSERT_TRUE(told);
  // An unknown reason is appended to the general message, while a missing device, checked at the
  // end, gets a sentence of its own.
  EXPECT_EQ(told->text(), "आवाज़ सुनाई नहीं दी: speak failed");
  // Hidden so that the check after the second report cannot mistake the old bar for a new one.
  told->hide();
  SoundDeviceNotice::report(SoundDeviceNotice::Kind::output, "No sound output device");
  drainEvents();
  EXPECT_FALSE(AppSnackBar::current(sheet->window()) && AppSnackBar::current(sheet->window())->isVisible());

  // What has been told is kept separately for output and input, so the silent voice has not used
  // up the microphone's message.
  EXPECT_FALSE(host->told(SoundDeviceNotice::Kind::input));
  SoundDeviceNotice::report(SoundDeviceNotice::Kind::input, "No audio input device");
  drainEvents();
  ASSERT_TRUE(AppSnackBar::current(sheet->window()));
  EXPECT_EQ(AppSnackBar::current(sheet->window())->text(), "माइक्रोफ़ोन नहीं मिला: इस PC पर बोलकर बात नहीं हो सकती");
  EXPECT_EQ(SoundDeviceNotice::message(SoundDeviceNotice::Kind::output, "No sound output device"),
            "ध्वनि उपकरण नहीं मिला: इस PC पर आवाज़ सुनाई नहीं देगी");
  delete host;
}

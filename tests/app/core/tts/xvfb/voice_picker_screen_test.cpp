// The voice sheet as a person sees it: nothing saved, a style chosen, and no voices installed, in
// both languages at the standard and the smart-board size.
#include "../voice_picker_fixture.h"

#include "shared/widgets/choice_chip.h"
#include "support/screen_shots.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace voice_test;

namespace {

class VoicePickerScreenTest : public VoicePickerFixture {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    VoicePickerFixture::SetUp();
  }
  void TearDown() override {
    if (container) VoicePickerFixture::TearDown();
  }

  void picture(const QString& name, const ScreenShot& shot) {
    sheet->raise();
    drainEvents(10);
    QTest::qWait(AppBottomSheet::kSlideMs + 50);  // the slide ends before the picture
    EXPECT_FALSE(savePicture(*window, "voice_picker_" + name + "_" + shot.suffix()).isEmpty());
  }
};

TEST_F(VoicePickerScreenTest, NothingSavedAStyleChosenAndNoVoices) {
  forEachScreenShot([&](const ScreenShot& shot) {
    kit::BoxStore::instance().box("settings").clear();
    tts->setVoices({{"Microsoft Heera - Hindi (India)", "hi-IN"},
                    {"Microsoft Ravi - Hindi (India)", "hi-IN"},
                    {"Microsoft Zira - English (United States)", "en-US"}});
    ASSERT_TRUE(openSheet(shot.windowSize()));
    picture("nothing_saved", shot);

    sheet->styleChips().first()->click();
    drainEvents();
    picture("style_chosen", shot);
    sheet->dismiss();

    tts->voiceList = QVariantList{};
    ASSERT_TRUE(openSheet(shot.windowSize()));
    picture("no_voices", shot);
    sheet->dismiss();
    drainEvents();
  });
}

}  // namespace

// The voice sheet as a person sees it: nothing saved, a style chosen, and no voices installed, in
// both languages at the standard and the smart-board size.
#include "../voice_picker_fixture.h"

#include "shared/widgets/choice_chip.h"
#include "support/screen_shots.h"

#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdlib>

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
    // The slide has ended: the sheet stands at 70 % of the window.
    const int top = window->height() - static_cast<int>(window->height() * 0.70);
    EXPECT_TRUE(spinUntil([&] { return std::abs(sheet->panel()->y() - top) <= 1; }));
    drainEvents(10);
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

    kit::BoxStore::instance().box("settings").clear();
    tts->voiceList = QVariantList{};
    ASSERT_TRUE(openSheet(shot.windowSize()));
    // Scrolled to its end, where the note stands.
    auto* body = sheet->findChild<QScrollArea*>("voicePickerBody");
    ASSERT_TRUE(body);
    body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
    picture("no_voices", shot);
    sheet->dismiss();
    drainEvents();
  });
}

}  // namespace

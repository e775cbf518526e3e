// The bell at start-up: the root application starts the engine, and while it is switched off nothing
// of speech or media is opened, so neither module costs the start anything.
#include "features/school_bell/data/announcement_engine.h"
#include "features/school_bell/data/bell_sound_synth.h"
#include "root/tessaro_app.h"

#include "support/app_test_device.h"
#include "support/fake_media_engine.h"
#include "support/fake_text_to_speech.h"

#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

// Registers speech and media as deferred modules whose open callbacks count their calls, so a test
// can tell whether anything asked for them.
class BellStartTest : public AppTestDevice {
 protected:
  std::vector<kit::Override> extraOverrides() override {
    // The registry outlives a single call, so a repeated call must not register the same modules
    // twice.
    if (!m_registered) {
      m_registered = true;
      m_registry.registerDeferred(
          "language_tts", {.provides = {typeid(engine::TextToSpeech)},
                           .open = [this](engine::PluginRegistrar& registrar, QString&) {
                             ++speechOpened;
                             registrar.addPlugin(std::make_unique<FakeTextToSpeech>());
                             return true;
                           }});
      m_registry.registerDeferred(
          "media_engine", {.provides = {typeid(engine::MediaEngine)},
                           .open = [this](engine::PluginRegistrar& registrar, QString&) {
                             ++mediaOpened;
                             auto engine = std::make_unique<FakeMediaEngine>();
                             // The length is stored under the soft bell's own path, the one bell
                             // this fixture plays.
                             engine->durations.insert(BellSoundSynth::bellFilePath(BellStyle::soft), 0.2);
                             registrar.addPlugin(std::move(engine));
                             return true;
                           }});
    }
    // The plugins hold a plain pointer to the fixture's registry, so the registry must stay alive
    // as long as they are used.
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry))};
  }
  void TearDown() override {
    // The application was built on the container, so it goes first, and its leftover events run
    // before the base class tears down the rest.
    app.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }

  int speechOpened = 0;
  int mediaOpened = 0;
  std::unique_ptr<TessaroApp> app;

 private:
  engine::PluginRegistry m_registry;
  bool m_registered = false;
};

}  // namespace

TEST_F(BellStartTest, StartingWithTheEngineOffOpensNeitherSpeechNorMedia) {
  app = std::make_unique<TessaroApp>(*container);
  // Queued start-up work gets its turn here; without it the zeros below could merely mean that
  // nothing had run yet.
  drainEvents(20);
  EXPECT_EQ(read(announcementEngineProvider).tasks().running(), 0);
  EXPECT_EQ(speechOpened, 0);
  EXPECT_EQ(mediaOpened, 0);

  // The first ring opens the player's module, and only that one.
  await(read(schoolAnnouncementServiceProvider).ringBellOnly(BellStyle::soft));
  // The count was 0 just before, so this one opening comes from the ring.
  EXPECT_EQ(mediaOpened, 1);
  EXPECT_EQ(speechOpened, 0);
}

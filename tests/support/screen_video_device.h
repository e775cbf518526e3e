#pragma once

// The app test device with libmpv drawing into its OpenGL video output, for the screen tests of pages
// that play real video (app tests whose folder links the media engine and video output plugins: see a
// links.cmake of an xvfb folder). They need a real X server, so they skip themselves on the offscreen
// platform.
#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "features/smart_board/presentation/widgets/offline_video/offline_video_player.h"
#include "plugins/media_video/mpv_video_output.h"
#include "support/app_test_device.h"
#include "support/routed_window.h"
#include "support/screen_video.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace lumora::test {

class ScreenVideoDevice : public AppTestDevice {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    AppTestDevice::SetUp();
  }
  std::vector<kit::Override> extraOverrides() override {
    if (!m_registered) {
      m_registered = true;
      registerScreenVideoPlugins(m_registry);
    }
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry))};
  }
  void TearDown() override {
    routed.close();
    if (container) AppTestDevice::TearDown();
  }
  // The program started again over the same boxes, with nothing shown.
  void restart() {
    routed.close();
    kit::ProviderContainer::setCurrent(nullptr);
    container = start(extraOverrides());
    kit::ProviderContainer::setCurrent(container.get());
  }

  RoutedWindow routed;

 private:
  engine::PluginRegistry m_registry;
  bool m_registered = false;
};

// Waits for `player` to be ready, starts it, lets it play a few frames (0.3 s of the clip) into the
// OpenGL output found inside `within` and pauses it there: the picture a screen test takes. A few frames
// show that it plays; a longer wait is only real time spent.
inline ::testing::AssertionResult playsIntoPicture(OfflineVideoPlayer& player, QWidget& within) {
  if (!spinUntil([&] { return player.isReady(); }, 10000))
    return ::testing::AssertionFailure() << "not ready: " << player.message().value_or("").toStdString();
  player.startFromVeil();
  if (!spinUntil([&] { return player.mediaPlayer()->position() > 0.3; }, 20000))
    return ::testing::AssertionFailure() << "did not play";
  player.mediaPlayer()->pause();
  auto* surface = within.findChild<plugins::MpvVideoSurface*>();
  if (!surface) return ::testing::AssertionFailure() << "no video output";
  if (!spinUntil([&] { return surface->hasRenderContext(); }, 5000))
    return ::testing::AssertionFailure() << "the output has no render context";
  return ::testing::AssertionSuccess();
}

}  // namespace lumora::test

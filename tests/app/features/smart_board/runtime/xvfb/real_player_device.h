#pragma once

// The app test device with the real players: libmpv with null video and audio outputs, and the QtPdf
// page view. Their pages need a real X server, so a test of it skips itself on the offscreen platform.
#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "features/smart_board/runtime/highlight/package_highlight_resolver.h"
#include "features/smart_board/runtime/state/runtime_providers.h"
#include "plugins/media_engine/media_engine_plugin.h"
#include "plugins/study_pdf_viewer/qt_pdf_page_view.h"
#include "support/app_test_device.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <clocale>

namespace spoken_chapter {

class RealPlayerDevice : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    std::setlocale(LC_NUMERIC, "C");
    PackageHighlightResolver::reset();
    AppTestDevice::SetUp();
  }
  std::vector<kit::Override> extraOverrides() override {
    if (!m_registered) {
      m_registered = true;
      m_registry.registrarForPlugin("media_engine")
          .addPlugin(std::make_unique<plugins::MpvMediaEngine>(
              plugins::MpvPlayerOptions{.videoOutput = "null", .audioOutput = "null"}));
      m_registry.registrarForPlugin("study_pdf_viewer").addPlugin(std::make_unique<plugins::QtStudyPdfViewer>());
    }
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry))};
  }
  // Closes the chapter before the device goes; a test closes its windows first.
  void TearDown() override {
    if (container) {
      lumora::test::await(read(smartBoardRuntimeProvider).unloadChapter());
      AppTestDevice::TearDown();
    }
  }

 private:
  engine::PluginRegistry m_registry;
  bool m_registered = false;
};

}  // namespace spoken_chapter

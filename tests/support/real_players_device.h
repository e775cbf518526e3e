#pragma once

// The app test device with the real players: libmpv with null video and audio outputs, and the PDF
// viewer kind as its module registers it (the QtPdf page view and the text reader). Their pages need a
// real X server, so a test of it skips itself on the offscreen platform.
#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "plugins/media_engine/media_engine_plugin.h"
#include "plugins/study_pdf_viewer/qt_pdf_page_view.h"
#include "support/app_test_device.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <clocale>

namespace lumora::test {

class RealPlayersDevice : public AppTestDevice {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    // libmpv starts only under the "C" numeric locale; the application sets it once its QApplication exists.
    std::setlocale(LC_NUMERIC, "C");
    AppTestDevice::SetUp();
  }
  std::vector<kit::Override> extraOverrides() override {
    if (!m_registered) {
      m_registered = true;
      m_registry.registrarForPlugin("media_engine")
          .addPlugin(std::make_unique<plugins::MpvMediaEngine>(
              plugins::MpvPlayerOptions{.videoOutput = "null", .audioOutput = "null"}));
      RegisterStudyPdfViewerPlugin(m_registry.registrarForPlugin("study_pdf_viewer"));
    }
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry))};
  }

 private:
  engine::PluginRegistry m_registry;
  bool m_registered = false;
};

}  // namespace lumora::test

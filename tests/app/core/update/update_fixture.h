#pragma once

#include "cloud/cloud_app.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/platform/app_plugins.h"
#include "core/theme/app_fonts.h"
#include "core/update/app_update_provider.h"
#include "engine/plugin_registry.h"
#include "engine/plugins/url_launcher.h"
#include "kit/provider.h"

#include "support/cloud_fixture.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <vector>

// Records the addresses it is asked to open.
class RecordingUrlLauncher final : public engine::UrlLauncher {
 public:
  bool canLaunch(const QUrl&) const override { return true; }
  bool launch(const QUrl& url) override {
    opened.push_back(url);
    return true;
  }
  std::vector<QUrl> opened;
};

// An embedded cloud holding the release document, a URL launcher that records, and a container
// over both.
class UpdateFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    AppFonts::ensureLoaded();
    auto launcher = std::make_unique<RecordingUrlLauncher>();
    m_launcher = launcher.get();
    m_registry.registrarForPlugin("url_launcher").addPlugin(std::move(launcher));
  }

  void publish(const cloud::Map& release) {
    lumora::test::await(m_cloud->firestore().doc("app_config/latest").set(release));
  }

  // A container whose update offer has been read.
  kit::ProviderContainer& loadedContainer() {
    m_container = std::make_unique<kit::ProviderContainer>(std::vector<kit::Override>{
        cloudAppProvider.overrideWithValue(m_cloud),
        appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry))});
    auto& notifier = m_container->read(appUpdateProvider);
    EXPECT_TRUE(lumora::test::spinUntil([&] { return !notifier.state().isLoading(); }));
    return *m_container;
  }

  // Saves a picture of `w` at `size` for a person to look at.
  static void saveShot(QWidget& w, QSize size, const QString& name) {
    w.resize(size);
    w.show();
    lumora::test::drainEvents();
    EXPECT_FALSE(lumora::test::savePicture(w, QFileInfo(name).completeBaseName()).isEmpty());
  }

  std::shared_ptr<cloud::CloudApp> m_cloud = lumora::test::makeEmbeddedCloud();
  engine::PluginRegistry m_registry;
  RecordingUrlLauncher* m_launcher = nullptr;
  std::unique_ptr<kit::ProviderContainer> m_container;
};

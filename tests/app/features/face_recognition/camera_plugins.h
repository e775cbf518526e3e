#pragma once

// The plugins the face screens use, as fakes in one registry: the camera (none registered unless a
// test asks for it, as on the desktop) and the file picker.
#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "kit/provider.h"

#include "support/fake_camera.h"
#include "support/fake_file_selector.h"

#include <memory>

namespace face_test {

struct CameraPlugins {
  // The override of appPluginsProvider; with `withCamera` the fake camera is registered too.
  kit::Override plugins(bool withCamera) {
    if (!registry) {
      registry = std::make_unique<engine::PluginRegistry>();
      auto picker = std::make_unique<lumora::test::FakeFileSelector>();
      files = picker.get();
      registry->registrarForPlugin("file_selector").addPlugin(std::move(picker));
      if (withCamera) {
        auto fake = std::make_unique<lumora::test::FakeCamera>();
        camera = fake.get();
        registry->registrarForPlugin("camera").addPlugin(std::move(fake));
      }
    }
    return appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(registry.get()));
  }

  std::unique_ptr<engine::PluginRegistry> registry;
  lumora::test::FakeFileSelector* files = nullptr;
  lumora::test::FakeCamera* camera = nullptr;
};

}  // namespace face_test

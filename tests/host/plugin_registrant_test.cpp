#include "host/plugin_registrant.h"

#include "engine/plugin_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// The plugin names of this build, alphabetical; kinds that are not built yet stay out.
const std::vector<std::string> kRegisteredNames = {
    "cloud_firestore", "connectivity", "file_selector",      "fire_auth", "fire_core",
    "fire_storage",    "html_webview", "keystore",           "local_auth", "permission_handler",
    "printing",        "share",        "url_launcher",       "volume_control",
};

const std::vector<std::string> kAbsentKinds = {
    "text-to-speech",
    "media player libraries",
    "video output for the media player",
    "audio recording",
    "speech recognition",
    "PDF viewer",
};

TEST(PluginSlots, HoldTheTwentyKindsInAlphabeticalOrderOfTheirNames) {
  const auto& table = host::PluginSlots();
  ASSERT_EQ(table.size(), 20u);
  std::set<std::string> kinds;
  for (size_t i = 0; i < table.size(); ++i) {
    kinds.insert(table[i].kind);
    if (i > 0) {
      EXPECT_LT(table[i - 1].name, table[i].name) << table[i].name;
    }
  }
  EXPECT_EQ(kinds.size(), 20u);
}

TEST(RegisterAllPlugins, RegistersTheBuiltKindsInAlphabeticalOrder) {
  engine::PluginRegistry registry;
  host::RegisterAllPlugins(registry);
  EXPECT_EQ(registry.registeredNames(), kRegisteredNames);
  EXPECT_TRUE(std::is_sorted(kRegisteredNames.begin(), kRegisteredNames.end()));
  for (const auto& name : kRegisteredNames) {
    ASSERT_NE(registry.registrar(name), nullptr);
    EXPECT_EQ(registry.registrar(name)->plugins().size(), 1u) << name;
  }
}

TEST(RegisterAllPlugins, LeavesTheSlotsOfKindsNotBuiltYetEmpty) {
  std::vector<std::string> absent;
  for (const auto& slot : host::PluginSlots()) {
    if (!slot.registration) absent.push_back(slot.kind);
  }
  EXPECT_EQ(absent, kAbsentKinds);
}

}  // namespace

#include "host/plugin_registrant.h"

#include "engine/engine_project.h"
#include "engine/plugin_registry.h"
#include "engine/plugins/audio_recording.h"
#include "engine/plugins/camera.h"
#include "engine/plugins/connectivity_status.h"
#include "engine/plugins/html_webview.h"
#include "engine/plugins/media_engine.h"
#include "engine/plugins/printing.h"
#include "engine/plugins/speech_to_text.h"
#include "engine/plugins/study_pdf_viewer.h"
#include "engine/plugins/text_to_speech.h"
#include "engine/plugins/volume_control.h"
#include "support/app_library.h"
#include "support/test_util.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// The plugin names of this build, alphabetical; kinds that are not built yet stay out.
const std::vector<std::string> kRegisteredNames = {
    "camera",         "cloud_firestore", "connectivity",   "file_selector",      "fire_auth",
    "fire_core",      "fire_storage",    "html_webview",   "keystore",           "language_tts",
    "local_auth",     "media_engine",    "media_video",    "permission_handler", "printing",
    "recording",      "share",           "speech_to_text", "study_pdf_viewer",   "url_launcher",
    "volume_control",
};

const std::vector<std::string> kAbsentKinds = {};

TEST(PluginSlots, HoldTheTwentyOneKindsInAlphabeticalOrderOfTheirNames) {
  const auto& table = host::PluginSlots();
  ASSERT_EQ(table.size(), 21u);
  std::set<std::string> kinds;
  for (size_t i = 0; i < table.size(); ++i) {
    kinds.insert(table[i].kind);
    if (i > 0) {
      EXPECT_LT(table[i - 1].name, table[i].name) << table[i].name;
    }
  }
  EXPECT_EQ(kinds.size(), 21u);
}

// The kinds made when the app first asks for them: those that link heavy libraries (modules of
// their own) and those that reach out to the system.
const std::vector<std::string> kMadeOnFirstUse = {
    "camera",   "connectivity", "html_webview",   "language_tts",     "media_engine",  "media_video",
    "printing", "recording",    "speech_to_text", "study_pdf_viewer", "volume_control"};

TEST(RegisterAllPlugins, RegistersTheBuiltKindsInAlphabeticalOrder) {
  engine::PluginRegistry registry;
  EXPECT_EQ(host::RegisterAllPlugins(registry), std::nullopt);
  EXPECT_EQ(registry.registeredNames(), kRegisteredNames);
  EXPECT_TRUE(std::is_sorted(kRegisteredNames.begin(), kRegisteredNames.end()));
  for (const auto& name : kRegisteredNames) {
    ASSERT_NE(registry.registrar(name), nullptr);
    const bool deferred =
        std::find(kMadeOnFirstUse.begin(), kMadeOnFirstUse.end(), name) != kMadeOnFirstUse.end();
    EXPECT_EQ(registry.registrar(name)->plugins().size(), deferred ? 0u : 1u) << name;
  }
}

TEST(RegisterAllPlugins, MakesTheDeferredKindsOnTheFirstLookupOfTheirInterface) {
  engine::PluginRegistry registry;
  ASSERT_EQ(host::RegisterAllPlugins(registry), std::nullopt);
  // The browser engine is left out here: opening it is the web view module's own test.
  EXPECT_NE(registry.find<engine::ConnectivityStatus>(), nullptr);
  EXPECT_NE(registry.find<engine::Printing>(), nullptr);
  EXPECT_NE(registry.find<engine::VolumeControl>(), nullptr);
  EXPECT_NE(registry.find<engine::TextToSpeech>(), nullptr);
  EXPECT_NE(registry.find<engine::SpeechToText>(), nullptr);
  EXPECT_NE(registry.find<engine::AudioRecording>(), nullptr);
  EXPECT_NE(registry.find<engine::Camera>(), nullptr);
  EXPECT_NE(registry.find<engine::StudyPdfViewer>(), nullptr);
  // The PDF text reader lives in the viewer's module, so it comes with it.
  EXPECT_NE(registry.find<engine::PdfTextReader>(), nullptr);
  // The player and its output come from one module, opened once for each.
  EXPECT_TRUE(registry.registrar("media_video")->plugins().empty());
  EXPECT_NE(registry.find<engine::MediaEngine>(), nullptr);
  EXPECT_TRUE(registry.registrar("media_video")->plugins().empty());
  EXPECT_NE(registry.find<engine::MediaVideo>(), nullptr);
  for (const char* name : {"camera", "connectivity", "language_tts", "media_engine", "media_video",
                           "printing", "recording", "speech_to_text", "study_pdf_viewer", "volume_control"}) {
    // The viewer's module also holds the PDF text reader.
    EXPECT_EQ(registry.registrar(name)->plugins().size(), std::string(name) == "study_pdf_viewer" ? 2u : 1u)
        << name;
  }
  EXPECT_TRUE(registry.registrar("html_webview")->plugins().empty());
}

// Qt Multimedia (and the FFmpeg libraries of its backend) comes with the camera's module, never with
// the program's start.
TEST(RegisterAllPlugins, TheProgramStartsWithoutTheCamerasLibraries) {
  const QString program = QStringLiteral(LUMORA_HOST_EXECUTABLE);
  const QString loaded = lumora::test::lddListing(program);
  ASSERT_TRUE(loaded.contains(QStringLiteral("libQt6Widgets"))) << loaded.toStdString();
  EXPECT_FALSE(loaded.contains(QStringLiteral("libQt6Multimedia"))) << loaded.toStdString();
  const QString module = QFileInfo(program).dir().filePath(
      engine::EngineProject(QStringLiteral("data")).pluginModulePath("camera"));
  EXPECT_TRUE(lumora::test::lddListing(module).contains(QStringLiteral("libQt6Multimedia")))
      << module.toStdString();
}

TEST(RegisterAllPlugins, AnswersWhichModuleIsMissing) {
  const engine::EngineProject project(lumora::test::freshDir("no_modules"));
  engine::PluginRegistry registry;
  EXPECT_EQ(host::RegisterAllPlugins(registry, project),
            std::optional<QString>("Lumora cannot start: the plugin module " +
                                   project.pluginModulePath("camera") + " is missing."));
}

TEST(RegisterAllPlugins, LeavesTheSlotsOfKindsNotBuiltYetEmpty) {
  std::vector<std::string> absent;
  for (const auto& slot : host::PluginSlots()) {
    if (!slot.built()) absent.push_back(slot.kind);
  }
  EXPECT_EQ(absent, kAbsentKinds);
}

}  // namespace

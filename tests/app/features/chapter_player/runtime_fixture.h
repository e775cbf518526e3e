/*
 * Sets up the chapter runtime with a fake media engine and PDF viewer registered as plugins, and
 * gives tests short ways to load packages, move time and read the results. The fakes enter through
 * a provider override; commands then go to the controller, and checks read its state, the last
 * player or the settings box. Time moves only through the fake clock, and the event queue must be
 * drained after it.
 */
#pragma once

// The chapter-package runtime over the app test device: a fake media engine whose players play on a
// fake clock, a fake PDF viewer, and packages built at test time.
#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "features/chapter_player/runtime/highlight/package_highlight_resolver.h"
#include "features/chapter_player/runtime/state/runtime_providers.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "support/app_test_device.h"
#include "support/chapter_package_builder.h"
#include "support/fake_media_engine.h"
#include "support/fake_pdf_viewer.h"

#include <QDir>
#include <QUuid>

#include <memory>

namespace runtime_test {

using namespace std::chrono_literals;
using lumora::test::await;
using lumora::test::ChapterPackageBuilder;
using lumora::test::FakeMediaEngine;
using lumora::test::FakeMediaPlayer;

class RuntimeFixture : public lumora::test::AppTestDevice {
 protected:
  std::vector<kit::Override> extraOverrides() override {
    // The fakes are made once, so a repeated call cannot replace them and leave media and pdf
    // pointing at deleted objects.
    if (!m_registry) {
      m_registry = std::make_unique<engine::PluginRegistry>();
      auto fakeMedia = std::make_unique<FakeMediaEngine>();
      // The plain pointer is taken before the move hands ownership to the registry.
      media = fakeMedia.get();
      m_registry->registrarForPlugin("media_engine").addPlugin(std::move(fakeMedia));
      auto fakePdf = std::make_unique<lumora::test::FakeStudyPdfViewer>();
      pdf = fakePdf.get();
      m_registry->registrarForPlugin("study_pdf_viewer").addPlugin(std::move(fakePdf));
    }
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(m_registry.get()))};
  }
  void SetUp() override {
    // The resolver's memo and indexes are static and outlive a test, so they are emptied on both
    // sides of it.
    PackageHighlightResolver::reset();
    AppTestDevice::SetUp();
  }
  void TearDown() override {
    AppTestDevice::TearDown();
    PackageHighlightResolver::reset();
  }

  SmartBoardRuntimeController& runtime() { return read(smartBoardRuntimeProvider); }
  const SmartBoardRuntimeState& state() { return runtime().state(); }
  RuntimePlayback status() { return state().playback->status; }
  int index() { return state().playback->sentenceIndex; }

  // Writes the package into a folder of its own and gives its path.
  static QString writePackage(const ChapterPackageBuilder& builder) {
    // A new id for each call keeps several packages of one test from overwriting each other.
    const QString folder = lumora::test::freshDir("packages/" + QUuid::createUuid().toString(QUuid::Id128));
    return builder.write(folder + "/chapter.chapterpkg");
  }
  // Loads a package; every clip plays for `clipSeconds` on the fake engine.
  QString loadPackage(const ChapterPackageBuilder& builder, double clipSeconds = 0.9) {
    const QString path = writePackage(builder);
    EXPECT_TRUE(await(runtime().loadChapter(path))) << state().package->error.value_or("").toStdString();
    // Durations are keyed by clip path, which is known only from the loaded package. Setting them
    // after the load is early enough, as loading starts no voice. After a failed load there is
    // nothing to set.
    if (const auto& package = state().package->package) {
      for (const PkgSentence& s : package->voicedSentences()) media->durations.insert(package->audioPathFor(s.id), clipSeconds);
    }
    return path;
  }
  // Counts voiced sentences from 0, as the playback index does; the number must be within the
  // package's list.
  QString clipOf(int sentence) {
    const auto& package = state().package->package;
    return package ? package->audioPathFor(package->voicedSentences().at(sentence).id) : QString();
  }
  // The player made last, or null while nothing has been played.
  FakeMediaPlayer* player() { return media->last(); }
  // Gives an invalid value when no point is stored for the loaded package.
  QVariant storedResume() {
    const auto& package = state().package->package;
    return kit::BoxStore::instance().box("settings").get("chapterpkg_resume_" + (package ? package->sha256() : ""));
  }
  void advance(std::chrono::milliseconds by) {
    clock.clock.advance(by);
    // Lets the work set off by the new time run before the caller looks at the state.
    lumora::test::drainEvents(2);
  }

  kit::ScopedFakeClock clock;
  // Not owned: both fakes belong to the registry and are null until the overrides are built.
  FakeMediaEngine* media = nullptr;
  lumora::test::FakeStudyPdfViewer* pdf = nullptr;

 private:
  std::unique_ptr<engine::PluginRegistry> m_registry;
};

}  // namespace runtime_test

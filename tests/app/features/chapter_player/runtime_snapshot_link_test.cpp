/*
 * Checks that the runtime link mirrors the chapter runtime and that commands given through its
 * control act on that same runtime. The steps build on each other: the control is null until
 * runtime() is called, the package is null until one is loaded, and playback goes from idle to
 * stopped to playing.
 */
#include "core/classroom_snapshot/runtime/chapter_runtime_link.h"

#include "runtime_fixture.h"

#include <gtest/gtest.h>

using namespace runtime_test;

namespace {

class RuntimeSnapshotLinkTest : public RuntimeFixture {
 protected:
  ChapterRuntimeLink& link() { return read(chapterRuntimeLinkProvider); }
};

TEST_F(RuntimeSnapshotLinkTest, MirrorsThePackageThePlaybackAndTheTimeline) {
  // Reading the link's provider must not bring the runtime into being by itself.
  EXPECT_EQ(link().control(), nullptr);  // no runtime yet
  runtime();
  ASSERT_NE(link().control(), nullptr);
  EXPECT_EQ(link().state().package, nullptr);
  EXPECT_EQ(link().state().playback.status, QStringLiteral("idle"));

  loadPackage(ChapterPackageBuilder({.sentences = 3}));
  ASSERT_NE(link().state().package, nullptr);
  EXPECT_EQ(link().state().package->sha256(), state().package->package->sha256());
  EXPECT_FALSE(link().state().loading);
  EXPECT_EQ(link().state().playback.status, QStringLiteral("stopped"));
  EXPECT_EQ(link().state().timeline.sentenceId, state().timeline->sentenceId);

  // The link's commands drive the runtime itself.
  await(link().control()->setSpeed(1.5));
  await(link().control()->play());
  EXPECT_EQ(link().state().playback.status, QStringLiteral("playing"));
  EXPECT_EQ(link().state().playback.speed, state().playback->speed);
  // The literal is needed too: the comparison above would also hold if both sides had kept the old
  // speed.
  EXPECT_EQ(state().playback->speed, 1.5);
  advance(400ms);
  EXPECT_EQ(link().state().playback.positionInClip, state().playback->positionInClip);
  EXPECT_EQ(link().state().timeline.wordId, state().timeline->wordId);
}

}  // namespace

/*
 * Exercises the two notifiers that hold the chapter paths and the live whiteboard data. Each test
 * reads its notifier from a fresh container, counts the notifications raised by a few calls and
 * then compares the state. Both start empty, keep just the last value given and notify even when
 * that value is unchanged.
 */
#include "core/classroom_snapshot/registries/current_chapter_registry_notifier.h"
#include "core/classroom_snapshot/registries/live_widget_registry_notifier.h"
#include "kit/provider.h"

#include <gtest/gtest.h>

#include <QObject>

namespace {

// The count is returned as soon as act ends, so it covers only notifications raised before then.
int countChanges(kit::NotifierBase& notifier, const std::function<void()>& act) {
  QObject context;
  int changes = 0;
  kit::subscribe(&context, &notifier, [&changes] { ++changes; });
  act();
  return changes;
}

}  // namespace

TEST(LiveRegistriesTest, ChapterRegistryHoldsTheLastPathsAndNotifiesEveryCall) {
  kit::ProviderContainer container;
  CurrentChapterRegistryNotifier& chapter = container.read(currentChapterRegistryProvider);
  EXPECT_EQ(chapter.state(), std::nullopt);
  const int changes = countChanges(chapter, [&chapter] {
    chapter.set("C:/c/light.chapterpkg", "C:/c/light.pdf");
    chapter.set("C:/c/light.chapterpkg", "C:/c/light.pdf");
  });
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(chapter.state(), (CurrentChapterPaths{.pkg = "C:/c/light.chapterpkg", .pdf = "C:/c/light.pdf"}));
}

TEST(LiveRegistriesTest, WhiteboardEntryIsTheLastHandedOn) {
  kit::ProviderContainer container;
  LiveWidgetRegistryNotifier& live = container.read(liveWidgetRegistryProvider);
  EXPECT_FALSE(live.state().whiteboard.has_value());
  WhiteboardSnapshotData onVideo;
  onVideo.strokes.append(StrokeSnapshot{.points = {1, 1, 9, 9}});
  WhiteboardSnapshotData onPage{.tool = "eraser"};
  const int changes = countChanges(live, [&] {
    live.updateWhiteboard(onVideo);
    // onPage has no strokes, so the final comparison would fail if the stroke of onVideo were
    // merged in instead of replaced.
    live.updateWhiteboard(onPage);
    live.updateWhiteboard(onPage);
  });
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(live.state().whiteboard, onPage);
  EXPECT_EQ(&container.read(liveWidgetRegistryProvider), &live);
}

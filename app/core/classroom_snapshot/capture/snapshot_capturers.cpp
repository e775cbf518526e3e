/*
 * Copies the current state of the chapter runtime link and the live widget registry into the plain
 * records of a snapshot. Timeline and voice are two halves of the same link state, and nothing
 * here waits, so captures made directly after one another describe the same moment.
 */
#include "core/classroom_snapshot/capture/snapshot_capturers.h"

#include "core/classroom_snapshot/registries/live_widget_registry_notifier.h"
#include "core/classroom_snapshot/runtime/chapter_runtime_link.h"
#include "kit/provider.h"

TimelineSnapshotData TimelineSnapshotCapturer::capture(kit::ProviderContainer& container) const {
  const ChapterRuntimeReading::Timeline& t = container.read(chapterRuntimeLinkProvider).state().timeline;
  return TimelineSnapshotData{.currentPage = t.page,
                              .paragraphId = t.paragraphId,
                              .sentenceId = t.sentenceId,
                              .wordId = t.wordId,
                              .formulaHighlightId = t.formulaId,
                              .diagramHighlightId = t.diagramId};
}

VoiceSnapshotData VoiceSnapshotCapturer::capture(kit::ProviderContainer& container) const {
  const ChapterRuntimeReading::Playback& p = container.read(chapterRuntimeLinkProvider).state().playback;
  // isPaused is derived from the status: "paused" gives true, while "playing" and any other status
  // give false. False alone therefore does not mean that the voice was playing, and the status is
  // stored beside it.
  return VoiceSnapshotData{.sentenceIndex = p.sentenceIndex,
                           .positionInClipMs = static_cast<qint64>(p.positionInClip.count()),
                           .speed = p.speed,
                           .isPaused = p.status == QLatin1String("paused"),
                           .playbackStatus = p.status};
}

std::optional<WhiteboardSnapshotData> WhiteboardSnapshotCapturer::capture(kit::ProviderContainer& container) const {
  return container.read(liveWidgetRegistryProvider).state().whiteboard;
}

/*
 * Copies the runtime's state into the snapshot link, once at the start and then whenever the
 * package, playback or timeline object is replaced. In the other direction it gives the link a
 * small control object that forwards speed and play commands to the controller. Disposal ends
 * both.
 */
#include "features/chapter_player/runtime/state/runtime_snapshot_link.h"

#include "core/classroom_snapshot/runtime/chapter_runtime_link.h"
#include "features/chapter_player/runtime/controllers/smart_board_runtime_controller.h"

namespace {

// The three parts are dereferenced unchecked, so a state must never hold a null part. The package
// inside its part may be null when none is open.
ChapterRuntimeReading snapshotReadingOf(const SmartBoardRuntimeState& state) {
  const PlaybackState& p = *state.playback;
  const TimelineState& t = *state.timeline;
  return ChapterRuntimeReading{
      .package = state.package->package,
      .loading = state.package->loading,
      .playback = {.status = runtimePlaybackName(p.status),
                   .speed = p.speed,
                   .sentenceIndex = p.sentenceIndex,
                   .positionInClip = p.positionInClip},
      .timeline = {.page = t.page,
                   .paragraphId = t.paragraphId,
                   .sentenceId = t.sentenceId,
                   .wordId = t.wordId,
                   .formulaId = t.formulaId,
                   .diagramId = t.diagramId},
  };
}

// Borrows the controller by reference, so it must not be used after the controller is gone.
class RuntimeSnapshotControl final : public ChapterRuntimeControl {
 public:
  explicit RuntimeSnapshotControl(SmartBoardRuntimeController& runtime) : m_runtime(runtime) {}
  QCoro::Task<> setSpeed(double rate) override { return m_runtime.setSpeed(rate); }
  QCoro::Task<> play() override { return m_runtime.play(); }

 private:
  SmartBoardRuntimeController& m_runtime;
};

}  // namespace

void linkRuntimeToSnapshots(kit::Ref& ref, SmartBoardRuntimeController& runtime) {
  ChapterRuntimeLink& link = ref.read(chapterRuntimeLinkProvider);
  // Pushed by hand because the signal below reports only later changes.
  link.setState(snapshotReadingOf(runtime.state()));
  link.attach(std::make_unique<RuntimeSnapshotControl>(runtime));
  // The parts the snapshots read, by identity: the runtime replaces only the parts that moved.
  auto seen = std::make_shared<SmartBoardRuntimeState>(runtime.state());
  const QMetaObject::Connection mirror =
      QObject::connect(&runtime, &kit::NotifierBase::changed, &link, [&link, &runtime, seen] {
        const SmartBoardRuntimeState& now = runtime.state();
        // The remembered state keeps the old parts alive, so a new part cannot reuse an old
        // address and pass for unchanged.
        if (now.package == seen->package && now.playback == seen->playback && now.timeline == seen->timeline) return;
        *seen = now;
        link.setState(snapshotReadingOf(now));
      });
  ref.onDispose([&link, mirror] {
    // Disconnected first, so that no late change writes to the link after it is detached.
    QObject::disconnect(mirror);
    link.detach();
  });
}

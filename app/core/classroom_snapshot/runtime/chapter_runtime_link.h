#pragma once

#include "core/chapter_package/models/loaded_chapter_package.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// The chapter-package runtime as the classroom snapshots see it. The runtime itself is part of the smart
// board, above this layer; it mirrors its package, playback and timeline here on every change of one of
// them and hands in the two commands auto-restore gives, so that capture, auto-save and restore can live
// with the snapshot records and be reached from every screen that begins a class.
struct ChapterRuntimeReading {
  struct Playback {
    QString status = QStringLiteral("idle");  // "idle", "playing", "paused", "stopped" or "error"
    double speed = 1.0;
    int sentenceIndex = 0;
    std::chrono::milliseconds positionInClip{0};

    bool operator==(const Playback&) const = default;
  };
  struct Timeline {
    int page = 1;  // 1-based
    std::optional<QString> paragraphId{};
    std::optional<QString> sentenceId{};
    std::optional<QString> wordId{};
    std::optional<QString> formulaId{};
    std::optional<QString> diagramId{};

    bool operator==(const Timeline&) const = default;
  };

  std::shared_ptr<const LoadedChapterPackage> package{};  // none until one is loaded
  bool loading = false;                                   // a load is under way
  Playback playback{};
  Timeline timeline{};
};

// What the runtime does when told by the snapshots.
class ChapterRuntimeControl {
 public:
  virtual ~ChapterRuntimeControl() = default;
  // Snaps `rate` to the runtime's speed steps.
  virtual QCoro::Task<> setSpeed(double rate) = 0;
  virtual QCoro::Task<> play() = 0;
};

// Idle with nothing loaded until the runtime exists (it is made when the chapter player first needs it).
class ChapterRuntimeLink : public kit::Notifier<ChapterRuntimeReading> {
 public:
  // Hands the runtime's commands in; replaces those attached before.
  void attach(std::unique_ptr<ChapterRuntimeControl> control) { m_control = std::move(control); }
  void detach() { m_control.reset(); }
  // Null while no runtime is attached.
  ChapterRuntimeControl* control() const { return m_control.get(); }

 private:
  std::unique_ptr<ChapterRuntimeControl> m_control;
};

inline const kit::Provider<ChapterRuntimeLink> chapterRuntimeLinkProvider{
    QStringLiteral("chapterRuntimeLinkProvider"), [](kit::Ref&) { return std::make_shared<ChapterRuntimeLink>(); }};

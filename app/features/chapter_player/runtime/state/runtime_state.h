#pragma once

#include "core/chapter_package/models/loaded_chapter_package.h"
#include "core/chapter_package/models/pkg_records.h"

#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// The playback status. Its names are stored by the classroom snapshot and compared there.
enum class RuntimePlayback { idle, playing, paused, stopped, error };

QString runtimePlaybackName(RuntimePlayback status);

// The one open package, or the error of the last load, or a load under way.
struct PackageState {
  std::shared_ptr<const LoadedChapterPackage> package{};
  std::optional<QString> error{};
  bool loading = false;
};

struct PlaybackState {
  RuntimePlayback status = RuntimePlayback::idle;
  double speed = 1.0;
  int sentenceIndex = 0;  // into the package's voiced sentences
  std::chrono::milliseconds positionInClip{0};
};

// Where the voice is: the word being spoken and the records that go with it.
struct TimelineState {
  std::optional<QString> sentenceId{};
  std::optional<QString> wordId{};
  std::optional<QString> paragraphId{};  // the empty text when the sentence names none
  std::optional<QString> formulaId{};
  std::optional<QString> diagramId{};
  int page = 1;  // 1-based
  int sentenceIndex = 0;
  int sentenceCount = 0;

  bool operator==(const TimelineState&) const = default;
};

// What the chapter player draws over the PDF, in PDF page units.
struct HighlightFrame {
  std::optional<PkgRect> wordRect{};
  QList<PkgRect> sentenceRects{};
  std::optional<PkgRect> paragraphRect{};
  std::optional<PkgRect> formulaRect{};
  std::optional<PkgRect> diagramRect{};
  int page = 1;
};

// Everything the runtime knows. The four parts are immutable and shared: a change replaces only the
// parts it touches, so a listener can tell by identity whether its part moved.
struct SmartBoardRuntimeState {
  std::shared_ptr<const PackageState> package = std::make_shared<const PackageState>();
  std::shared_ptr<const PlaybackState> playback = std::make_shared<const PlaybackState>();
  std::shared_ptr<const TimelineState> timeline = std::make_shared<const TimelineState>();
  std::shared_ptr<const HighlightFrame> highlight = std::make_shared<const HighlightFrame>();

  // Copy-with: the parts given replace those of this state; the others stay the same objects.
  struct Parts {
    std::optional<PackageState> package{};
    std::optional<PlaybackState> playback{};
    std::optional<TimelineState> timeline{};
    std::shared_ptr<const HighlightFrame> highlight{};
  };
  SmartBoardRuntimeState copyWith(Parts parts) const;
};

/*
 * Runs one chapter package as a set of coroutines around a published state. loadChapter() creates
 * the voice and listens to it; its positions go to _onPosition(), which derives timeline and
 * highlight, and the end of a clip goes to _onClipCompleted(), which starts the next sentence or
 * stops. Commands may overlap at a co_await, so code after one checks that the controller is alive
 * and, where a clip is involved, that m_voice is still the same player. State is copied after the
 * wait, not before, so that changes made meanwhile are kept.
 */
#include "features/chapter_player/runtime/controllers/smart_board_runtime_controller.h"

#include "core/logging/app_logger.h"
#include "features/chapter_player/runtime/highlight/package_highlight_resolver.h"
#include "features/chapter_player/runtime/timeline/runtime_timeline.h"
#include "kit/clock.h"

#include <algorithm>

namespace {

const QString kRuntimeTag = QStringLiteral("SmartBoardRuntime");

qint64 runtimeNowMs() {
  return kit::Clock::instance().nowMicros() / 1000;
}

}  // namespace

SmartBoardRuntimeController::SmartBoardRuntimeController(engine::MediaEngine* engine) : m_engine(engine) {}

SmartBoardRuntimeController::~SmartBoardRuntimeController() {
  // The unload of a holder that goes away: the resume point is written (the box writes at once), the
  // voice is released, and no state is published any more.
  _saveResume();
  // The listeners capture this, so they are cut off before the voice goes.
  m_positionSubscription.cancel();
  m_completedSubscription.cancel();
  m_voice.reset();
}

// The bool of loadChapter() is not passed on; callers learn the outcome from the package and
// playback parts of the state.
void SmartBoardRuntimeController::startLoadingChapter(QString path) {
  m_scope.spawn(loadChapter(std::move(path)), kRuntimeTag);
}
void SmartBoardRuntimeController::startPlay() {
  m_scope.spawn(play(), kRuntimeTag);
}
void SmartBoardRuntimeController::startPause() {
  m_scope.spawn(pause(), kRuntimeTag);
}
void SmartBoardRuntimeController::startStop() {
  m_scope.spawn(stop(), kRuntimeTag);
}
void SmartBoardRuntimeController::startNext() {
  m_scope.spawn(next(), kRuntimeTag);
}
void SmartBoardRuntimeController::startPrevious() {
  m_scope.spawn(previous(), kRuntimeTag);
}
void SmartBoardRuntimeController::startRestart() {
  m_scope.spawn(restart(), kRuntimeTag);
}
void SmartBoardRuntimeController::startSetSpeed(double rate) {
  m_scope.spawn(setSpeed(rate), kRuntimeTag);
}

// Replaces the playback part alone. Callers change a copy of the current playback, so the fields
// they do not set keep their values.
void SmartBoardRuntimeController::_setPlayback(const PlaybackState& playback) {
  setState(state().copyWith({.playback = playback}));
}

QCoro::Task<bool> SmartBoardRuntimeController::loadChapter(QString path) {
  const kit::Alive alive = m_scope.alive();
  // Marks this load as the newest. If load 1 is waiting when load 2 starts, load 1 finds 1 != 2
  // after its wait and returns false without publishing its result.
  const quint64 serial = ++m_loadSerial;
  co_await unloadChapter();
  if (!alive || serial != m_loadSerial) co_return false;
  setState(state().copyWith({.package = PackageState{.loading = true}}));

  PackageLoadResult result = co_await m_loader.load(path);
  // A load started meanwhile has closed this one's way: its result is dropped.
  if (!alive || serial != m_loadSerial) co_return false;
  if (!result.ok()) {
    // The unload above has left m_voice null, so a play() after a failed load returns at its first
    // check.
    setState(state().copyWith({.package = PackageState{.error = result.error},
                               .playback = PlaybackState{.status = RuntimePlayback::error}}));
    co_return false;
  }

  const std::shared_ptr<const LoadedChapterPackage> package = result.package;
  const QList<PkgSentence>& voiced = package->voicedSentences();
  int startIndex = 0;
  // The saved position places the first timeline and highlight. The status starts as stopped, so
  // play() begins the sentence at its first word, not at this position.
  std::chrono::milliseconds startPosition{0};
  // A point whose sentence this package does not have starts from the beginning: its position
  // belongs to another sentence's clip.
  if (const auto resume = m_resume.load(package->sha256());
      resume && resume->sentenceIndex >= 0 && resume->sentenceIndex < voiced.size()) {
    startIndex = resume->sentenceIndex;
    startPosition = std::chrono::milliseconds(std::max<qint64>(0, resume->positionMs));
  }

  m_voice = std::make_unique<SentenceVoicePlayer>(m_engine);
  m_positionSubscription =
      m_voice->position().listen([this](const std::chrono::milliseconds& p) { _onPosition(p); });
  // The listener cannot wait for a coroutine, so the step runs as a task on the scope.
  m_completedSubscription = m_voice->completed().listen(
      [this](const kit::Unit&) { m_scope.spawn(_onClipCompleted(), kRuntimeTag); });

  TimelineState timeline = RuntimeTimeline::resolve(*package, startPosition, voiced[startIndex], startIndex);
  std::shared_ptr<const HighlightFrame> highlight = PackageHighlightResolver::resolve(*package, timeline);
  // Built from a blank state, so the loading flag does not carry over. Package, timeline and
  // highlight go out in one step, so listeners do not see the new package beside an old timeline.
  setState(SmartBoardRuntimeState{}.copyWith({
      .package = PackageState{.package = package},
      .playback = PlaybackState{.status = RuntimePlayback::stopped,
                                .speed = 1.0,
                                .sentenceIndex = startIndex,
                                .positionInClip = startPosition},
      .timeline = std::move(timeline),
      .highlight = std::move(highlight),
  }));
  AppLogger::info(QStringLiteral("Chapter loaded: %1 (resume at sentence %2)")
                      .arg(package->metadata().chapter)
                      .arg(startIndex),
                  kRuntimeTag);
  co_return true;
}

QCoro::Task<> SmartBoardRuntimeController::unloadChapter() {
  const kit::Alive alive = m_scope.alive();
  // Has to come before the blank state is set: the resume point is read from the state.
  _saveResume();
  m_positionSubscription.cancel();
  m_completedSubscription.cancel();
  // Moving the voice out makes m_voice null before the wait, so a command resuming meanwhile sees
  // that its player is no longer current, and an overlapping unload finds nothing to dispose.
  if (std::unique_ptr<SentenceVoicePlayer> voice = std::move(m_voice)) {
    co_await voice->dispose();
    if (!alive) co_return;
  }
  setState(SmartBoardRuntimeState{});
}

// From paused the clip goes on where it was. From any other status, playing included, the current
// sentence starts again from its first word.
QCoro::Task<> SmartBoardRuntimeController::play() {
  const kit::Alive alive = m_scope.alive();
  if (!_package() || !m_voice) co_return;
  if (state().playback->status == RuntimePlayback::paused) {
    SentenceVoicePlayer* voice = m_voice.get();
    co_await voice->resume();
    // The chapter may have been closed or replaced during the wait. The old pointer is compared
    // here, not dereferenced.
    if (!alive || voice != m_voice.get()) co_return;
    PlaybackState playback = *state().playback;
    playback.status = RuntimePlayback::playing;
    _setPlayback(playback);
    co_return;
  }
  co_await _playSentenceAt(state().playback->sentenceIndex);
}

// Starts the clip of one voiced sentence and publishes it as the current one; an index out of
// range does nothing. The shared package pointer and the copied sentence stay valid over the waits
// even if the chapter is unloaded.
QCoro::Task<> SmartBoardRuntimeController::_playSentenceAt(int index) {
  const kit::Alive alive = m_scope.alive();
  const std::shared_ptr<const LoadedChapterPackage> package = state().package->package;
  SentenceVoicePlayer* voice = m_voice.get();
  if (!package || !voice || index < 0 || index >= package->voicedSentences().size()) co_return;
  const PkgSentence sentence = package->voicedSentences().at(index);
  const bool started = co_await voice->playFile(package->audioPathFor(sentence.id));
  if (!alive || voice != m_voice.get()) co_return;
  if (!started) {
    // The index is left as it was: if moving from 4 to 5 fails, the state stays at 4 with an
    // error, and the next play() tries 4.
    PlaybackState playback = *state().playback;
    playback.status = RuntimePlayback::error;
    _setPlayback(playback);
    co_return;
  }
  // The clip may open on silence: playing starts at its first word.
  const auto timing = package->timings().constFind(sentence.id);
  // With a first word at 350 ms the clip is moved to 350; without timings or words it stays at 0
  // and no seek is made.
  const qint64 start =
      timing != package->timings().cend() && !timing->words.isEmpty() ? timing->words.first().startMs : 0;
  if (start > 0) {
    co_await voice->seek(std::chrono::milliseconds(start));
    if (!alive || voice != m_voice.get()) co_return;
  }
  // Playback alone changes here; timeline and highlight follow with the next position that
  // _onPosition() handles.
  PlaybackState playback = *state().playback;
  playback.status = RuntimePlayback::playing;
  playback.sentenceIndex = index;
  playback.positionInClip = std::chrono::milliseconds(start);
  _setPlayback(playback);
  AppLogger::info(QStringLiteral("Voice Started: ") + sentence.id, kRuntimeTag);
}

QCoro::Task<> SmartBoardRuntimeController::pause() {
  const kit::Alive alive = m_scope.alive();
  if (SentenceVoicePlayer* voice = m_voice.get()) {
    co_await voice->pause();
    if (!alive) co_return;
  }
  PlaybackState playback = *state().playback;
  playback.status = RuntimePlayback::paused;
  _setPlayback(playback);
  // Saved after the new playback is published, since _saveResume() reads the state.
  _saveResume();
  AppLogger::info(QStringLiteral("Pause"), kRuntimeTag);
}

QCoro::Task<> SmartBoardRuntimeController::stop() {
  const kit::Alive alive = m_scope.alive();
  if (SentenceVoicePlayer* voice = m_voice.get()) {
    co_await voice->stop();
    if (!alive) co_return;
  }
  PlaybackState playback = *state().playback;
  playback.status = RuntimePlayback::stopped;
  // The sentence index is kept, so play() starts the same sentence again and the saved point holds
  // position 0. Timeline and highlight stay as they were.
  playback.positionInClip = std::chrono::milliseconds(0);
  _setPlayback(playback);
  _saveResume();
}

// Starts the following sentence whatever the status, so it also leaves a pause. On the last one
// nothing happens: with 12 sentences, index 11 gives 12 < 12, which is false.
QCoro::Task<> SmartBoardRuntimeController::next() {
  const LoadedChapterPackage* package = _package();
  const int index = state().playback->sentenceIndex;
  if (package && index + 1 < package->voicedSentences().size()) co_await _playSentenceAt(index + 1);
}

// On the first sentence nothing happens; it is not started again. A missing package is caught in
// _playSentenceAt().
QCoro::Task<> SmartBoardRuntimeController::previous() {
  const int index = state().playback->sentenceIndex;
  if (index - 1 >= 0) co_await _playSentenceAt(index - 1);
}

QCoro::Task<> SmartBoardRuntimeController::restart() {
  const LoadedChapterPackage* package = _package();
  if (!package) co_return;
  // The raw package pointer is used up to here and not after the wait below, during which the
  // chapter could be closed.
  m_resume.clear(package->sha256());
  co_await _playSentenceAt(0);
}

QCoro::Task<> SmartBoardRuntimeController::setSpeed(double rate) {
  const kit::Alive alive = m_scope.alive();
  double speed = rate;
  if (SentenceVoicePlayer* voice = m_voice.get()) {
    co_await voice->setSpeed(rate);
    if (!alive) co_return;
    // The speed is read back from the voice, so the state shows what the player took on. Without a
    // voice the rate goes into the state as given, and the next successful load sets it back to
    // 1.0.
    speed = voice->speed();
  }
  PlaybackState playback = *state().playback;
  playback.speed = speed;
  _setPlayback(playback);
}

void SmartBoardRuntimeController::_onPosition(std::chrono::milliseconds position) {
  const LoadedChapterPackage* package = _package();
  // Positions that arrive after a pause or stop are dropped; otherwise they would overwrite the
  // position stop() has set to 0.
  if (!package || state().playback->status != RuntimePlayback::playing) return;
  const int index = state().playback->sentenceIndex;
  const QList<PkgSentence>& voiced = package->voicedSentences();
  if (index < 0 || index >= voiced.size()) return;

  const PkgSentence& sentence = voiced.at(index);
  TimelineState timeline = RuntimeTimeline::resolve(*package, position, sentence, index);
  std::shared_ptr<const HighlightFrame> highlight = PackageHighlightResolver::resolve(*package, timeline);
  // Both pages are read before setState(): it replaces the old timeline, and the new one is moved
  // away.
  const int previousPage = state().timeline->page;
  const int page = timeline.page;
  PlaybackState playback = *state().playback;
  playback.positionInClip = position;
  setState(state().copyWith({.playback = playback, .timeline = std::move(timeline), .highlight = std::move(highlight)}));
  if (page != previousPage) AppLogger::info(QStringLiteral("Page Changed: %1").arg(page), kRuntimeTag);

  // The last word's end moves on at once: a clip often carries silence after it.
  const auto timing = package->timings().constFind(sentence.id);
  // If the last word ends at 4200 ms in a 5000 ms clip, the first position at or past 4200 moves
  // on. The clip's own completion may also arrive, and m_advancing stops the two from running the
  // step at the same time.
  if (timing != package->timings().cend() && !timing->words.isEmpty() &&
      position.count() >= timing->words.last().endMs) {
    m_scope.spawn(_onClipCompleted(), kRuntimeTag);
    return;
  }
  const qint64 now = runtimeNowMs();
  // The division drops the remainder: 2999 ms gives 2 and does not save, 3000 ms gives 3 and does.
  if ((now - m_lastResumeSaveMs) / 1000 > 2) {
    m_lastResumeSaveMs = now;
    _saveResume();
  }
}

QCoro::Task<> SmartBoardRuntimeController::_onClipCompleted() {
  const kit::Alive alive = m_scope.alive();
  const std::shared_ptr<const LoadedChapterPackage> package = state().package->package;
  // A second signal while a step is running is dropped, so one finished clip does not start two
  // steps at once. A clip that ends after a pause or stop does not move on either.
  if (!package || state().playback->status != RuntimePlayback::playing || m_advancing) co_return;
  m_advancing = true;
  // Cleared however the step ends, unless the holder went away with it.
  struct ClearFlag {
    // The reference is good for the guard's whole life: alive is declared earlier in the coroutine
    // and so destroyed later.
    const kit::Alive& alive;
    bool& flag;
    ~ClearFlag() {
      if (alive) flag = false;
    }
  } clearFlag{alive, m_advancing};

  const int index = state().playback->sentenceIndex;
  const QList<PkgSentence>& voiced = package->voicedSentences();
  if (index >= 0 && index < voiced.size()) {
    AppLogger::info(QStringLiteral("Voice Finished: ") + voiced.at(index).id, kRuntimeTag);
  }
  if (index + 1 < voiced.size()) {
    co_await _playSentenceAt(index + 1);
    co_return;
  }
  co_await stop();
  if (!alive) co_return;
  // Has to follow stop(), which writes a resume point of its own; in the other order a finished
  // chapter would open at its last sentence. The held package makes sure the finished chapter's
  // point is the one cleared.
  m_resume.clear(package->sha256());
  AppLogger::info(QStringLiteral("Chapter finished"), kRuntimeTag);
}

// Writes the point from the published state, under the package's hash, the key loadChapter() looks
// it up by. Without an open package nothing is written. loadChapter() uses the sentence index and
// position; page, word and time are stored along with them.
void SmartBoardRuntimeController::_saveResume() {
  const LoadedChapterPackage* package = _package();
  if (!package) return;
  const PlaybackState& playback = *state().playback;
  const TimelineState& timeline = *state().timeline;
  ChapterResumeState point{.sentenceIndex = playback.sentenceIndex,
                           .positionMs = playback.positionInClip.count(),
                           .page = timeline.page,
                           .wordId = timeline.wordId,
                           .lastOpen = kit::Clock::instance().now()};
  m_resume.save(package->sha256(), point);
}

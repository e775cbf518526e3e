#include "features/smart_board/session/session_controller.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/classroom_snapshot/capture/auto_save_engine.h"
#include "core/classroom_snapshot/registries/current_chapter_registry_notifier.h"
#include "core/classroom_snapshot/registries/live_widget_registry_notifier.h"
#include "features/smart_board/presentation/providers/smart_board_cells.h"

#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/learning/domain/learning_phase.h"
#include "features/learning/presentation/providers/learning_flow_notifier.h"
#include "features/smart_board/session/session_restore_service.h"
#include "features/smart_board/session/video_position_providers.h"

#include <algorithm>
#include <limits>

namespace {

QString signedInUserId(kit::ProviderContainer& container) {
  const AuthSessionState& session = container.read(authSessionProvider).state();
  return session.phase == AuthPhase::authenticated && session.user ? session.user->uid : QString();
}

}  // namespace

SessionController::SessionController(kit::ProviderContainer& container) : m_container(&container) {
  m_userId = signedInUserId(container);
  kit::subscribe(&m_listening, &container.read(authSessionProvider), [this] { _onSessionChanged(); });
}

void SessionController::_onSessionChanged() {
  kit::ProviderContainer* container = m_container.data();
  if (!container) return;
  const QString userId = signedInUserId(*container);
  if (userId == m_userId) return;
  const bool someoneLeft = !m_userId.isEmpty();
  // A board still shown saves once more for the user who leaves, before the state is theirs no more.
  if (someoneLeft && isAutoSaving()) saveNow();
  m_userId = userId;
  if (someoneLeft) _endUserState();
}

void SessionController::_endUserState() {
  kit::ProviderContainer& container = *m_container;
  stopAutoSave();
  // Until a board opens for the next user: the closing board's last save must not put the next
  // user's (or nobody's) record over the one just kept.
  m_savesEnded = true;
  // Else the classroom snapshots of the teacher who left would go on under the next user's name.
  container.read(autoSaveEngineProvider).stop();
  // The next user's class saves nothing of this one's package or drawing.
  container.read(currentChapterRegistryProvider).setState(std::nullopt);
  container.read(liveWidgetRegistryProvider).setState(LiveWidgetSnapshots{});
  container.read(selectedChapterProvider).forget();
  container.read(learningFlowProvider).reset();
  container.read(sbContentKindProvider).setState(ContentKind::ebook);
  container.read(videoInitialPositionProvider).setState(0);
  container.read(videoResumePositionProvider).setState(VideoResumePosition{});
}

void SessionController::saveNow() {
  kit::ProviderContainer* container = m_container.data();
  if (!container || m_savesEnded) return;
  const std::optional<ChapterContent>& chapter = container->read(selectedChapterProvider).state();
  if (!chapter) return;
  const LearningFlowState& flow = container->read(learningFlowProvider).state();

  SessionSnapshot snapshot;
  snapshot.chapterId = chapter->id();
  snapshot.className = chapter->className;
  snapshot.subject = chapter->subject;
  snapshot.chapterName = chapter->chapterName;
  snapshot.videoPositionSec = container->read(videoResumePositionProvider).state().seconds;
  snapshot.learningPhase = learningPhaseName(flow.phase);
  snapshot.quizIndex = flow.currentQuizIndex;
  snapshot.savedAt = kit::LocalDateTime::now();
  snapshot.userId = m_userId;
  const SessionRestoreService& service = container->read(sessionRestoreServiceProvider);
  service.saveSession(snapshot);
}

void SessionController::startAutoSave(const void* owner) {
  m_savesEnded = false;
  if (!m_autoSaveOwners.contains(owner)) m_autoSaveOwners << owner;
  m_autoSave = kit::Clock::instance().periodic(kAutoSavePeriod, [this] { saveNow(); });
}

void SessionController::stopAutoSave(const void* owner) {
  if (owner) {
    m_autoSaveOwners.removeAll(owner);
  } else {
    m_autoSaveOwners.clear();
  }
  if (m_autoSaveOwners.isEmpty()) m_autoSave.cancel();
}

bool SessionController::tryRestoreSession() {
  kit::ProviderContainer* container = m_container.data();
  if (!container) return false;
  const SessionRestoreService& service = container->read(sessionRestoreServiceProvider);
  const SessionSnapshot snapshot = service.loadSession();
  if (!snapshot.chapterId || !service.isSessionFromToday(snapshot)) return false;
  if (snapshot.userId != m_userId) return false;
  // Another chapter chosen meanwhile (a library file, the lesson card) is what the board opens on.
  const SelectedChapterNotifier& selected = container->read(selectedChapterProvider);
  if (selected.wasChosenExplicitly() && (!selected.state() || selected.state()->id() != *snapshot.chapterId))
    return false;

  std::optional<ChapterContent> found;
  for (const ChapterContent& chapter : container->read(contentScanProvider).state().chapters) {
    if (chapter.id() == *snapshot.chapterId) {
      found = chapter;
      break;
    }
  }
  if (!found) return false;

  container->read(selectedChapterProvider).select(found);
  const LearningPhase phase =
      learningPhaseFromName(snapshot.learningPhase).value_or(LearningPhase::videoPlaying);
  // The flow clamps the question to the chapter's quiz; this only keeps a stored number inside an int.
  const int quizIndex = static_cast<int>(std::clamp<qint64>(
      snapshot.quizIndex, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  container->read(learningFlowProvider).restoreFromSession(*found, phase, quizIndex);
  container->read(videoInitialPositionProvider).setState(snapshot.videoPositionSec);
  container->read(videoResumePositionProvider).setState({QString(), snapshot.videoPositionSec});
  return true;
}

const kit::Provider<SessionController> sessionControllerProvider{
    QStringLiteral("sessionControllerProvider"),
    [](kit::Ref& ref) { return std::make_shared<SessionController>(ref.container()); }};

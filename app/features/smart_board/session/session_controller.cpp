#include "features/smart_board/session/session_controller.h"

#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/learning/domain/learning_phase.h"
#include "features/learning/presentation/providers/learning_flow_notifier.h"
#include "features/smart_board/session/session_restore_service.h"
#include "features/smart_board/session/video_position_providers.h"

#include <algorithm>
#include <limits>

SessionController::SessionController(kit::ProviderContainer& container) : m_container(&container) {}

void SessionController::saveNow() {
  kit::ProviderContainer* container = m_container.data();
  if (!container) return;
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
  const SessionRestoreService& service = container->read(sessionRestoreServiceProvider);
  service.saveSession(snapshot);
}

void SessionController::startAutoSave(const void* owner) {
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

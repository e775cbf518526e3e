/*
 * Runs a chain of checks before opening the saved-class page and gives up at the first that fails,
 * so the snapshot storage is asked only once the cheaper conditions hold.
 */
#include "features/smart_board/presentation/pages/smart_board/resume_offer.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/classroom_snapshot/resume/resume_gate.h"
#include "core/classroom_snapshot/services/snapshot_storage_service.h"
#include "core/routing/presentation/screen_target.h"
#include "kit/provider.h"
#include "kit/router.h"

#include <QWidget>

bool offerClassroomResume(QWidget* board, kit::ProviderContainer& container, bool teachingOnly) {
  if (!board || !board->isVisible() || teachingOnly) return false;
  if (!container.read(authSessionProvider).state().user) return false;
  // The flag is only read here: pushing the page does not set it.
  if (container.read(resumeGateSeenProvider).state()) return false;
  if (!container.read(snapshotStorageServiceProvider).hasAnySnapshot()) return false;
  kit::AppRouter* router = kit::AppRouter::of(board);
  if (!router) return false;
  router->push("/classroom_resume"_screen);
  return true;
}

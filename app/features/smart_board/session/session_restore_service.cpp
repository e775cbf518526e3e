/*
 * Keeps one board session as JSON text in a local box and reads it back. Standard exceptions from
 * the store are caught and logged here, so a caller sees a failed load as the empty session, which
 * has no chapter id, and must test that id before using the rest.
 */
#include "features/smart_board/session/session_restore_service.h"

#include "core/logging/app_logger.h"
#include "kit/box_store.h"

#include <QVariant>

#include <exception>

namespace {
const QString kRestoreServiceTag = QStringLiteral("SessionRestoreService");
}  // namespace

void SessionRestoreService::saveSession(const SessionSnapshot& snapshot) const {
  try {
    kit::BoxStore::instance()
        .box(QStringLiteral("settings"))
        .put(QString::fromLatin1(kKey), snapshot.toJsonText());
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Board session not saved: ") + QString::fromUtf8(e.what()),
                       kRestoreServiceTag);
  }
}

SessionSnapshot SessionRestoreService::loadSession() const {
  try {
    const QVariant stored =
        kit::BoxStore::instance().box(QStringLiteral("settings")).get(QString::fromLatin1(kKey));
    if (!stored.isValid() || stored.isNull()) return SessionSnapshot::empty();
    // Only text is ours: a record kept as anything else is as unreadable as broken JSON.
    if (stored.typeId() == QMetaType::QString) {
      if (std::optional<SessionSnapshot> snapshot = SessionSnapshot::fromJsonText(stored.toString()))
        return *snapshot;
    }
    // Reached both by a value that is not text and by text that does not decode. The record itself
    // is left in the box.
    AppLogger::warning(QStringLiteral("Stored board session is unreadable: nothing to restore"),
                       kRestoreServiceTag);
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Board session not read: ") + QString::fromUtf8(e.what()),
                       kRestoreServiceTag);
  }
  return SessionSnapshot::empty();
}

bool SessionRestoreService::isSessionFromToday(const SessionSnapshot& snapshot) const {
  // The empty session is stamped with the current time, so the date test alone would accept it.
  if (!snapshot.chapterId) return false;
  // Compares calendar dates, not elapsed time: a record saved at 23:59 is out of date two minutes
  // later.
  return snapshot.savedAt.toQDate() == kit::LocalDateTime::now().toQDate();
}

const kit::Provider<SessionRestoreService> sessionRestoreServiceProvider{
    QStringLiteral("sessionRestoreServiceProvider"),
    [](kit::Ref&) { return std::make_shared<SessionRestoreService>(); }};

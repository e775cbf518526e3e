/*
 * Stores classroom snapshots as checksummed JSON text in the settings box and reads them back only
 * when they verify. A save writes the current slot, the session's own key and, when there was an
 * earlier text, the previous slot. loadLatest and loadSession both go through _readAndVerify, so
 * damaged and absent records look the same to their callers. The id listings skip verification,
 * because the history service uses them to decide which records must stay.
 */
#include "core/classroom_snapshot/services/snapshot_storage_service.h"

#include "core/logging/app_logger.h"
#include "kit/box_store.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <stdexcept>

namespace {

const QString kSnapshotStorageTag = QStringLiteral("SnapshotStorageService");

kit::Box& snapshotSettingsBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

// A stored value as text: none for a missing key or a null, an error for anything else that is no text.
std::optional<QString> storedText(const QVariant& value) {
  // Keeps two cases apart for _readAndVerify: an absent value is ordinary and passes silently,
  // while a value of the wrong type throws and ends up in the log.
  if (!value.isValid() || value.isNull()) return std::nullopt;
  if (value.typeId() != QMetaType::QString)
    throw std::invalid_argument(std::string("the stored value is a ") + value.typeName() + ", not a text");
  return value.toString();
}

}  // namespace

QString SnapshotStorageService::sessionKey(const QString& sessionId) {
  return QLatin1String(kSessionKeyPrefix) + sessionId;
}

QCoro::Task<bool> SnapshotStorageService::save(ClassroomSnapshot snapshot) {
  try {
    const QString text = QString::fromUtf8(snapshot.toStoredText());
    kit::Box& box = snapshotSettingsBox();
    // One transaction for the three keys: a save lands whole or not at all, so a crash or a full disk
    // can never leave the slots and the session's key telling different stories.
    QVariantMap writes{{QLatin1String(kCurrentKey), text}, {sessionKey(snapshot.sessionId), text}};
    // Must be read before putAll, which replaces this value; afterwards the previous slot would
    // receive the new text too.
    const QVariant current = box.get(QLatin1String(kCurrentKey));
    // Without an earlier text the previous slot is not part of the write and keeps what it holds.
    // The old text moves over unparsed, so a damaged one moves as well.
    if (current.typeId() == QMetaType::QString) writes.insert(QLatin1String(kPreviousKey), current);
    box.putAll(writes);
    co_return true;
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Snapshot save failed"), kSnapshotStorageTag, QString::fromUtf8(e.what()));
  }
  co_return false;
}

QCoro::Task<std::optional<ClassroomSnapshot>> SnapshotStorageService::loadLatest() {
  // The fallback runs for a missing, unparsable or mismatching current record alike, since all
  // three come back as none.
  if (auto current = _readAndVerify(QLatin1String(kCurrentKey))) co_return current;
  AppLogger::warning(QStringLiteral("current snapshot missing/corrupted — falling back to previous"), kSnapshotStorageTag);
  co_return _readAndVerify(QLatin1String(kPreviousKey));
}

QCoro::Task<std::optional<ClassroomSnapshot>> SnapshotStorageService::loadSession(QString sessionId) {
  co_return _readAndVerify(sessionKey(sessionId));
}

void SnapshotStorageService::deleteSession(const QString& sessionId) {
  try {
    snapshotSettingsBox().remove(sessionKey(sessionId));
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("deleteSession failed for ") + sessionId, kSnapshotStorageTag,
                     QString::fromUtf8(e.what()));
  }
}

bool SnapshotStorageService::hasAnySnapshot() const {
  try {
    const kit::Box& box = snapshotSettingsBox();
    for (const char* key : {kCurrentKey, kPreviousKey}) {
      const QVariant value = box.get(QLatin1String(key));
      if (value.typeId() == QMetaType::QString && !value.toString().isEmpty()) return true;
    }
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("hasAnySnapshot check failed"), kSnapshotStorageTag, QString::fromUtf8(e.what()));
  }
  return false;
}

QStringList SnapshotStorageService::slotSessionIds() const {
  QStringList ids;
  // Has no catch of its own: a box failure reaches the caller, who could otherwise mistake an
  // empty list for slots that name no session.
  const kit::Box& box = snapshotSettingsBox();
  for (const char* key : {kCurrentKey, kPreviousKey}) {
    const QVariant value = box.get(QLatin1String(key));
    if (value.typeId() != QMetaType::QString) continue;
    const auto json = kit::parseJson(value.toString().toUtf8());
    if (!json || !json->is_object()) continue;
    const auto id = json->find("sessionId");
    if (id != json->end() && id->is_string()) ids.append(QString::fromStdString(id->get<std::string>()));
  }
  return ids;
}

QStringList SnapshotStorageService::storedSessionIds() const {
  QStringList ids;
  const QLatin1String prefix(kSessionKeyPrefix);
  for (const QString& key : snapshotSettingsBox().keys())
    if (key.startsWith(prefix)) ids.append(key.mid(prefix.size()));
  return ids;
}

std::optional<ClassroomSnapshot> SnapshotStorageService::_readAndVerify(const QString& key) const {
  try {
    const std::optional<QString> text = storedText(snapshotSettingsBox().get(key));
    if (!text || text->isEmpty()) return std::nullopt;
    const auto json = kit::parseJson(text->toUtf8());
    if (!json) throw std::invalid_argument("the stored text is not JSON");
    ClassroomSnapshot snapshot = ClassroomSnapshot::fromJson(*json);
    // Text can parse and still have been altered, so the checksum is tested after fromJson and
    // before the snapshot is handed out.
    if (!snapshot.verifies()) {
      AppLogger::error(QStringLiteral("Checksum mismatch reading ") + key + QStringLiteral(" — treating as corrupted"),
                       kSnapshotStorageTag);
      return std::nullopt;
    }
    return snapshot;
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Snapshot read/parse failed for ") + key, kSnapshotStorageTag,
                     QString::fromUtf8(e.what()));
  }
  return std::nullopt;
}

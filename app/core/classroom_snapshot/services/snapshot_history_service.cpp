/*
 * Maintains the list of saved sessions in one settings value and removes session records that
 * nothing refers to any more. recordSave rewrites the list through list(), then has the storage
 * service delete what fell off the end, and last sweeps for leftovers. The sweep compares the ids
 * that have a stored key with those named by the two slots or the list. Full records live in the
 * storage service; this list only leads to them.
 */
#include "core/classroom_snapshot/services/snapshot_history_service.h"

#include "core/logging/app_logger.h"
#include "kit/box_store.h"

#include <nlohmann/json.hpp>

#include <QSet>

#include <exception>
#include <stdexcept>

namespace {

const QString kHistoryTag = QStringLiteral("SnapshotHistoryService");

kit::Box& historySettingsBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

QList<SessionRecord> readHistory(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return {};
  if (value.typeId() != QMetaType::QString) throw std::invalid_argument("the history is not a text");
  const QString text = value.toString();
  if (text.isEmpty()) return {};
  const auto json = kit::parseJson(text.toUtf8());
  if (!json || !json->is_array()) throw std::invalid_argument("the history is not a JSON array");
  QList<SessionRecord> records;
  records.reserve(static_cast<qsizetype>(json->size()));
  // One entry that fromJson rejects with an exception fails the whole read; list() then logs it
  // and returns an empty list.
  for (const kit::OrderedJson& entry : *json) records.append(SessionRecord::fromJson(entry));
  return records;
}

}  // namespace

QList<SessionRecord> SnapshotHistoryService::list() const {
  try {
    return readHistory(historySettingsBox().get(QLatin1String(kHistoryKey)));
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("History list unreadable — starting empty"), kHistoryTag,
                     QString::fromUtf8(e.what()));
  }
  return {};
}

void SnapshotHistoryService::recordSave(const SessionRecord& record) {
  try {
    QList<SessionRecord> entries = list();
    entries.removeIf([&record](const SessionRecord& e) { return e.sessionId == record.sessionId; });
    entries.prepend(record);
    // The part beyond the limit must be copied before the resize drops it. With 100 entries and a
    // new session the list grows to 101, so pruned holds one; when the session was already listed
    // it stays at 100 and pruned is empty.
    const QList<SessionRecord> pruned = entries.mid(kMaxEntries);
    entries.resize(std::min<qsizetype>(entries.size(), kMaxEntries));

    kit::OrderedJson json = kit::OrderedJson::array();
    for (const SessionRecord& e : entries) json.push_back(e.toJson());
    // The shortened list is stored before any record is deleted, so a stop in between leaves a
    // spare record for the sweep, not a list entry without its record.
    historySettingsBox().put(QLatin1String(kHistoryKey), QString::fromUtf8(kit::compactJson(json)));

    for (const SessionRecord& e : pruned) m_storage.deleteSession(e.sessionId);
    if (!pruned.isEmpty())
      AppLogger::info(QStringLiteral("Pruned %1 old session(s) beyond %2").arg(pruned.size()).arg(kMaxEntries),
                      kHistoryTag);
    pruneUnreachableSessions();
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("History record failed for ") + record.sessionId, kHistoryTag,
                     QString::fromUtf8(e.what()));
  }
}

QCoro::Task<std::optional<ClassroomSnapshot>> SnapshotHistoryService::openSession(QString sessionId) {
  co_return co_await m_storage.loadSession(sessionId);
}

void SnapshotHistoryService::pruneUnreachableSessions() {
  try {
    // An unreadable history counts as empty, as everywhere else: its sessions can no longer be reached.
    QSet<QString> reachable;
    // A failing box throws here, before the first deletion, and the catch below ends the sweep.
    for (const QString& id : m_storage.slotSessionIds()) reachable.insert(id);
    for (const SessionRecord& e : list()) reachable.insert(e.sessionId);
    int removed = 0;
    for (const QString& id : m_storage.storedSessionIds()) {
      if (reachable.contains(id)) continue;
      m_storage.deleteSession(id);
      ++removed;
    }
    if (removed > 0)
      AppLogger::info(QStringLiteral("Removed %1 unreachable session snapshot(s)").arg(removed), kHistoryTag);
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Pruning unreachable sessions failed"), kHistoryTag,
                     QString::fromUtf8(e.what()));
  }
}

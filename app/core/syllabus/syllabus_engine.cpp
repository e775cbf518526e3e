/*
 * Reads the teaching plan from its box as one JSON text, turns it into chapter entries and writes
 * it back whole. Marking a chapter is a load, an edit in memory and a save, so each change
 * rewrites the entire plan. Storage failures are logged here and do not reach the caller.
 */
#include "core/syllabus/syllabus_engine.h"

#include "core/logging/app_logger.h"
#include "kit/box_store.h"

#include <QVariantList>

#include <exception>

namespace {
const QString kSyllabusTag = QStringLiteral("SyllabusEngine");
}  // namespace

QList<ChapterSchedule> SyllabusEngine::loadSchedule() const {
  QVariant stored;
  try {
    stored = kit::BoxStore::instance().box(QStringLiteral("settings")).get(QString::fromLatin1(kKey));
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Syllabus plan not read: ") + QString::fromUtf8(e.what()),
                       kSyllabusTag);
    return {};
  }
  // Nothing stored, or a value that is not text, counts as no plan and is not logged.
  if (stored.typeId() != QMetaType::QString) return {};
  const std::optional<QVariant> decoded = kit::decodeJson(stored.toString());
  if (!decoded || decoded->typeId() != QMetaType::QVariantList) {
    AppLogger::warning(QStringLiteral("Stored syllabus plan is unreadable"), kSyllabusTag);
    return {};
  }
  QList<ChapterSchedule> schedule;
  for (const QVariant& item : decoded->toList()) {
    std::optional<ChapterSchedule> entry = ChapterSchedule::fromJson(item);
    // One bad entry empties the whole result. A shortened list would be written back by
    // markChapterCompleted, and the skipped entry would be lost from storage.
    if (!entry) {
      AppLogger::warning(QStringLiteral("Stored syllabus plan has an unreadable entry"), kSyllabusTag);
      return {};
    }
    schedule.append(std::move(*entry));
  }
  return schedule;
}

void SyllabusEngine::markChapterCompleted(const QString& chapterPath) const {
  QList<ChapterSchedule> schedule = loadSchedule();
  // Entries are edited in place through the reference, so the list saved below already holds the
  // change. Without a match nothing is written.
  for (ChapterSchedule& entry : schedule) {
    if (entry.chapterPath != chapterPath) continue;
    entry.isCompleted = true;
    entry.completedAt = kit::LocalDateTime::now();
    _saveSchedule(schedule);
    break;
  }
}

void SyllabusEngine::_saveSchedule(const QList<ChapterSchedule>& schedule) const {
  QVariantList list;
  list.reserve(schedule.size());
  for (const ChapterSchedule& entry : schedule) list.append(QVariant::fromValue(entry.toJson()));
  try {
    kit::BoxStore::instance()
        .box(QStringLiteral("settings"))
        .put(QString::fromLatin1(kKey), kit::encodeJson(list));
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Syllabus plan not saved: ") + QString::fromUtf8(e.what()),
                       kSyllabusTag);
  }
}

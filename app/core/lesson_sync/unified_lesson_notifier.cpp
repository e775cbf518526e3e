/*
 * Restores the last lesson at start and writes each change back to the settings box. A change goes
 * into the state first and is saved from there, so listeners see it even when the save fails.
 * Storage errors are logged here and do not reach the caller.
 */
#include "core/lesson_sync/unified_lesson_notifier.h"

#include "core/logging/app_logger.h"
#include "kit/box_store.h"
#include "kit/date_time.h"

#include <exception>

namespace {

const QString kUnifiedLessonTag = QStringLiteral("UnifiedLessonNotifier");

// No lesson is the answer for a missing entry, a value that is not a map and a failed read alike.
std::optional<UnifiedLesson> storedUnifiedLesson() {
  try {
    const QVariant stored = kit::BoxStore::instance()
                                .box(QStringLiteral("settings"))
                                .get(QString::fromLatin1(UnifiedLessonNotifier::kKey));
    if (stored.typeId() == QMetaType::QVariantMap) return UnifiedLesson::fromMap(stored.toMap());
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Lesson not read: ") + QString::fromUtf8(e.what()), kUnifiedLessonTag);
  }
  return std::nullopt;
}

// A clock that cannot be read costs only the time, not the recording of the lesson.
QString lessonNowIso() {
  try {
    return kit::LocalDateTime::now().toIso8601();
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

UnifiedLessonNotifier::UnifiedLessonNotifier()
    : kit::Notifier<std::optional<UnifiedLesson>>(storedUnifiedLesson()) {}

void UnifiedLessonNotifier::setLesson(const QString& classLabel, const QString& subject, qint64 chapterNo,
                                      const QString& mode) {
  // The time is left out of the comparison, since it would differ at each call and defeat the
  // check.
  if (const std::optional<UnifiedLesson>& held = state();
      held && held->classLabel == classLabel && held->subject == subject && held->chapterNo == chapterNo &&
      held->mode == mode) {
    return;
  }
  setState(UnifiedLesson{.classLabel = classLabel,
                         .subject = subject,
                         .chapterNo = chapterNo,
                         .mode = mode,
                         .lastOpenIso = lessonNowIso()});
  _save();
}

void UnifiedLessonNotifier::setMode(const QString& mode) {
  if (!state() || state()->mode == mode) return;
  // Works on a copy, so that the change reaches the notifier through setState as one new value.
  UnifiedLesson next = *state();
  next.mode = mode;
  next.lastOpenIso = lessonNowIso();
  setState(std::move(next));
  // Must follow setState, because _save writes whatever the state holds.
  _save();
}

void UnifiedLessonNotifier::_save() {
  if (!state()) return;
  try {
    kit::BoxStore::instance()
        .box(QStringLiteral("settings"))
        .put(QString::fromLatin1(kKey), QVariant::fromValue(state()->toMap()));
  } catch (const std::exception& e) {
    // The lesson stays recorded in memory for this run.
    AppLogger::warning(QStringLiteral("Lesson not saved: ") + QString::fromUtf8(e.what()), kUnifiedLessonTag);
  }
}

const kit::Provider<UnifiedLessonNotifier> unifiedLessonProvider{
    QStringLiteral("unifiedLessonProvider"),
    [](kit::Ref&) { return std::make_shared<UnifiedLessonNotifier>(); }};

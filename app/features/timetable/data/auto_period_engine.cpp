#include "features/timetable/data/auto_period_engine.h"

#include "core/logging/app_logger.h"
#include "core/storage/resume_store.h"
#include "kit/box_store.h"
#include "kit/title_number.h"

#include <QVariant>

#include <algorithm>
#include <exception>

namespace {
const QString kAutoPeriodTag = QStringLiteral("AutoPeriodEngine");

qint64 chapterOrderKey(const ChapterContent& chapter) {
  return kit::titleNumber(chapter.chapterName).value_or(9999);
}
}  // namespace

QList<ChapterContent> AutoPeriodEngine::orderedChapters(const QList<ChapterContent>& chapters) const {
  QList<ChapterContent> ordered = chapters;
  std::stable_sort(ordered.begin(), ordered.end(), [](const ChapterContent& a, const ChapterContent& b) {
    const qint64 ka = chapterOrderKey(a), kb = chapterOrderKey(b);
    if (ka != kb) return ka < kb;
    return a.chapterName < b.chapterName;
  });
  return ordered;
}

bool AutoPeriodEngine::isCompleted(const QString& chapterId) const {
  try {
    const QVariant stored = kit::BoxStore::instance()
                                .box(QStringLiteral("settings"))
                                .get(QString::fromLatin1(kDonePrefix) + chapterId);
    return stored.typeId() == QMetaType::Bool && stored.toBool();
  } catch (const std::exception&) {
    return false;
  }
}

qint64 AutoPeriodEngine::positionFor(const QString& chapterId) const {
  // The offline video player keeps the same entry; one reader of it.
  return ResumeStore::videoPos(chapterId);
}

void AutoPeriodEngine::markCompleted(const ChapterContent& chapter) const {
  const QString id = chapter.id();
  try {
    kit::Box& settings = kit::BoxStore::instance().box(QStringLiteral("settings"));
    settings.put(QString::fromLatin1(kDonePrefix) + id, true);
    settings.remove(QString::fromLatin1(kPositionPrefix) + id);
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Chapter progress not stored for ") + id + QStringLiteral(": ") +
                           QString::fromUtf8(e.what()),
                       kAutoPeriodTag);
  }
  m_syllabus.markChapterCompleted(chapter.chapterPath);
}

const kit::Provider<AutoPeriodEngine> autoPeriodEngineProvider{
    QStringLiteral("autoPeriodEngineProvider"),
    [](kit::Ref&) { return std::make_shared<AutoPeriodEngine>(); }};

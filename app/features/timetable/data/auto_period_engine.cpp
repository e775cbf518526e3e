/*
 * Works out what a class should see at a given moment from its weekly timetable and its chapters.
 * The current period comes first; if AI teaches it, the chapters are filtered and sorted, and the
 * first one not marked done is chosen. The result is then teaching from the saved position, or a
 * test near the end of the period. Done marks live in the "settings" box and positions go through
 * ResumeStore, so marking a chapter completed changes what the next resolve picks.
 */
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

// Chapters without a number in their name get 9999, which puts them after those with lower
// numbers. Keys compare as numbers, so 2 comes before 10, which a text sort would reverse.
qint64 chapterOrderKey(const ChapterContent& chapter) {
  return kit::titleNumber(chapter.chapterName).value_or(9999);
}
}  // namespace

// Sorts a copy and leaves the caller's list alone. Equal keys fall back to the name, and chapters
// equal in both keep their incoming order.
QList<ChapterContent> AutoPeriodEngine::orderedChapters(const QList<ChapterContent>& chapters) const {
  QList<ChapterContent> ordered = chapters;
  std::stable_sort(ordered.begin(), ordered.end(), [](const ChapterContent& a, const ChapterContent& b) {
    const qint64 ka = chapterOrderKey(a), kb = chapterOrderKey(b);
    if (ka != kb) return ka < kb;
    return a.chapterName < b.chapterName;
  });
  return ordered;
}

// A store that throws counts as not completed, so the chapter is offered again and the lesson goes
// on.
bool AutoPeriodEngine::isCompleted(const QString& chapterId) const {
  try {
    const QVariant stored = kit::BoxStore::instance()
                                .box(QStringLiteral("settings"))
                                .get(QString::fromLatin1(kDonePrefix) + chapterId);
    // The type check comes first because toBool would also turn a nonzero number or most strings
    // into true; an absent entry fails it as well.
    return stored.typeId() == QMetaType::Bool && stored.toBool();
  } catch (const std::exception&) {
    return false;
  }
}

qint64 AutoPeriodEngine::positionFor(const QString& chapterId) const {
  // The offline video player keeps the same entry; one reader and one writer of it.
  return ResumeStore::videoPos(chapterId);
}

void AutoPeriodEngine::savePosition(const QString& chapterId, int seconds) const {
  ResumeStore::saveVideoPos(chapterId, seconds);
}

// The done mark is written before the position is removed, so a failed write leaves the position
// in place. The syllabus call stands outside the try and still runs after a storage failure that
// was caught. Local entries are keyed by the chapter's id, the syllabus by its path.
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

std::optional<ChapterContent> AutoPeriodEngine::nextChapterToTeach(const QList<ChapterContent>& chapters,
                                                                   const QString& className,
                                                                   const QString& subject) const {
  QList<ChapterContent> taught;
  for (const ChapterContent& c : chapters) {
    // The class name must match exactly, the subject in any letter case.
    if (c.className == className && c.subject.compare(subject, Qt::CaseInsensitive) == 0 && c.hasVideo()) {
      taught << c;
    }
  }
  if (taught.isEmpty()) return std::nullopt;
  taught = orderedChapters(taught);
  // With chapters 1, 2 and 3 where 1 and 3 are done, this returns 2: the earliest gap wins, not
  // the one after the latest done. The list must already be sorted here.
  for (const ChapterContent& c : taught) {
    if (!isCompleted(c.id())) return c;
  }
  // A finished subject keeps showing its last chapter.
  return taught.last();
}

// Takes the time as an argument and reads progress from the stores, changing nothing. No timetable
// or no current period gives idle, even with the manual override set.
LiveClassResolution AutoPeriodEngine::resolve(const QList<ChapterContent>& chapters,
                                              const QString& liveClassName, bool manualAiOverride,
                                              const kit::LocalDateTime& now,
                                              const std::optional<WeeklyTimetable>& week) const {
  if (!week)
    return {.mode = LiveClassMode::idle, .message = QStringLiteral("No timetable set for this class")};
  const std::optional<Period> period = week->currentPeriod(now);
  if (!period) return {.mode = LiveClassMode::idle, .message = QStringLiteral("No class period right now")};
  // Seconds take no part: at 09:45:59 a period ending 09:50 has 5 minutes left.
  const int minutesLeft = (period->endHour * 60 + period->endMinute) - (now.hour() * 60 + now.minute());

  // The override lets AI take over a period that has a human teacher; the subject still comes from
  // that period.
  if (period->isTaughtByAiTeacher() || manualAiOverride) {
    const std::optional<ChapterContent> chapter =
        nextChapterToTeach(chapters, liveClassName, period->subject);
    if (!chapter) {
      return {.mode = LiveClassMode::noContent,
              .period = period,
              .minutesLeft = minutesLeft,
              .message = QStringLiteral("No ") + period->subject + QStringLiteral(" video found for ") +
                         liveClassName};
    }
    // For a period ending 09:50, 09:44 leaves 6 minutes and still teaches, while 09:45 leaves 5
    // and switches to the test. A chapter without questions goes on teaching to the end.
    if (minutesLeft <= 5 && chapter->hasQuestions()) {
      return {
          .mode = LiveClassMode::testing, .period = period, .chapter = chapter, .minutesLeft = minutesLeft};
    }
    return {.mode = LiveClassMode::teaching,
            .period = period,
            .chapter = chapter,
            .startPosition = positionFor(chapter->id()),
            .minutesLeft = minutesLeft};
  }

  const QString teacher = period->teacherName;
  // A name of blanks only counts as no teacher.
  const QString message =
      teacher.trimmed().isEmpty()
          ? QStringLiteral(
                "This period has no teacher assigned yet — mark it \"AI Teacher\" in the timetable to "
                "let AI teach it")
          : period->subject + QStringLiteral(" is taught by ") + teacher + QStringLiteral(" this period");
  return {
      .mode = LiveClassMode::humanTeacher, .period = period, .minutesLeft = minutesLeft, .message = message};
}

const kit::Provider<AutoPeriodEngine> autoPeriodEngineProvider{
    QStringLiteral("autoPeriodEngineProvider"),
    [](kit::Ref&) { return std::make_shared<AutoPeriodEngine>(); }};

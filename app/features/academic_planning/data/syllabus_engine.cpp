/*
 * Builds the year's plan and keeps it as one JSON text in the settings box. Planning and marking
 * both load the whole stored list and write a whole list back, so the stored text is the only
 * state they share. Planning takes completion marks from the old plan before it overwrites it.
 * Storage exceptions are logged, not passed on: a failed load looks like an empty plan, and after
 * a failed save the caller still gets the new plan.
 */
#include "features/academic_planning/data/syllabus_engine.h"

#include "core/logging/app_logger.h"
#include "features/timetable/data/auto_period_engine.h"
#include "kit/box_store.h"

#include <QHash>
#include <QVariantList>

#include <cmath>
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
  // Nothing stored yet gives an empty plan without a warning, since that is no error.
  if (stored.typeId() != QMetaType::QString) return {};
  const std::optional<QVariant> decoded = kit::decodeJson(stored.toString());
  if (!decoded || decoded->typeId() != QMetaType::QVariantList) {
    AppLogger::warning(QStringLiteral("Stored syllabus plan is unreadable"), kSyllabusTag);
    return {};
  }
  QList<ChapterSchedule> schedule;
  for (const QVariant& item : decoded->toList()) {
    std::optional<ChapterSchedule> entry = ChapterSchedule::fromJson(item);
    if (!entry) {
      AppLogger::warning(QStringLiteral("Stored syllabus plan has an unreadable entry"), kSyllabusTag);
      // One bad entry empties the whole result, so markChapterCompleted finds no match and cannot
      // write back a plan with entries lost.
      return {};
    }
    schedule.append(std::move(*entry));
  }
  return schedule;
}

AcademicYear SyllabusEngine::defaultAcademicYear() {
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  // 15 February 2025 gives y = 2024, so the year runs from 1 April 2024 to 31 March 2025; 1 April
  // 2025 already gives 2025.
  const int y = now.month() >= 4 ? now.year() : now.year() - 1;
  return AcademicYear{.start = kit::LocalDateTime(y, 4, 1),
                      .end = kit::LocalDateTime(y + 1, 3, 31),
                      .holidays = _defaultHolidays(y),
                      .examPeriods = {ExamPeriod{.name = QStringLiteral("Half Yearly Exams"),
                                                 .start = kit::LocalDateTime(y, 9, 20),
                                                 .end = kit::LocalDateTime(y, 10, 5)},
                                      ExamPeriod{.name = QStringLiteral("Annual Exams"),
                                                 .start = kit::LocalDateTime(y + 1, 2, 20),
                                                 .end = kit::LocalDateTime(y + 1, 3, 15)}}};
}

QList<kit::LocalDateTime> SyllabusEngine::_defaultHolidays(int startYear) {
  const int y = startYear;
  return {kit::LocalDateTime(y, 4, 14),   kit::LocalDateTime(y, 5, 1),   kit::LocalDateTime(y, 8, 15),
          kit::LocalDateTime(y, 10, 2),   kit::LocalDateTime(y, 10, 12), kit::LocalDateTime(y, 11, 1),
          kit::LocalDateTime(y, 11, 14),  kit::LocalDateTime(y, 12, 25), kit::LocalDateTime(y + 1, 1, 26),
          kit::LocalDateTime(y + 1, 3, 8)};
}

QList<kit::LocalDateTime> SyllabusEngine::_getWorkingDays(const AcademicYear& year) {
  QList<kit::LocalDateTime> days;
  // With the default year, 30 March is the last day looked at.
  for (kit::LocalDateTime day = year.start; day < year.end; day = day.addDays(1)) {
    if (year.isWorkingDay(day)) days << day;
  }
  return days;
}

QList<ChapterSchedule> SyllabusEngine::generateSchedule(const AcademicYear& year,
                                                        const QList<ChapterContent>& chapters) const {
  const QList<kit::LocalDateTime> days = _getWorkingDays(year);
  // Leaving here keeps the stored plan untouched and protects the division by the chapter count
  // and days.last() below.
  if (chapters.isEmpty() || days.isEmpty()) return {};
  // Rounded up, so the days can run out first: 200 days for 60 chapters give 3.33, so step 4; the
  // first 50 chapters fall on days 0, 4, 8 up to 196 and the other 10 on the last day.
  const qint64 step =
      static_cast<qint64>(std::ceil(static_cast<double>(days.size()) / static_cast<double>(chapters.size())));

  // Work already recorded survives a new plan: the first completed entry of each path keeps its mark.
  QHash<QString, std::optional<kit::LocalDateTime>> done;
  for (const ChapterSchedule& entry : loadSchedule()) {
    if (entry.isCompleted && !done.contains(entry.chapterPath))
      done.insert(entry.chapterPath, entry.completedAt);
  }

  QList<ChapterSchedule> schedule;
  schedule.reserve(chapters.size());
  qint64 index = 0;
  for (const ChapterContent& chapter : chapters) {
    ChapterSchedule entry{.chapterPath = chapter.chapterPath,
                          .className = chapter.className,
                          .subject = chapter.subject,
                          .chapterName = chapter.chapterName,
                          .scheduledDate = index < days.size() ? days.at(index) : days.last()};
    // A mark is used up when it is taken, so if a path occurs twice in the chapters only the first
    // entry inherits it.
    if (const auto mark = done.find(chapter.chapterPath); mark != done.end()) {
      entry.isCompleted = true;
      entry.completedAt = *mark;
      done.erase(mark);
    } else if (AutoPeriodEngine().isCompleted(chapter.id())) {
      // Taught before there was a plan: the board's mark is the record, its time is unknown.
      entry.isCompleted = true;
      // Once this plan is stored, the next one finds this time through the marks above, so it does
      // not move again.
      entry.completedAt = kit::LocalDateTime::now();
    }
    schedule.append(std::move(entry));
    index += step;
  }
  _saveSchedule(schedule);
  return schedule;
}

void SyllabusEngine::markChapterCompleted(const QString& chapterPath) const {
  QList<ChapterSchedule> schedule = loadSchedule();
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
  // Each entry goes in as an OrderedMap so its fields keep the order toJson gives them; a
  // QVariantMap would sort the keys.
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

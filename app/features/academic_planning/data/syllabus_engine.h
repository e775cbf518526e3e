#pragma once

#include "features/academic_planning/data/chapter_schedule.h"
#include "features/academic_planning/domain/academic_year.h"
#include "features/content/domain/chapter_content.h"

#include <QList>
#include <QString>

// The year's teaching plan, kept in the "settings" box under "chapter_schedule" (one plan for the
// whole installation). Holds no state: any number of engines may work on the same stored plan.
class SyllabusEngine {
 public:
  static constexpr const char* kKey = "chapter_schedule";

  // The built-in year of the process clock's day: 1 April to 31 March of the school year that holds
  // it (January to March belong to the year that began the April before), with the ten default
  // holidays and the half-yearly and annual exam windows.
  static AcademicYear defaultAcademicYear();
  // The default holidays of the school year that begins in April of `startYear`, in calendar order.
  static QList<kit::LocalDateTime> _defaultHolidays(int startYear);

  // The stored plan in plan order; empty when nothing is stored or any part of it fails to read.
  QList<ChapterSchedule> loadSchedule() const;
  // A new plan of `chapters` in the order given, spread evenly over the year's planning days (the
  // chapters beyond the last day all on the last day), two periods each, and stores it. A chapter
  // whose path was completed in the stored plan stays completed with its time. Nothing is stored, and
  // the plan is empty, without chapters or without a planning day.
  QList<ChapterSchedule> generateSchedule(const AcademicYear& year,
                                          const QList<ChapterContent>& chapters) const;
  // Marks the first entry with `chapterPath` completed now (again: its time moves to now) and stores
  // the plan; nothing when no entry has that path or the stored plan is unreadable.
  void markChapterCompleted(const QString& chapterPath) const;

  // The days a chapter may be planned on: the year's working days from `start`, stopping before `end`
  // (the last day of the year is never planned).
  static QList<kit::LocalDateTime> _getWorkingDays(const AcademicYear& year);

 private:
  // A failed write is logged and otherwise ignored: the previous plan stays in the box.
  void _saveSchedule(const QList<ChapterSchedule>& schedule) const;
};

#pragma once

#include "core/syllabus/chapter_schedule.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// The year's teaching plan, kept in the "settings" box under "chapter_schedule" (one plan for the
// whole installation). Holds no state: any number of engines may work on the same stored plan.
class SyllabusEngine {
 public:
  static constexpr const char* kKey = "chapter_schedule";

  // The stored plan in plan order; empty when nothing is stored or any part of it fails to read.
  QList<ChapterSchedule> loadSchedule() const;
  // Marks the first entry with `chapterPath` completed now (again: its time moves to now) and stores
  // the plan; nothing when no entry has that path or the stored plan is unreadable.
  void markChapterCompleted(const QString& chapterPath) const;

 private:
  // A failed write is logged and otherwise ignored: the previous plan stays.
  void _saveSchedule(const QList<ChapterSchedule>& schedule) const;
};

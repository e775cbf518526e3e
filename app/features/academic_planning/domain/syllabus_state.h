#pragma once

#include "features/academic_planning/data/chapter_schedule.h"
#include "kit/date_time.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// One class-and-subject line of the plan's progress.
struct SubjectProgress {
  QString className;
  QString subject;
  int total = 0;      // planned chapters
  int completed = 0;  // of them, completed
  int running = 0;    // open and planned for a day before now
  int pending = 0;    // open and planned for now or later
  // The latest planned day among the open chapters; none when all are completed.
  std::optional<kit::LocalDateTime> estimatedCompletion{};

  bool operator==(const SubjectProgress&) const = default;
};

// The syllabus plan as the screens hold it: the entries in plan order and whether a plan has been
// loaded or made. Its figures are worked out afresh on every call, "now" from the process clock.
struct SyllabusState {
  using ClassProgress = std::pair<QString, QList<SubjectProgress>>;

  QList<ChapterSchedule> chapters{};
  bool loaded = false;

  int totalChapters() const { return static_cast<int>(chapters.size()); }
  int completedChapters() const;
  // The completed share, 0 to 1; 0 for an empty plan.
  double overallProgress() const;
  // The open entries planned for a day before now, in plan order.
  QList<ChapterSchedule> overdueChapters() const;
  // The periods still needed: two for each open entry.
  int daysRemaining() const;
  // One line per (class, subject) pair, classes by the number in their name (names without one, or
  // with one too long to read, last), subjects in text order within a class.
  QList<SubjectProgress> bySubject() const;
  // The lines of bySubject under their class, classes in that order.
  QList<ClassProgress> byClass() const;

  bool operator==(const SyllabusState&) const = default;
};

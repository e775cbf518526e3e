#pragma once

#include <QList>
#include <QString>

#include <utility>

// One class-and-subject line of the plan's progress.
struct SubjectProgress {
  QString className;
  QString subject;
  int total = 0;  // planned chapters
  int completed = 0;

  bool operator==(const SubjectProgress&) const = default;
};

// The syllabus plan's figures: its chapters, how many are completed and their share (0 for an empty
// plan), and per class, in plan order, the progress of each subject.
struct SyllabusState {
  using ClassProgress = std::pair<QString, QList<SubjectProgress>>;

  int totalChapters = 0;
  int completedChapters = 0;
  double overallProgress = 0;
  QList<ClassProgress> byClass{};

  bool operator==(const SyllabusState&) const = default;
};

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One revision point: its concept label and the point itself (either may be empty).
struct RevisionPoint {
  QString conceptName{};
  QString point{};
  bool operator==(const RevisionPoint&) const = default;
};

// What the exam revision dialog shows of a lesson pack: the points of "revision_engine.json" and the
// very important items of "exam_priority.json".
struct ExamRevisionContent {
  QList<RevisionPoint> points{};
  QStringList veryImportant{};

  bool isEmpty() const { return points.isEmpty() && veryImportant.isEmpty(); }

  // Reads both files on the calling thread, the points first. A file that goes wrong ends the reading
  // and keeps what was read before it: an unusable revision file leaves the priority items unread too.
  static ExamRevisionContent read(const QString& packFolder);

  static inline const QString kRevisionFile = QStringLiteral("revision_engine.json");
  static inline const QString kPriorityFile = QStringLiteral("exam_priority.json");

  bool operator==(const ExamRevisionContent&) const = default;
};

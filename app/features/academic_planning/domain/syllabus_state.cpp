/*
 * Works out the plan's figures from its chapter list: overall progress, overdue chapters, periods
 * left, and progress per subject and class. byClass builds on bySubject, which gathers the
 * chapters into lines and sorts them.
 */
#include "features/academic_planning/domain/syllabus_state.h"

#include "kit/title_number.h"

#include <algorithm>
#include <iterator>

namespace {

// Names without a readable number get 999, which puts them after the usual class numbers.
qint64 classSortKey(const QString& className) {
  return kit::titleNumber(className).value_or(999);
}

}  // namespace

int SyllabusState::completedChapters() const {
  return static_cast<int>(std::count_if(chapters.begin(), chapters.end(),
                                        [](const ChapterSchedule& c) { return c.isCompleted; }));
}

double SyllabusState::overallProgress() const {
  // The cast avoids integer division: 3 of 4 chapters give 0.75, not 0.
  return chapters.isEmpty() ? 0.0 : static_cast<double>(completedChapters()) / totalChapters();
}

QList<ChapterSchedule> SyllabusState::overdueChapters() const {
  // Read once, so all entries are measured against the same instant.
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  QList<ChapterSchedule> overdue;
  for (const ChapterSchedule& c : chapters) {
    if (!c.isCompleted && c.scheduledDate < now) overdue << c;
  }
  return overdue;
}

int SyllabusState::daysRemaining() const {
  return 2 * (totalChapters() - completedChapters());
}

QList<SubjectProgress> SyllabusState::bySubject() const {
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  QList<SubjectProgress> lines;
  for (const ChapterSchedule& c : chapters) {
    auto line = std::find_if(lines.begin(), lines.end(), [&c](const SubjectProgress& p) {
      return p.className == c.className && p.subject == c.subject;
    });
    if (line == lines.end()) {
      lines << SubjectProgress{.className = c.className, .subject = c.subject};
      // Appending may move the list's storage, so the iterator is taken anew.
      line = std::prev(lines.end());
    }
    // Each chapter adds to total and to exactly one of completed, running and pending.
    ++line->total;
    if (c.isCompleted) {
      ++line->completed;
      continue;
    }
    if (c.scheduledDate < now)
      ++line->running;
    else
      ++line->pending;
    if (!line->estimatedCompletion || c.scheduledDate > *line->estimatedCompletion)
      line->estimatedCompletion = c.scheduledDate;
  }
  // Comparing numbers puts "Class 9" before "Class 10", which text order would reverse.
  std::stable_sort(lines.begin(), lines.end(), [](const SubjectProgress& a, const SubjectProgress& b) {
    const qint64 ka = classSortKey(a.className), kb = classSortKey(b.className);
    if (ka != kb) return ka < kb;
    return a.subject < b.subject;
  });
  return lines;
}

QList<SyllabusState::ClassProgress> SyllabusState::byClass() const {
  QList<ClassProgress> classes;
  for (SubjectProgress& line : bySubject()) {
    // Searches all groups, because two class names with the same number can have their lines
    // interleaved by subject.
    auto group = std::find_if(classes.begin(), classes.end(),
                              [&line](const ClassProgress& g) { return g.first == line.className; });
    if (group == classes.end()) {
      classes << ClassProgress{line.className, {}};
      group = std::prev(classes.end());
    }
    // The move comes last, as the class name is still needed above.
    group->second << std::move(line);
  }
  return classes;
}

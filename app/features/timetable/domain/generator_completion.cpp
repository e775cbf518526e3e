#include "features/timetable/domain/generator_completion.h"

#include <algorithm>
#include <cstddef>

int GeneratorCompletion::unstaffed() const {
  int count = 0;
  for (const Lesson& l : lessons) count += l.teacher < 0 ? 1 : 0;
  return count;
}

void GeneratorCompletion::set(int& where, int value) {
  m_log.push_back({&where, where});
  where = value;
}

void GeneratorCompletion::rollback(size_t mark) {
  while (m_log.size() > mark) {
    *m_log.back().where = m_log.back().was;
    m_log.pop_back();
  }
}

bool GeneratorCompletion::canTake(const Lesson& lesson, int teacher) const {
  const auto d = static_cast<size_t>(lesson.day);
  return !onLeave[d][static_cast<size_t>(teacher)] &&
         !held[d][static_cast<size_t>(lesson.group)][static_cast<size_t>(teacher)];
}

// One step of an augmenting path: a qualified free teacher, or one whose lesson in this group can move
// on to another teacher.
bool GeneratorCompletion::augment(int lesson) {
  const Lesson& l = lessons[static_cast<size_t>(lesson)];
  std::vector<int>& owners = m_owner[static_cast<size_t>(l.day)][static_cast<size_t>(l.group)];
  for (int t : qualified[static_cast<size_t>(l.subject)]) {
    int& seen = m_seen[static_cast<size_t>(t)];
    if (seen == m_stamp || !canTake(l, t)) continue;
    seen = m_stamp;
    int& owner = owners[static_cast<size_t>(t)];
    if (owner < 0 || augment(owner)) {
      set(owner, lesson);
      set(lessons[static_cast<size_t>(lesson)].teacher, t);
      return true;
    }
  }
  return false;
}

bool GeneratorCompletion::augmentFresh(int lesson) {
  ++m_stamp;
  return augment(lesson);
}

void GeneratorCompletion::unassign(int lesson) {
  Lesson& l = lessons[static_cast<size_t>(lesson)];
  if (l.teacher < 0) return;
  set(m_owner[static_cast<size_t>(l.day)][static_cast<size_t>(l.group)][static_cast<size_t>(l.teacher)], -1);
  set(l.teacher, -1);
}

// Three heavy subjects in a row inside one stretch of the lesson's class's day, counted per lesson that
// ends such a row.
int GeneratorCompletion::heavyRuns(const Lesson& of) const {
  int runs = 0;
  int inRow = 0;
  int stretch = -1;
  for (int i : lessonsOfClassDay[static_cast<size_t>(of.classIndex * 6 + of.day)]) {
    const Lesson& l = lessons[static_cast<size_t>(i)];
    if (l.stretch != stretch) {
      stretch = l.stretch;
      inRow = 0;
    }
    inRow = heavy[static_cast<size_t>(l.subject)] ? inRow + 1 : 0;
    runs += inRow >= 3 ? 1 : 0;
  }
  return runs;
}

bool GeneratorCompletion::spacingKept(const Lesson& of, int runsBefore) const {
  return !m_keepHeavySpacing || heavyRuns(of) <= runsBefore;
}

// Swaps the subjects of an unstaffed lesson and another lesson of its class's day, and keeps the swap
// when more of the two have a teacher afterwards.
bool GeneratorCompletion::trySwap(int lesson, int other) {
  const size_t mark = m_log.size();
  Lesson& a = lessons[static_cast<size_t>(lesson)];
  Lesson& b = lessons[static_cast<size_t>(other)];
  const int before = b.teacher >= 0 ? 1 : 0;
  const int runs = m_keepHeavySpacing ? heavyRuns(a) : 0;
  unassign(other);
  const int subject = a.subject;
  set(a.subject, b.subject);
  set(b.subject, subject);
  if (!spacingKept(a, runs)) {
    rollback(mark);
    return false;
  }
  const int after = (augmentFresh(lesson) ? 1 : 0) + (augmentFresh(other) ? 1 : 0);
  if (after > before) return true;
  rollback(mark);
  return false;
}

// For an unstaffed lesson whose qualified teachers all teach other classes at that time: moves one of
// those classes' lessons to another slot of its day (a swap inside that class), so the teacher is free,
// and keeps the change when more lessons have a teacher afterwards.
bool GeneratorCompletion::tryEjection(int lesson) {
  const Lesson& l = lessons[static_cast<size_t>(lesson)];
  const std::vector<int>& owners = m_owner[static_cast<size_t>(l.day)][static_cast<size_t>(l.group)];
  for (int t : qualified[static_cast<size_t>(l.subject)]) {
    if (!canTake(l, t)) continue;
    const int blocker = owners[static_cast<size_t>(t)];
    if (blocker < 0) continue;
    const Lesson& b = lessons[static_cast<size_t>(blocker)];
    for (int other : lessonsOfClassDay[static_cast<size_t>(b.classIndex * 6 + b.day)]) {
      const Lesson& o = lessons[static_cast<size_t>(other)];
      if (other == blocker || other == lesson || o.group == b.group || o.subject == b.subject) continue;
      if (m_swapsTried++ >= swapBudget) return false;
      const size_t mark = m_log.size();
      const int before = 1 + (o.teacher >= 0 ? 1 : 0);
      const int runs = m_keepHeavySpacing ? heavyRuns(b) : 0;
      unassign(blocker);
      unassign(other);
      Lesson& mb = lessons[static_cast<size_t>(blocker)];
      Lesson& mo = lessons[static_cast<size_t>(other)];
      const int subject = mb.subject;
      set(mb.subject, mo.subject);
      set(mo.subject, subject);
      if (!spacingKept(b, runs)) {
        rollback(mark);
        continue;
      }
      // The unstaffed lesson first: the freed teacher is the point of the move.
      const int after =
          (augmentFresh(lesson) ? 1 : 0) + (augmentFresh(blocker) ? 1 : 0) + (augmentFresh(other) ? 1 : 0);
      if (after > before) return true;
      rollback(mark);
    }
  }
  return false;
}

bool GeneratorCompletion::improveBySwaps() {
  bool improved = false;
  for (size_t i = 0; i < lessons.size(); ++i) {
    if (lessons[i].teacher >= 0) continue;
    const int lesson = static_cast<int>(i);
    // A teacher freed by an earlier swap may be enough.
    if (augmentFresh(lesson)) {
      m_log.clear();
      improved = true;
      continue;
    }
    const Lesson& l = lessons[i];
    for (int other : lessonsOfClassDay[static_cast<size_t>(l.classIndex * 6 + l.day)]) {
      const Lesson& o = lessons[static_cast<size_t>(other)];
      if (other == lesson || o.group == l.group || o.subject == l.subject) continue;
      if (m_swapsTried++ >= swapBudget) return false;
      if (trySwap(lesson, other)) {
        improved = true;
        break;
      }
    }
    if (lessons[i].teacher < 0 && tryEjection(lesson)) improved = true;
    m_log.clear();
  }
  return improved;
}

void GeneratorCompletion::rebuildOwners() {
  m_owner.assign(groupsPerDay.size(), {});
  for (size_t d = 0; d < groupsPerDay.size(); ++d)
    m_owner[d].assign(static_cast<size_t>(groupsPerDay[d]),
                      std::vector<int>(static_cast<size_t>(teacherCount), -1));
  for (size_t i = 0; i < lessons.size(); ++i) {
    const Lesson& l = lessons[i];
    if (l.teacher >= 0)
      m_owner[static_cast<size_t>(l.day)][static_cast<size_t>(l.group)][static_cast<size_t>(l.teacher)] =
          static_cast<int>(i);
  }
}

void GeneratorCompletion::swapUntilStuck(bool keepHeavySpacing) {
  m_keepHeavySpacing = keepHeavySpacing;
  while (unstaffed() > 0 && improveBySwaps()) {
  }
  m_log.clear();
}

int GeneratorCompletion::complete() {
  rebuildOwners();
  m_seen.assign(static_cast<size_t>(teacherCount), 0);
  m_stamp = 0;
  m_swapsTried = 0;
  const int before = unstaffed();
  if (before == 0) return 0;
  for (size_t i = 0; i < lessons.size(); ++i) {
    if (lessons[i].teacher < 0) augmentFresh(static_cast<int>(i));
  }
  m_log.clear();
  if (unstaffed() == 0) return before;
  // Swaps that keep the heavy subjects spaced as the first fill spaced them first, then any swap. Where
  // that leaves periods open, the search is run again with any swap from the start, and the one that
  // staffs more is kept (the spaced one on a tie): a search is greedy, and the order it takes matters.
  const std::vector<Lesson> start = lessons;
  swapUntilStuck(true);
  swapUntilStuck(false);
  if (unstaffed() > 0) {
    std::vector<Lesson> spaced = std::move(lessons);
    const int spacedOpen = static_cast<int>(
        std::count_if(spaced.begin(), spaced.end(), [](const Lesson& l) { return l.teacher < 0; }));
    lessons = start;
    rebuildOwners();
    swapUntilStuck(false);
    if (unstaffed() >= spacedOpen) {
      lessons = std::move(spaced);
      rebuildOwners();
    }
  }
  return before - unstaffed();
}

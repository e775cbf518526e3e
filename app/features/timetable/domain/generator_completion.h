#pragma once

#include <QList>

#include <vector>

// The second pass of the timetable generator. The first pass deals each class's load over the days and
// takes the first free teacher slot by slot, so when every class asks for the same subject at the same
// time the subject's teachers run out while others sit idle. This pass works on the lessons the first
// pass placed: per period it finds the largest set of lessons that can all have a teacher at once
// (augmenting paths over lessons and qualified free teachers), and where that is not enough it swaps two
// lessons of one class on one day (never across days: a day's lessons are the day's share of the load)
// and keeps the swap when more lessons have a teacher after it.
//
// Teachers and subjects are small indices; everything is deterministic. The work is bounded by a count
// of tried swaps, not by a clock, so the same inputs always give the same timetable.
struct GeneratorCompletion {
  struct Lesson {
    int classIndex = 0;
    int day = 0;
    int group = 0;     // the period of the day, by start minute: lessons of one group happen together
    int subject = 0;   // index into `qualified`
    int teacher = -1;  // -1: nobody yet (the AI teacher)
    int stretch = 0;   // lessons of one stretch of the day have no break, assembly, games or exam between
  };

  int teacherCount = 0;
  // Per subject, the teachers who can teach it, in roster order.
  std::vector<std::vector<int>> qualified;
  // Per subject, whether it is heavy: swaps that put three heavy subjects in a row into a stretch are
  // tried only after every other swap.
  std::vector<bool> heavy;
  // Per day (0..5), per teacher: whether the teacher is on leave.
  std::vector<std::vector<bool>> onLeave;
  // Per day, the number of groups (distinct start minutes of its teaching slots).
  std::vector<int> groupsPerDay;
  // Per day, per group, per teacher: taken by something the pass must not move (a slot left as the
  // reference class had it).
  std::vector<std::vector<std::vector<bool>>> held;
  std::vector<Lesson> lessons;
  // The lessons of one class on one day, by class index * 6 + day, in slot order.
  std::vector<std::vector<int>> lessonsOfClassDay;

  // How many swaps the pass may try in all.
  long long swapBudget = 400000;

  // Gives a teacher to as many lessons as it can; returns how many lessons without a teacher got one.
  // A lesson that already had a teacher may get another one or move to another slot of its class's day,
  // but never loses its teacher. When every lesson has a teacher nothing changes.
  int complete();

 private:
  std::vector<std::vector<std::vector<int>>> m_owner;  // day, group, teacher -> lesson or -1
  std::vector<int> m_seen;
  int m_stamp = 0;
  struct Undo {
    int* where;
    int was;
  };
  std::vector<Undo> m_log;
  long long m_swapsTried = 0;
  bool m_keepHeavySpacing = false;

  int unstaffed() const;
  void set(int& where, int value);
  bool canTake(const Lesson& lesson, int teacher) const;
  bool augment(int lesson);
  bool augmentFresh(int lesson);
  void unassign(int lesson);
  void rollback(size_t mark);
  int heavyRuns(const Lesson& of) const;
  bool spacingKept(const Lesson& of, int runsBefore) const;
  bool trySwap(int lesson, int other);
  bool tryEjection(int lesson);
  bool improveBySwaps();
  void swapUntilStuck(bool keepHeavySpacing);
  void rebuildOwners();
};

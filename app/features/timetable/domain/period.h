#pragma once

#include "kit/json.h"

#include <QList>
#include <QString>

// The teacher name that hands a period to the AI teacher.
inline constexpr const char* kAiTeacherName = "AI Teacher";

// Whether a period with this teacher name is taken by the AI teacher: the trimmed name is exactly
// "AI Teacher" (upper and lower case count).
bool isTaughtByAiTeacher(const QString& teacherName);

// One slot of a school day: a lesson, a break, the assembly, games or an exam, at local clock times.
// The member order is the stored JSON order.
struct Period {
  int number = 0;       // position in its day, from 1; breaks and the assembly are numbered too
  QString subject;      // the subject, or the slot's label ("Assembly", "Break", ...)
  QString teacherName;  // empty: no teacher assigned
  int startHour = 0;
  int startMinute = 0;
  int endHour = 0;
  int endMinute = 0;
  bool isBreak = false;  // a break or a lunch break
  bool isAssembly = false;
  bool isGame = false;
  bool isExam = false;
  QString room;  // room or lab; empty when none

  // Reads a stored period object. "number", "subject" and the four clock members are required (an
  // integer, a text); the others default to "" and false when missing or null. Throws kit::JsonError
  // when the object cannot be read, and the caller then drops the whole week.
  static Period fromJson(const kit::OrderedJson& json);
  kit::OrderedJson toJson() const;

  QString startTime() const;  // "08:05"
  QString endTime() const;
  QString duration() const;  // "45min"; negative when the end lies before the start
  bool isLab() const;
  bool isTaughtByAiTeacher() const { return ::isTaughtByAiTeacher(teacherName); }

  // Whether the process clock's now lies strictly inside today's start and end minute, to the second:
  // not yet in the first second of the start minute, no longer from the end minute on.
  bool isCurrentPeriod() const;

  bool operator==(const Period&) const = default;
};

// A day's periods in the order of their start times (equal starts keep their order): the order in which
// the bell rings them and counts the teaching ones.
QList<Period> periodsInStartOrder(QList<Period> periods);

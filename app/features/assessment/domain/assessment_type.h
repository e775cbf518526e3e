#pragma once

#include <QList>
#include <QString>

// The kind of a hand-entered mark, stored by member name.
enum class AssessmentType { quiz, assignment, exam, oral, voice };

struct AssessmentTypeX {
  // Every member, in declaration order (the order the add dialog offers them).
  static QList<AssessmentType> all();
  static QString name(AssessmentType type);
  // A name that matches no member reads as quiz.
  static AssessmentType fromName(const QString& name);
};

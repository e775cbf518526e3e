/*
 * Converts assessment types to their stored names and back. fromName() searches the list from
 * all(), so a new member must be added there and in name() to survive a round trip.
 */
#include "features/assessment/domain/assessment_type.h"

QList<AssessmentType> AssessmentTypeX::all() {
  return {AssessmentType::quiz, AssessmentType::assignment, AssessmentType::exam, AssessmentType::oral,
          AssessmentType::voice};
}

QString AssessmentTypeX::name(AssessmentType type) {
  switch (type) {
    case AssessmentType::quiz: return QStringLiteral("quiz");
    case AssessmentType::assignment: return QStringLiteral("assignment");
    case AssessmentType::exam: return QStringLiteral("exam");
    case AssessmentType::oral: return QStringLiteral("oral");
    case AssessmentType::voice: return QStringLiteral("voice");
  }
  return QStringLiteral("quiz");
}

AssessmentType AssessmentTypeX::fromName(const QString& name) {
  for (AssessmentType type : all()) {
    // The comparison is exact: "exam" is found, while "Exam" falls through to quiz.
    if (AssessmentTypeX::name(type) == name) return type;
  }
  return AssessmentType::quiz;
}

#pragma once

#include "cloud/value.h"
#include "kit/date_time.h"

#include <QList>
#include <QString>

#include <optional>

// The kind of an exam, stored by member name.
enum class ExamType { unitTest, monthlyTest, halfYearly, annual };

// Every kind in member order.
const QList<ExamType>& allExamTypes();
QString examTypeName(ExamType type);
// The member of that exact name (letter case counts); unitTest for any other text.
ExamType examTypeFromName(const QString& name);
// The screens' names of a kind: "Unit Test" and "इकाई परीक्षा", and so on.
struct ExamTypeLabel {
  QString english;
  QString hindi;
};
ExamTypeLabel examTypeLabel(ExamType type);

// One written exam of a school: schools/{schoolId}/exams/{id}.
struct SchoolExam {
  QString id;  // "" until stored
  QString schoolId;
  QString title;
  ExamType type = ExamType::unitTest;
  QString subject;
  QString className;
  double maxMarks = 100;
  kit::LocalDateTime examDate;
  std::optional<QString> questionPaperUrl;
  std::optional<QString> answerKeyUrl;
  std::optional<QString> createdBy;
  std::optional<kit::LocalDateTime> createdAt;

  // Every field but the id and createdAt, optional texts as null; examDate as a cloud timestamp.
  cloud::Map toFirestore() const;
  // Missing fields take their defaults (examDate: now); a field of another kind throws
  // std::invalid_argument naming it.
  static SchoolExam fromFirestore(const QString& id, const cloud::Map& data);

  bool operator==(const SchoolExam&) const = default;
};

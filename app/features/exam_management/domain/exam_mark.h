#pragma once

#include "cloud/value.h"

#include <QString>

#include <optional>

// One student's mark in one exam: schools/{schoolId}/exams/{examId}/marks/{studentId}.
struct ExamMark {
  QString studentId;
  QString studentName;
  double marks = 0;
  double maxMarks = 100;
  std::optional<QString> answerSheetUrl;
  std::optional<QString> aiSuggestion;
  std::optional<QString> enteredBy;

  // The fields to merge into the mark's document. Without an answer-sheet address the key is left
  // out, so a merge keeps a sheet uploaded earlier; the other optional texts are written as null.
  cloud::Map toFirestore() const;
  // Missing fields take their defaults; a field of another kind throws std::invalid_argument naming it.
  static ExamMark fromFirestore(const cloud::Map& data);

  bool operator==(const ExamMark&) const = default;
};

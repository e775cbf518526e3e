/*
 * Turns one student's mark into a cloud map and back. Both directions use the same key strings, so
 * a key renamed in one alone would no longer survive a write followed by a read.
 */
#include "features/exam_management/domain/exam_mark.h"

#include "core/cloud/document_reader.h"

cloud::Map ExamMark::toFirestore() const {
  cloud::Map data{{"studentId", studentId},
                  {"studentName", studentName},
                  {"marks", marks},
                  {"maxMarks", maxMarks},
                  {"aiSuggestion", nullableText(aiSuggestion)},
                  {"enteredBy", nullableText(enteredBy)}};
  if (answerSheetUrl) data.insert(QStringLiteral("answerSheetUrl"), *answerSheetUrl);
  return data;
}

ExamMark ExamMark::fromFirestore(const cloud::Map& data) {
  const DocumentReader read(data);
  ExamMark mark;
  mark.studentId = read.text(QStringLiteral("studentId"), QString());
  mark.studentName = read.text(QStringLiteral("studentName"), QString());
  // A mark without these two numbers reads as 0 out of 100, the same values a fresh ExamMark has.
  mark.marks = read.number(QStringLiteral("marks")).value_or(0.0);
  mark.maxMarks = read.number(QStringLiteral("maxMarks")).value_or(100.0);
  mark.answerSheetUrl = read.text(QStringLiteral("answerSheetUrl"));
  mark.aiSuggestion = read.text(QStringLiteral("aiSuggestion"));
  mark.enteredBy = read.text(QStringLiteral("enteredBy"));
  return mark;
}

/*
 * Converts an exam between its struct and its cloud map, and its kind between enum, stored name
 * and screen label. The kind is written through examTypeName and read back by searching
 * allExamTypes for the same name, so the list and the switch must cover the same members. Dates
 * cross as microsecond timestamps and become local times on reading.
 */
#include "features/exam_management/domain/school_exam.h"

#include "core/cloud/document_reader.h"

#include <exception>
#include <stdexcept>

namespace {

kit::LocalDateTime localTimeOf(const cloud::Timestamp& stamp) {
  return kit::LocalDateTime::fromMicrosSinceEpoch(stamp.micros);
}

}  // namespace

// The list is built on the first call and the same object is returned afterwards. A member left
// out here could still be written, but would read back as unitTest, because examTypeFromName
// searches only this list.
const QList<ExamType>& allExamTypes() {
  static const QList<ExamType> all{ExamType::unitTest, ExamType::monthlyTest, ExamType::halfYearly,
                                   ExamType::annual};
  return all;
}

QString examTypeName(ExamType type) {
  switch (type) {
    case ExamType::unitTest: return QStringLiteral("unitTest");
    case ExamType::monthlyTest: return QStringLiteral("monthlyTest");
    case ExamType::halfYearly: return QStringLiteral("halfYearly");
    case ExamType::annual: return QStringLiteral("annual");
  }
  // Reached only by a value outside the four members, for instance one cast from an integer.
  return QStringLiteral("unitTest");
}

// Comparing against examTypeName keeps a single table of stored names: "annual" gives annual,
// while "Annual" or an empty text falls through to unitTest.
ExamType examTypeFromName(const QString& name) {
  for (ExamType type : allExamTypes()) {
    if (examTypeName(type) == name) return type;
  }
  return ExamType::unitTest;
}

ExamTypeLabel examTypeLabel(ExamType type) {
  switch (type) {
    case ExamType::unitTest: return {QStringLiteral("Unit Test"), QStringLiteral("इकाई परीक्षा")};
    case ExamType::monthlyTest: return {QStringLiteral("Monthly Test"), QStringLiteral("मासिक परीक्षा")};
    case ExamType::halfYearly: return {QStringLiteral("Half Yearly"), QStringLiteral("अर्धवार्षिक")};
    case ExamType::annual: return {QStringLiteral("Annual Exam"), QStringLiteral("वार्षिक परीक्षा")};
  }
  return {QStringLiteral("Unit Test"), QStringLiteral("इकाई परीक्षा")};
}

// The id stays out of the map, so a caller must carry it separately and hand it to fromFirestore.
cloud::Map SchoolExam::toFirestore() const {
  return cloud::Map{{"schoolId", schoolId},
                    {"title", title},
                    {"type", examTypeName(type)},
                    {"subject", subject},
                    {"className", className},
                    {"maxMarks", maxMarks},
                    {"examDate", cloud::Timestamp::fromMicros(examDate.toUtcMicros())},
                    {"questionPaperUrl", nullableText(questionPaperUrl)},
                    {"answerKeyUrl", nullableText(answerKeyUrl)},
                    {"createdBy", nullableText(createdBy)}};
}

SchoolExam SchoolExam::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  SchoolExam exam;
  exam.id = id;
  try {
    exam.schoolId = read.text(QStringLiteral("schoolId"), QString());
    exam.title = read.text(QStringLiteral("title"), QString());
    exam.type = examTypeFromName(read.text(QStringLiteral("type"), QString()));
    exam.subject = read.text(QStringLiteral("subject"), QString());
    exam.className = read.text(QStringLiteral("className"), QString());
    exam.maxMarks = read.number(QStringLiteral("maxMarks")).value_or(100.0);
    const std::optional<cloud::Timestamp> date = read.timestamp(QStringLiteral("examDate"));
    // Without a stored date the result depends on the clock, so two reads of the same map can
    // compare unequal.
    exam.examDate = date ? localTimeOf(*date) : kit::LocalDateTime::now();
    exam.questionPaperUrl = read.text(QStringLiteral("questionPaperUrl"));
    exam.answerKeyUrl = read.text(QStringLiteral("answerKeyUrl"));
    exam.createdBy = read.text(QStringLiteral("createdBy"));
    // Stays empty when the field is absent; unlike the exam date it gets no substitute.
    if (const std::optional<cloud::Timestamp> created = read.timestamp(QStringLiteral("createdAt")))
      exam.createdAt = localTimeOf(*created);
  } catch (const std::invalid_argument& e) {
    // Which exam is damaged, for the list that shows the error.
    throw std::invalid_argument("exam " + id.toStdString() + ": " + e.what());
  }
  return exam;
}

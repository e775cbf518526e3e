#pragma once

#include "features/ai_teaching/domain/quiz_qa.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The concept quiz questions of one lesson pack, read once from its "practice_engine.json": per concept
// (the name exactly as the file writes it, blanks and case kept) one to three questions in the order
// easy, medium, hard. Never empty: a pack without a usable question has no bank.
class ConceptQuizBank {
 public:
  // Reads the pack's practice file on the calling thread; none when it is missing, unreadable, malformed
  // or yields no question.
  static std::optional<ConceptQuizBank> load(const QString& packFolder);

  // The concept's questions; empty for a concept the bank does not hold.
  QList<QuizQA> forConcept(const QString& conceptName) const;

  QStringList concepts() const { return m_byConcept.keys(); }

  static inline const QString kFileName = QStringLiteral("practice_engine.json");

 private:
  explicit ConceptQuizBank(QMap<QString, QList<QuizQA>> byConcept) : m_byConcept(std::move(byConcept)) {}

  QMap<QString, QList<QuizQA>> m_byConcept;
};

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

enum class QuizItemType { mcq, trueFalse };

// One question as the quiz shows it.
struct QuizItem {
  QString question{};
  QuizItemType type = QuizItemType::mcq;
  QStringList options{};                 // four for mcq; "True" and "False" for trueFalse
  int correctIndex = 0;                  // into options
  std::optional<QString> explanation{};  // none for items made from the chapter's own questions

  bool operator==(const QuizItem& other) const = default;
};

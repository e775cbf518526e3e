#pragma once

#include <QString>

// One oral question of a concept quiz: trimmed question and answer texts, never empty, and the level
// it was taken from ("easy", "medium" or "hard").
struct QuizQA {
  QString q;
  QString a;
  QString level;

  bool operator==(const QuizQA&) const = default;
};

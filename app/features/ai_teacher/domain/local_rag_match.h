#pragma once

#include <QString>

// What the chapter's own text answers to a question, and how well the question matched it.
struct LocalRagMatch {
  QString text{};
  double score = 0;

  bool operator==(const LocalRagMatch&) const = default;
};

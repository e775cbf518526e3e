#pragma once

#include "kit/provider.h"

#include <QtGlobal>

#include <random>

// The oral examiner's picks of students and questions: seeded from the system unless a seed is given
// (tests replace the provider with a seeded one).
class OralExamRandom {
 public:
  OralExamRandom() : m_engine(std::random_device{}()) {}
  explicit OralExamRandom(quint32 seed) : m_engine(seed) {}

  // Uniform in [0, count); count must be positive.
  int below(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_engine); }

 private:
  std::mt19937 m_engine;
};

extern const kit::Provider<OralExamRandom> oralExamRandomProvider;

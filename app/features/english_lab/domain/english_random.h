#pragma once

#include "kit/provider.h"

#include <cstdint>
#include <functional>
#include <random>

// Hands each page that shuffles (the lesson quiz, the level test) a random generator of its own. The
// program seeds every generator from the system's random device; tests provide fixed seeds so that
// every shuffle of a test run is known.
class EnglishRandomSource {
 public:
  using Seeds = std::function<std::uint32_t()>;

  EnglishRandomSource();
  explicit EnglishRandomSource(Seeds seeds);

  std::mt19937 generator() const;

 private:
  Seeds m_seeds;
};

extern const kit::Provider<EnglishRandomSource> englishRandomSourceProvider;

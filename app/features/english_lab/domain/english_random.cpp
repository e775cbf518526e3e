/*
 * Each generator() call draws one new seed from the stored function, so callers get separate
 * generators, and fixed seeds repeat the same shuffles while the calls keep their order.
 */
#include "features/english_lab/domain/english_random.h"

const kit::Provider<EnglishRandomSource> englishRandomSourceProvider{
    "englishRandomSourceProvider", [](kit::Ref&) { return std::make_shared<EnglishRandomSource>(); }};

EnglishRandomSource::EnglishRandomSource()
    : m_seeds([] {
        std::random_device device;
        return static_cast<std::uint32_t>(device());
      }) {}

EnglishRandomSource::EnglishRandomSource(Seeds seeds) : m_seeds(std::move(seeds)) {}

std::mt19937 EnglishRandomSource::generator() const {
  return std::mt19937(m_seeds());
}

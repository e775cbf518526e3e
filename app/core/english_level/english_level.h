#pragma once

#include "core/l10n/bi_text.h"

#include <QString>

#include <array>

// How English is taught in a class: every sentence also explained in Hindi, or read fluently with only
// the difficult words explained. Stored by member name.
enum class EnglishLevel { foundation, fastLearning };

namespace EnglishLevels {

inline constexpr std::array kAll{EnglishLevel::foundation, EnglishLevel::fastLearning};

QString name(EnglishLevel level);
// The member a stored text names; anything else (or nothing) reads as foundation.
EnglishLevel fromName(const QString& name);
BiText label(EnglishLevel level);
BiText description(EnglishLevel level);

}  // namespace EnglishLevels

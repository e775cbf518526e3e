#pragma once

#include "core/english_level/english_level.h"

#include <QString>

#include <functional>
#include <optional>

struct AuthSessionState;

// The school's English teaching level and its per-class overrides in the "settings" box:
// "english_level_default" and "english_level_class_" + the class key. It holds no state; every user
// makes its own. Reads are immediate and never fail (a box that cannot be read reads as nothing
// stored). Only staff may change the level: anyone else gets a StateError and nothing is written; a
// failing write throws kit::StoreError.
class EnglishLevelService {
 public:
  static constexpr const char* kDefaultKey = "english_level_default";
  static constexpr const char* kClassKeyPrefix = "english_level_class_";

  using SessionSource = std::function<AuthSessionState()>;

  explicit EnglishLevelService(SessionSource session);

  // The key part of a class name: trimmed, lower case, every run of characters other than a-z, 0-9
  // and Devanagari made one "_"; none when nothing is left after trimming.
  static std::optional<QString> classKey(const QString& className);

  EnglishLevel defaultLevel() const;
  void setDefault(EnglishLevel level);

  // The class's override, else the school's level. A name without a class key reads the school's.
  EnglishLevel effectiveLevel(const QString& className) const;
  // Whether the class's override key is there, whatever it holds.
  bool hasClassOverride(const QString& className) const;
  // Both do nothing for a name without a class key.
  void setClassOverride(const QString& className, EnglishLevel level);
  void clearClassOverride(const QString& className);

 private:
  void _requireStaff() const;

  SessionSource m_session;
};

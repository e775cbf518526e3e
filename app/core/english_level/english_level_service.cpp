/*
 * Keeps teaching levels as name strings in the "settings" box, one key for the school and one per
 * normalized class name. A read for a class tries the class's key, then the school's, then settles
 * on foundation. Writes check the session before they touch the box and, unlike reads, let a store
 * failure reach the caller.
 */
#include "core/english_level/english_level_service.h"

#include "core/admin/domain/state_error.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/auth/session/staff_session.h"
#include "core/l10n/app_locale.h"
#include "kit/box_store.h"

#include <QMetaType>
#include <QVariant>

#include <exception>
#include <utility>

namespace {

// Null stands for a box that could not be had, which the readers treat as empty. The writers fetch
// the box themselves, so that their errors are not swallowed here.
kit::Box* englishLevelBox() {
  try {
    return &kit::BoxStore::instance().box(QStringLiteral("settings"));
  } catch (const std::exception&) {
    return nullptr;
  }
}

// None means there is no key, and the caller falls back. A key holding something other than a
// string counts as stored and reads as foundation, so for a class it hides the school's level.
std::optional<EnglishLevel> storedEnglishLevel(const QString& key) {
  const kit::Box* box = englishLevelBox();
  if (!box || !box->contains(key)) return std::nullopt;
  const QVariant value = box->get(key);
  return EnglishLevels::fromName(value.typeId() == QMetaType::QString ? value.toString() : QString());
}

bool englishClassKeyChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || (u >= 0x0900 && u <= 0x097F);
}

}  // namespace

EnglishLevelService::EnglishLevelService(SessionSource session) : m_session(std::move(session)) {}

// "Class 6-8" gives "class_6_8" and "10 (A)" gives "10_a_". Names that differ only in case or
// separators share one key, and so one override.
std::optional<QString> EnglishLevelService::classKey(const QString& className) {
  const QString lower = className.trimmed().toLower();
  if (lower.isEmpty()) return std::nullopt;
  QString key;
  bool inRun = false;
  for (const QChar c : lower) {
    if (englishClassKeyChar(c)) {
      key += c;
      inRun = false;
    } else if (!inRun) {
      key += QLatin1Char('_');
      inRun = true;
    }
  }
  return key;
}

EnglishLevel EnglishLevelService::defaultLevel() const {
  return storedEnglishLevel(QString::fromLatin1(kDefaultKey)).value_or(EnglishLevel::foundation);
}

void EnglishLevelService::setDefault(EnglishLevel level) {
  _requireStaff();
  kit::BoxStore::instance()
      .box(QStringLiteral("settings"))
      .put(QString::fromLatin1(kDefaultKey), EnglishLevels::name(level));
}

EnglishLevel EnglishLevelService::effectiveLevel(const QString& className) const {
  if (const std::optional<QString> key = classKey(className)) {
    if (const std::optional<EnglishLevel> own =
            storedEnglishLevel(QString::fromLatin1(kClassKeyPrefix) + *key))
      return *own;
  }
  return defaultLevel();
}

bool EnglishLevelService::hasClassOverride(const QString& className) const {
  const std::optional<QString> key = classKey(className);
  const kit::Box* box = englishLevelBox();
  return key && box && box->contains(QString::fromLatin1(kClassKeyPrefix) + *key);
}

void EnglishLevelService::setClassOverride(const QString& className, EnglishLevel level) {
  _requireStaff();
  // The staff check has already run, so a caller who isn't staff gets the error even for a blank
  // name.
  const std::optional<QString> key = classKey(className);
  if (!key) return;
  kit::BoxStore::instance()
      .box(QStringLiteral("settings"))
      .put(QString::fromLatin1(kClassKeyPrefix) + *key, EnglishLevels::name(level));
}

void EnglishLevelService::clearClassOverride(const QString& className) {
  _requireStaff();
  const std::optional<QString> key = classKey(className);
  if (!key) return;
  kit::BoxStore::instance()
      .box(QStringLiteral("settings"))
      .remove(QString::fromLatin1(kClassKeyPrefix) + *key);
}

void EnglishLevelService::_requireStaff() const {
  if (!isStaffSession(m_session())) {
    throw StateError(
        ::tr("Only staff can change the English teaching level.", "English शिक्षण स्तर केवल स्टाफ़ बदल सकता है।"));
  }
}

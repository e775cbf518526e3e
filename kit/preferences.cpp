/*
 * Typed getters and setters over one box: each getter goes through _get, which hands back an
 * invalid QVariant unless the stored type is the one asked for, and the getter then answers with
 * the caller's default.
 */
#include "kit/preferences.h"

namespace kit {

Preferences& Preferences::instance() {
  static Preferences preferences(BoxStore::instance());
  return preferences;
}

Box& Preferences::_box() const {
  // Opened on first use, so that the app need not list it among the boxes it opens at start.
  if (m_store.isBoxOpen(boxName())) return m_store.box(boxName());
  return m_store.openBox(boxName());
}

QVariant Preferences::_get(const QString& key, QMetaType::Type type) const {
  // The types must match exactly, with no conversion: a stored text "5" read by getInt gives the
  // default, though QVariant could turn it into a number.
  const QVariant v = _box().get(key);
  return v.typeId() == type ? v : QVariant();
}

QString Preferences::getString(const QString& key, const QString& defaultValue) const {
  const QVariant v = _get(key, QMetaType::QString);
  return v.isValid() ? v.toString() : defaultValue;
}

void Preferences::setString(const QString& key, const QString& value) {
  _box().put(key, value);
}

qint64 Preferences::getInt(const QString& key, qint64 defaultValue) const {
  const QVariant v = _get(key, QMetaType::LongLong);
  return v.isValid() ? v.toLongLong() : defaultValue;
}

void Preferences::setInt(const QString& key, qint64 value) {
  // A qint64 makes a LongLong variant, the type getInt asks for; an int would make an Int one,
  // which _get turns away.
  _box().put(key, QVariant::fromValue(value));
}

bool Preferences::getBool(const QString& key, bool defaultValue) const {
  const QVariant v = _get(key, QMetaType::Bool);
  return v.isValid() ? v.toBool() : defaultValue;
}

void Preferences::setBool(const QString& key, bool value) {
  _box().put(key, value);
}

bool Preferences::contains(const QString& key) const {
  return _box().contains(key);
}

void Preferences::remove(const QString& key) {
  _box().remove(key);
}

}  // namespace kit

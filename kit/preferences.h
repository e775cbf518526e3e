#pragma once

#include "kit/box_store.h"

#include <QString>

namespace kit {

// The simple preference store: plain values of the device and its user, kept in the box "preferences" of a
// box store. Reads come from memory; a write is durable when it returns and throws StoreError on failure.
// Every call throws StoreError while the box store is not initialised. A value of another type than the one
// asked for reads as the default.
class Preferences {
 public:
  explicit Preferences(BoxStore& store) : m_store(store) {}

  // The preferences of the process-wide box store.
  static Preferences& instance();
  static QString boxName() { return QStringLiteral("preferences"); }

  QString getString(const QString& key, const QString& defaultValue = {}) const;
  void setString(const QString& key, const QString& value);
  qint64 getInt(const QString& key, qint64 defaultValue = 0) const;
  void setInt(const QString& key, qint64 value);
  bool getBool(const QString& key, bool defaultValue = false) const;
  void setBool(const QString& key, bool value);

  bool contains(const QString& key) const;
  void remove(const QString& key);

 private:
  Box& _box() const;
  QVariant _get(const QString& key, QMetaType::Type type) const;

  BoxStore& m_store;
};

}  // namespace kit

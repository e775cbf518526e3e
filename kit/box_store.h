#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>

namespace kit {

namespace sql {
class Database;
}

// Every failure of the box store: a write that did not happen, a box that is not open, a value it cannot
// keep.
class StoreError : public std::runtime_error {
 public:
  explicit StoreError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};

class BoxStore;

// A named set of string keys to JSON-like values, held in memory and written through to the store's file.
//
// Values a box keeps, and what `get` gives back for them:
//   text (QString)                         -> QString
//   whole numbers (int, qint64, uint, ...) -> qint64 (quint64 above the qint64 range); 4 stays apart from 4.0
//   double, float                          -> double, bit for bit (finite values only)
//   bool                                   -> bool
//   null: QVariant::fromValue(nullptr) or an invalid QVariant -> QVariant::fromValue(nullptr)
//   QVariantList, QStringList, QJsonArray  -> QVariantList of these
//   QVariantMap, QVariantHash, QJsonObject, OrderedMap -> QVariantMap of these
// A stored null is distinct from a missing key: `contains` is true and `get` gives a valid QVariant whose
// typeId() is QMetaType::Nullptr (isNull() true) instead of the default value. Anything else (bytes, dates,
// pointers, NaN or infinity, also inside a list or map) is refused with StoreError and nothing is written.
//
// Reads never touch the disk. Every write is one SQLite transaction, durable when the call returns; memory
// changes only after the commit, so a write that throws leaves both the file and memory as they were.
// Safe to use from several threads; `changed` is emitted on the writing thread after the locks are released.
// A Box belongs to its BoxStore and stays valid for the store's life, also while closed.
class Box : public QObject {
  Q_OBJECT

 public:
  ~Box() override;

  QString name() const { return m_name; }
  bool isOpen() const;

  // The value under `key`, or `defaultValue` when the key is missing or the box is closed.
  QVariant get(const QString& key, const QVariant& defaultValue = {}) const;
  bool contains(const QString& key) const;

  // Writes one entry. Keys must not be empty. Throws StoreError (nothing changed) on any failure.
  void put(const QString& key, const QVariant& value);
  // Writes every entry in one transaction: all of them or none.
  void putAll(const QVariantMap& entries);
  // Removing a missing key does nothing and emits nothing.
  void remove(const QString& key);
  void clear();

  // Keys in ascending order of QString comparison (UTF-16 code units), as QMap orders them.
  QStringList keys() const;
  // Every entry, keys in the same order as keys().
  QVariantMap toMap() const;
  int size() const;

 signals:
  // After a successful write or removal of `key`; an empty key after clear().
  void changed(const QString& key);

 private:
  friend class BoxStore;
  Box(BoxStore& store, const QString& name);

  // Runs `write` in one transaction, then `apply` to memory, then emits `changed` for `changedKeys`.
  void _commit(const std::function<void(sql::Database&)>& write,
               const std::function<void(QMap<QString, QVariant>&)>& apply, const QStringList& changedKeys);
  void _requireOpen() const;
  void _open(QMap<QString, QVariant> entries);
  void _close();

  BoxStore& m_store;
  const QString m_name;
  mutable std::shared_mutex m_lock;  // guards m_entries and m_open
  QMap<QString, QVariant> m_entries;
  bool m_open = false;
};

// The boxes of one SQLite file "boxes.db" (WAL, synchronous=FULL) in a folder.
// init, openBox and closeAll are start-up and shutdown calls; box() and the boxes themselves may be used from
// any thread.
class BoxStore {
 public:
  BoxStore();
  ~BoxStore();
  BoxStore(const BoxStore&) = delete;
  BoxStore& operator=(const BoxStore&) = delete;

  // The process-wide store the app uses.
  static BoxStore& instance();

  // Opens (creating) `directory`/boxes.db. A store already open is closed first, once the new file has
  // opened; when the new file fails to open the previous one stays as it was and StoreError is thrown.
  void init(const QString& directory);
  // Opens the box, loading all of its entries into memory; returns the open box when it is already open.
  Box& openBox(const QString& name);
  // An open box; throws StoreError when the box is not open.
  Box& box(const QString& name);
  bool isBoxOpen(const QString& name) const;
  // Closes every box and the file; init() is needed before boxes can be opened again.
  void closeAll();
  // The folder of the open file; empty when the store is closed.
  QString directory() const;

  static QString fileName() { return QStringLiteral("boxes.db"); }

 private:
  friend class Box;

  void _closeBoxes();  // with m_dbMutex held

  mutable std::mutex m_dbMutex;  // serialises writes, opening and closing; taken before any box's lock
  std::unique_ptr<sql::Database> m_db;
  QString m_directory;

  mutable std::mutex m_boxesMutex;  // guards the map, not the boxes
  std::map<QString, std::unique_ptr<Box>> m_boxes;
};

}  // namespace kit

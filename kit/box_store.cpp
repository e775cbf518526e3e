#include "kit/box_store.h"

#include "kit/json.h"
#include "kit/json_string.h"
#include "kit/private_files.h"
#include "kit/sqlite.h"

#include <QDir>

#include <nlohmann/json.hpp>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

namespace kit {

namespace {

const std::vector<sql::Migration>& migrations() {
  static const std::vector<sql::Migration> list = {
      {1,
       [](sql::Database& db) {
         db.execScript(
             QStringLiteral("CREATE TABLE box_entries ("
                            " box TEXT NOT NULL,"
                            " key TEXT NOT NULL,"
                            " value TEXT NOT NULL,"
                            " PRIMARY KEY (box, key)"
                            ") WITHOUT ROWID;"));
       }},
      // Without a rowid every value sits in the key's b-tree, and a key lookup reads the whole of each
      // long value it passes on the way (every megabyte of a classroom snapshot, several times per write).
      // A rowid table keeps the values out of the key index; the rows, keys and values stay as they were.
      {2,
       [](sql::Database& db) {
         db.execScript(
             QStringLiteral("CREATE TABLE box_entries_by_row ("
                            " box TEXT NOT NULL,"
                            " key TEXT NOT NULL,"
                            " value TEXT NOT NULL,"
                            " PRIMARY KEY (box, key)"
                            ");"
                            "INSERT INTO box_entries_by_row (box, key, value)"
                            " SELECT box, key, value FROM box_entries;"
                            "DROP TABLE box_entries;"
                            "ALTER TABLE box_entries_by_row RENAME TO box_entries;"));
       }},
  };
  return list;
}

// The value is bound as its UTF-8 bytes and cast to TEXT (the file's encoding is UTF-8): the row holds the
// same text a bound string would give, without turning megabytes to UTF-16 and back on the way.
const QString kUpsert = QStringLiteral(
    "INSERT INTO box_entries (box, key, value) VALUES (?, ?, CAST(? AS TEXT)) "
    "ON CONFLICT (box, key) DO UPDATE SET value = excluded.value");

QString quoted(const QString& s) {
  return QLatin1Char('"') + s + QLatin1Char('"');
}

struct EncodedValue {
  QByteArray json;
  QVariant value;  // what reading `json` back gives, so that memory matches the file exactly
};

// Compact JSON keeps whole numbers apart from reals and writes each double as the shortest text that reads
// back to the same bits.
EncodedValue encodeValue(const QVariant& value) {
  try {
    // Texts are most of what boxes hold, some of them megabytes (classroom snapshots): their JSON is
    // written straight from the text, and reading it back gives the text itself, so memory keeps it as
    // it is. A text with a lone surrogate takes the general way, whose UTF-8 form replaces the surrogate.
    if (value.typeId() == QMetaType::QString) {
      const QString text = value.toString();
      // (A null text reads back as an empty one that is not null.)
      if (text.isNull()) return {compactJsonString(text), QString::fromStdString(std::string())};
      if (text.isValidUtf16()) return {compactJsonString(text), value};
    }
    const OrderedJson json = toOrderedJson(value);
    return {compactJson(json), fromOrderedJson(json)};
  } catch (const JsonError& e) {
    throw StoreError(QString::fromUtf8(e.what()));
  }
}

QVariant decodeValue(const QByteArray& text) {
  const std::optional<OrderedJson> json = parseJson(text);
  if (!json) throw StoreError(QStringLiteral("not a JSON value"));
  try {
    return fromOrderedJson(*json);
  } catch (const JsonError& e) {
    throw StoreError(QString::fromUtf8(e.what()));
  }
}

struct PendingEntry {
  QString key;
  EncodedValue encoded;
};

// The entry already encoded from the very same text (the same shared characters), if any.
const PendingEntry* sameTextAs(const std::vector<PendingEntry>& encoded, const QVariant& value) {
  if (value.typeId() != QMetaType::QString) return nullptr;
  const QString text = value.toString();
  for (const PendingEntry& e : encoded) {
    if (e.encoded.value.typeId() != QMetaType::QString) continue;
    const QString kept = e.encoded.value.toString();
    if (kept.constData() == text.constData() && kept.size() == text.size()) return &e;
  }
  return nullptr;
}

// Encodes everything before the transaction starts, so that a refused value writes nothing.
std::vector<PendingEntry> encodeAll(const QString& boxName, const QVariantMap& entries) {
  std::vector<PendingEntry> out;
  out.reserve(static_cast<size_t>(entries.size()));
  for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
    // The empty key is what `changed` reports for clear(), so no entry may have it.
    if (it.key().isEmpty())
      throw StoreError(QStringLiteral("box %1: an empty key cannot be stored").arg(quoted(boxName)));
    // One text put under several keys at once (a snapshot under its slot and its session's key) is the
    // same shared QString: encode it once.
    if (const PendingEntry* same = sameTextAs(out, it.value())) {
      EncodedValue encoded = same->encoded;
      out.push_back({it.key(), std::move(encoded)});
      continue;
    }
    try {
      out.push_back({it.key(), encodeValue(it.value())});
    } catch (const StoreError& e) {
      throw StoreError(
          QStringLiteral("box %1, key %2: %3").arg(quoted(boxName), quoted(it.key()), e.message()));
    }
  }
  return out;
}

}  // namespace

// ---- Box ----

Box::Box(BoxStore& store, const QString& name) : m_store(store), m_name(name) {}

Box::~Box() = default;

bool Box::isOpen() const {
  std::shared_lock lock(m_lock);
  return m_open;
}

QVariant Box::get(const QString& key, const QVariant& defaultValue) const {
  std::shared_lock lock(m_lock);
  const auto it = m_entries.constFind(key);
  return it == m_entries.cend() ? defaultValue : it.value();
}

bool Box::contains(const QString& key) const {
  std::shared_lock lock(m_lock);
  return m_entries.contains(key);
}

QStringList Box::keys() const {
  std::shared_lock lock(m_lock);
  return m_entries.keys();
}

QVariantMap Box::toMap() const {
  std::shared_lock lock(m_lock);
  return m_entries;
}

int Box::size() const {
  std::shared_lock lock(m_lock);
  return static_cast<int>(m_entries.size());
}

void Box::put(const QString& key, const QVariant& value) {
  putAll(QVariantMap{{key, value}});
}

void Box::putAll(const QVariantMap& entries) {
  _requireOpen();
  if (entries.isEmpty()) return;
  const std::vector<PendingEntry> pending = encodeAll(m_name, entries);
  _commit(
      [&](sql::Database& db) {
        sql::Statement st(db, kUpsert);
        for (const PendingEntry& e : pending) {
          st.bind(1, m_name).bind(2, e.key).bind(3, e.encoded.json);
          st.exec();
          st.reset();
        }
      },
      [&](QMap<QString, QVariant>& memory) {
        for (const PendingEntry& e : pending) memory.insert(e.key, e.encoded.value);
      },
      entries.keys());
}

void Box::remove(const QString& key) {
  _requireOpen();
  if (!contains(key)) return;
  _commit(
      [&](sql::Database& db) {
        db.exec(QStringLiteral("DELETE FROM box_entries WHERE box = ? AND key = ?"), {m_name, key});
      },
      [&](QMap<QString, QVariant>& memory) { memory.remove(key); }, {key});
}

void Box::clear() {
  _requireOpen();
  _commit(
      [&](sql::Database& db) { db.exec(QStringLiteral("DELETE FROM box_entries WHERE box = ?"), {m_name}); },
      [](QMap<QString, QVariant>& memory) { memory.clear(); }, {QString()});
}

void Box::_requireOpen() const {
  if (!isOpen()) throw StoreError(QStringLiteral("box %1 is not open").arg(quoted(m_name)));
}

void Box::_commit(const std::function<void(sql::Database&)>& write,
                  const std::function<void(QMap<QString, QVariant>&)>& apply,
                  const QStringList& changedKeys) {
  {
    std::lock_guard dbLock(m_store.m_dbMutex);
    // Opening and closing hold the store's lock, so m_open cannot change under us here.
    if (!m_open || !m_store.m_db) throw StoreError(QStringLiteral("box %1 is not open").arg(quoted(m_name)));
    try {
      m_store.m_db->transaction([&] { write(*m_store.m_db); });
    } catch (const sql::SqlError& e) {
      throw StoreError(QStringLiteral("box %1: the write failed and nothing was changed: %2")
                           .arg(quoted(m_name), QString::fromUtf8(e.what())));
    }
    std::unique_lock memoryLock(m_lock);
    apply(m_entries);
  }
  // Outside the locks, so that a receiver may read or write boxes.
  for (const QString& key : changedKeys) emit changed(key);
}

void Box::_open(QMap<QString, QVariant> entries) {
  std::unique_lock lock(m_lock);
  m_entries = std::move(entries);
  m_open = true;
}

void Box::_close() {
  std::unique_lock lock(m_lock);
  m_entries.clear();
  m_open = false;
}

// ---- BoxStore ----

BoxStore::BoxStore() = default;

BoxStore::~BoxStore() {
  closeAll();
}

BoxStore& BoxStore::instance() {
  static BoxStore store;
  return store;
}

void BoxStore::init(const QString& directory) {
  if (directory.isEmpty()) throw StoreError(QStringLiteral("the box store needs a folder"));
  const QString absolute = QDir(directory).absolutePath();
  // The boxes hold the user's settings and cached records: the folder is the user's alone.
  if (auto err = privatefiles::ensurePrivateDir(absolute)) {
    throw StoreError(QStringLiteral("cannot create the box store folder %1: %2").arg(quoted(absolute), *err));
  }
  std::unique_ptr<sql::Database> db;
  try {
    db = sql::openVersioned(QDir(absolute).filePath(fileName()), migrations());
  } catch (const sql::SqlError& e) {
    throw StoreError(QStringLiteral("cannot open the box store in %1: %2")
                         .arg(quoted(absolute), QString::fromUtf8(e.what())));
  }
  std::lock_guard dbLock(m_dbMutex);
  _closeBoxes();
  m_db = std::move(db);
  m_directory = absolute;
}

Box& BoxStore::openBox(const QString& name) {
  if (name.isEmpty()) throw StoreError(QStringLiteral("a box needs a name"));
  std::lock_guard dbLock(m_dbMutex);
  if (!m_db) {
    throw StoreError(
        QStringLiteral("cannot open box %1: the box store is not initialised").arg(quoted(name)));
  }
  Box* box = nullptr;
  {
    std::lock_guard boxesLock(m_boxesMutex);
    auto& slot = m_boxes[name];
    if (!slot) slot.reset(new Box(*this, name));
    box = slot.get();
  }
  if (box->m_open) return *box;

  QMap<QString, QVariant> entries;
  try {
    sql::Statement st(*m_db, QStringLiteral("SELECT key, value FROM box_entries WHERE box = ?"));
    st.bind(1, name);
    while (st.step()) {
      const QString key = st.text(0);
      try {
        entries.insert(key, decodeValue(st.blob(1)));
      } catch (const StoreError& e) {
        // Only a file changed by something else gets here. The row stays on disk untouched; the box opens
        // without it rather than keeping the whole app from starting.
        qWarning("box \"%s\": skipping key \"%s\": %s", qPrintable(name), qPrintable(key), e.what());
      }
    }
  } catch (const sql::SqlError& e) {
    throw StoreError(QStringLiteral("cannot read box %1: %2").arg(quoted(name), QString::fromUtf8(e.what())));
  }
  box->_open(std::move(entries));
  return *box;
}

Box& BoxStore::box(const QString& name) {
  std::lock_guard boxesLock(m_boxesMutex);
  const auto it = m_boxes.find(name);
  if (it == m_boxes.end() || !it->second->isOpen()) {
    throw StoreError(QStringLiteral("box %1 is not open").arg(quoted(name)));
  }
  return *it->second;
}

bool BoxStore::isBoxOpen(const QString& name) const {
  std::lock_guard boxesLock(m_boxesMutex);
  const auto it = m_boxes.find(name);
  return it != m_boxes.end() && it->second->isOpen();
}

void BoxStore::closeAll() {
  std::lock_guard dbLock(m_dbMutex);
  _closeBoxes();
  m_db.reset();
  m_directory.clear();
}

void BoxStore::_closeBoxes() {
  std::lock_guard boxesLock(m_boxesMutex);
  for (auto& [name, box] : m_boxes) box->_close();
}

QString BoxStore::directory() const {
  std::lock_guard dbLock(m_dbMutex);
  return m_directory;
}

}  // namespace kit

// The meta-object code of its QObject headers is compiled with this file: on its own it would parse the Qt
// headers again.
#include "moc_box_store.cpp"

/*
 * Keeps named secrets as base64 blobs in one JSON file, each sealed with AES-256-GCM under a key
 * from a second file. The public read, write and remove queue readNow, writeNow and removeNow on a
 * one-thread pool. Entries and key are loaded from disk again for each job that needs them, so
 * nothing is cached between calls. The data file is rewritten whole, which is why writing and
 * removing hold a lock file from loading to saving; reading takes no lock. Failures travel back as
 * error texts.
 */
#include "kit/secure_store.h"
#include "kit/private_files.h"

#include "kit/json.h"
#include "kit/crypto_library.h"

#include <QDir>
#include <QMetaType>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <nlohmann/json.hpp>

namespace kit {

namespace {

using privatefiles::FileContent;

// These sizes fix the blob layout: nonce, ciphertext, tag. A 5-byte value gives 12 + 5 + 16 = 33
// bytes, or 44 base64 characters. Changing one makes existing blobs unreadable.
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
// saveEntries writes this number and loadEntries accepts no other.
constexpr int kFormatVersion = 1;

struct Paths {
  QString folder;
  QString data;
  QString key;
  QString lock;
};

// Wipes key material when it goes out of scope.
struct KeyBytes {
  // Not copyable, so a key is handed on by reference and wiped by its holder.
  QByteArray bytes;
  KeyBytes() = default;
  KeyBytes(const KeyBytes&) = delete;
  KeyBytes& operator=(const KeyBytes&) = delete;
  ~KeyBytes() {
    if (!bytes.isEmpty()) libcrypto().OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
  }
};

// The entry's name is authenticated with its value, so a value moved under another name fails.
QByteArray associatedData(const QString& name) {
  // seal and unseal must produce identical bytes here; a changed prefix would make values already
  // stored fail to decrypt.
  return QByteArrayLiteral("lumora-secure-store/1:") + name.toUtf8();
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&::EVP_CIPHER_CTX_free)>;

// Returns nonce + ciphertext + tag, or nullopt when a crypto call fails. The nonce is drawn anew
// for each call, because GCM loses its protection when a nonce repeats under one key; sealing the
// same value twice therefore gives different blobs.
std::optional<QByteArray> seal(const QByteArray& key, const QString& name, const QByteArray& plain) {
  QByteArray nonce(kNonceBytes, '\0');
  if (libcrypto().RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceBytes) != 1)
    return std::nullopt;
  CipherCtx ctx(libcrypto().EVP_CIPHER_CTX_new(), libcrypto().EVP_CIPHER_CTX_free);
  if (!ctx) return std::nullopt;
  const QByteArray aad = associatedData(name);
  QByteArray out(plain.size() + 16, '\0');
  int len = 0;
  int total = 0;
  const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
  const auto* iv = reinterpret_cast<const unsigned char*>(nonce.constData());
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  // The update with a null output only feeds in the associated data and has to come before the one
  // that encrypts.
  if (libcrypto().EVP_EncryptInit_ex(ctx.get(), libcrypto().EVP_aes_256_gcm(), nullptr, k, iv) != 1 ||
      libcrypto().EVP_EncryptUpdate(ctx.get(), nullptr, &len,
                                    reinterpret_cast<const unsigned char*>(aad.constData()),
                                    static_cast<int>(aad.size())) != 1 ||
      libcrypto().EVP_EncryptUpdate(ctx.get(), o, &len,
                                    reinterpret_cast<const unsigned char*>(plain.constData()),
                                    static_cast<int>(plain.size())) != 1) {
    return std::nullopt;
  }
  total = len;
  if (libcrypto().EVP_EncryptFinal_ex(ctx.get(), o + total, &len) != 1) return std::nullopt;
  total += len;
  // GCM ciphertext is as long as the plain text, so this cuts off the spare bytes.
  out.resize(total);
  QByteArray tag(kTagBytes, '\0');
  // The tag exists only once EncryptFinal has succeeded.
  if (libcrypto().EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) != 1)
    return std::nullopt;
  return nonce + out + tag;
}

std::optional<QByteArray> unseal(const QByteArray& key, const QString& name, const QByteArray& blob) {
  // Anything below 28 bytes cannot hold nonce and tag; exactly 28 is an empty value.
  if (blob.size() < kNonceBytes + kTagBytes) return std::nullopt;
  const QByteArray nonce = blob.left(kNonceBytes);
  const QByteArray body = blob.mid(kNonceBytes, blob.size() - kNonceBytes - kTagBytes);
  QByteArray tag = blob.right(kTagBytes);
  CipherCtx ctx(libcrypto().EVP_CIPHER_CTX_new(), libcrypto().EVP_CIPHER_CTX_free);
  if (!ctx) return std::nullopt;
  const QByteArray aad = associatedData(name);
  QByteArray out(body.size() + 16, '\0');
  int len = 0;
  int total = 0;
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  if (libcrypto().EVP_DecryptInit_ex(ctx.get(), libcrypto().EVP_aes_256_gcm(), nullptr,
                                     reinterpret_cast<const unsigned char*>(key.constData()),
                                     reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
      libcrypto().EVP_DecryptUpdate(ctx.get(), nullptr, &len,
                                    reinterpret_cast<const unsigned char*>(aad.constData()),
                                    static_cast<int>(aad.size())) != 1 ||
      libcrypto().EVP_DecryptUpdate(ctx.get(), o, &len,
                                    reinterpret_cast<const unsigned char*>(body.constData()),
                                    static_cast<int>(body.size())) != 1) {
    return std::nullopt;
  }
  total = len;
  // The expected tag must be set before DecryptFinal, which compares it. Until that succeeds the
  // decrypted bytes are unverified, so on failure they are wiped and not returned.
  if (libcrypto().EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
      libcrypto().EVP_DecryptFinal_ex(ctx.get(), o + total, &len) != 1) {
    libcrypto().OPENSSL_cleanse(out.data(), static_cast<size_t>(out.size()));
    return std::nullopt;
  }
  total += len;
  out.resize(total);
  return out;
}

// When `error` is set the map is empty and must not be taken for an empty store.
struct Entries {
  QVariantMap map;
  std::optional<QString> error;
};

Entries loadEntries(const Paths& p) {
  Entries e;
  const FileContent file = privatefiles::readPrivateFile(p.data);
  // A missing file is an empty store, which lets the first write start from nothing.
  if (file.status == FileContent::Status::Missing) return e;
  if (file.status == FileContent::Status::Error) {
    e.error = file.error;
    return e;
  }
  const std::optional<OrderedJson> parsed = parseJson(file.bytes);
  const std::optional<QVariant> doc =
      parsed ? std::optional<QVariant>(fromOrderedJson(*parsed)) : std::nullopt;
  const QVariantMap root = doc ? doc->toMap() : QVariantMap();
  const QVariant version = root.value("version");
  const bool numeric = version.typeId() == QMetaType::LongLong || version.typeId() == QMetaType::Double;
  if (!doc || doc->typeId() != QMetaType::QVariantMap ||
      root.value("entries").typeId() != QMetaType::QVariantMap || !numeric ||
      version.toDouble() != kFormatVersion) {
    e.error = QStringLiteral("the secure store file %1 is damaged").arg(p.data);
    return e;
  }
  e.map = root.value("entries").toMap();
  return e;
}

std::optional<QString> saveEntries(const Paths& p, const QVariantMap& map) {
  const QVariantMap root{{"entries", map}, {"version", kFormatVersion}};
  return privatefiles::writePrivateFile(p.data, encodeJson(root).toUtf8());
}

// Only the length is checked; a wrong key of 32 bytes shows up later, when unseal rejects the tag.
std::optional<QString> checkKey(const Paths& p, const QByteArray& bytes) {
  if (bytes.size() == kKeyBytes) return std::nullopt;
  return QStringLiteral("the secure store key file %1 is damaged").arg(p.key);
}

// Used where a key must already exist, so a missing file is an error. `key` may be filled even
// when an error is returned; callers must test the result first.
std::optional<QString> loadKey(const Paths& p, KeyBytes& key) {
  const FileContent file = privatefiles::readPrivateFile(p.key);
  if (file.status == FileContent::Status::Missing) {
    return QStringLiteral("the secure store key file %1 is missing").arg(p.key);
  }
  if (file.status == FileContent::Status::Error) return file.error;
  key.bytes = file.bytes;
  return checkKey(p, key.bytes);
}

// Only a missing key file is replaced; one that cannot be read is an error, as a fresh key
// would make every stored value unreadable.
std::optional<QString> loadOrCreateKey(const Paths& p, KeyBytes& key) {
  const FileContent file = privatefiles::readPrivateFile(p.key);
  if (file.status == FileContent::Status::Error) return file.error;
  if (file.status == FileContent::Status::Ok) {
    key.bytes = file.bytes;
    return checkKey(p, key.bytes);
  }
  KeyBytes fresh;
  fresh.bytes = QByteArray(kKeyBytes, '\0');
  if (libcrypto().RAND_bytes(reinterpret_cast<unsigned char*>(fresh.bytes.data()), kKeyBytes) != 1) {
    return QStringLiteral("no random bytes for a new secure store key");
  }
  // When the file turns out to exist already, the fresh key is discarded and the existing one
  // loaded, so that both processes seal under the same key.
  const privatefiles::CreateOutcome made = privatefiles::createPrivateFileOnce(p.key, fresh.bytes);
  if (made.error) return made.error;
  if (made.created) {
    // Both arrays share one buffer here. The destructor of `fresh` calls data(), which detaches,
    // so its wipe does not reach the bytes in `key`.
    key.bytes = fresh.bytes;
    return std::nullopt;
  }
  return loadKey(p, key);  // another process created it first
}

// Absence is settled before the key is loaded, so asking for an unknown name gives Absent even
// when there is no key file.
SecureResult readNow(const Paths& p, const QString& name) {
  const Entries entries = loadEntries(p);
  if (entries.error) return SecureResult::failure(*entries.error);
  if (!entries.map.contains(name)) return SecureResult::absent();
  const QString undecryptable = QStringLiteral("the secure value \"%1\" cannot be decrypted").arg(name);
  const QVariant stored = entries.map.value(name);
  if (stored.typeId() != QMetaType::QString) return SecureResult::failure(undecryptable);
  KeyBytes key;
  if (auto err = loadKey(p, key)) return SecureResult::failure(*err);
  // fromBase64 skips characters it does not know and reports nothing; if the bytes come out
  // different, unseal refuses them by length or tag.
  std::optional<QByteArray> plain =
      unseal(key.bytes, name, QByteArray::fromBase64(stored.toString().toLatin1()));
  if (!plain) return SecureResult::failure(undecryptable);
  SecureResult out = SecureResult::ok(QString::fromUtf8(*plain));
  // fromUtf8 has made its own copy of the text, so the byte buffer can be wiped.
  libcrypto().OPENSSL_cleanse(plain->data(), static_cast<size_t>(plain->size()));
  return out;
}

// The folder comes first because the lock file lives in it. The lock then spans load, change and
// save: otherwise two processes could load the same entries and the later save would drop the
// other's new one. Any failure before saveEntries leaves the data file as it was.
std::optional<QString> writeNow(const Paths& p, const QString& name, const QString& value) {
  if (auto err = privatefiles::ensurePrivateDir(p.folder)) return err;
  privatefiles::FileLock lock(p.lock);
  if (lock.error()) return lock.error();
  Entries entries = loadEntries(p);
  if (entries.error) return entries.error;  // rewriting would drop every other entry
  KeyBytes key;
  if (auto err = loadOrCreateKey(p, key)) return err;
  QByteArray plain = value.toUtf8();
  const std::optional<QByteArray> blob = seal(key.bytes, name, plain);
  // Wiped before the result is tested, so a failed seal is covered too.
  libcrypto().OPENSSL_cleanse(plain.data(), static_cast<size_t>(plain.size()));
  if (!blob) return QStringLiteral("the secure value \"%1\" could not be encrypted").arg(name);
  entries.map.insert(name, QString::fromLatin1(blob->toBase64()));
  return saveEntries(p, entries.map);
}

// Needs no key, so an entry can be removed even when the key file is missing or damaged. Without a
// folder there is nothing to remove and nowhere to put the lock file.
std::optional<QString> removeNow(const Paths& p, const QString& name) {
  if (!QFileInfo::exists(p.folder)) return std::nullopt;
  privatefiles::FileLock lock(p.lock);
  if (lock.error()) return lock.error();
  Entries entries = loadEntries(p);
  if (entries.error) return entries.error;
  if (!entries.map.contains(name)) return std::nullopt;
  entries.map.remove(name);
  return saveEntries(p, entries.map);
}

}  // namespace

FileSecureStore::FileSecureStore(QString folder, SecureStoreWarningSink warn)
    : m_folder(std::move(folder)), m_worker(std::make_unique<QThreadPool>()) {
  // One worker keeps the operations in the order they were asked for.
  m_worker->setMaxThreadCount(1);
  // Called from within the constructor, before any operation can be queued; an empty sink is
  // skipped.
  if (warn) {
    warn(QStringLiteral(
             "No keyring is available: secrets are kept encrypted in %1 with their key beside them, "
             "so only the file permissions of that folder protect them")
             .arg(QDir::toNativeSeparators(m_folder)));
  }
}

FileSecureStore::~FileSecureStore() = default;  // the pool finishes queued work first

namespace {
// The lock is a separate file beside data and key; all three names are resolved against the same
// folder.
Paths pathsIn(const QString& folder) {
  const QDir dir(folder);
  return {folder, dir.filePath(FileSecureStore::dataFileName()), dir.filePath(FileSecureStore::keyFileName()),
          dir.filePath(QStringLiteral("secure_store.lock"))};
}
}  // namespace

// The job is a named local: GCC 12 destroys temporaries of a co_await expression twice.
QCoro::Task<SecureResult> FileSecureStore::read(QString key) {
  // The job captures copies of the paths and the key, so it reads no member of the store while it
  // runs on the worker. co_await suspends the caller instead of blocking its thread.
  QFuture<SecureResult> job =
      QtConcurrent::run(m_worker.get(), [p = pathsIn(m_folder), key] { return readNow(p, key); });
  co_return co_await job;
}

QCoro::Task<std::optional<QString>> FileSecureStore::write(QString key, QString value) {
  QFuture<std::optional<QString>> job = QtConcurrent::run(
      m_worker.get(), [p = pathsIn(m_folder), key, value] { return writeNow(p, key, value); });
  co_return co_await job;
}

QCoro::Task<std::optional<QString>> FileSecureStore::remove(QString key) {
  // Shares the queue with reads and writes, so a remove requested after a write of the same key
  // finds the written entry.
  QFuture<std::optional<QString>> job =
      QtConcurrent::run(m_worker.get(), [p = pathsIn(m_folder), key] { return removeNow(p, key); });
  co_return co_await job;
}

}  // namespace kit

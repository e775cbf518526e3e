/*
 * Gives the app its secure settings on top of the shared secure store, and the chosen Gemini model
 * from the plain "settings" box. The plain reads and writes drop the store's error, while the
 * checked ones pass it on. The Gemini key also has an older place in the box, from which it is
 * moved on first read.
 */
#include "core/security/secure_settings_service.h"

#include "core/security/secure_store_provider.h"
#include "kit/box_store.h"

const kit::Provider<SecureSettingsService> secureSettingsServiceProvider{
    "secureSettingsServiceProvider",
    [](kit::Ref& ref) { return std::make_shared<SecureSettingsService>(sharedSecureStore(ref)); }};

QCoro::Task<std::optional<QString>> SecureSettingsService::readSecure(QString key) {
  const kit::SecureResult r = co_await m_store->read(key);
  if (!r.isOk()) co_return std::nullopt;
  co_return r.value;
}

// Keeps the status, so a caller such as SecureCipherKey can tell a failed read from a missing key.
QCoro::Task<kit::SecureResult> SecureSettingsService::readSecureChecked(QString key) {
  co_return co_await m_store->read(key);
}

QCoro::Task<> SecureSettingsService::writeSecure(QString key, QString value) {
  co_await m_store->write(key, value);
}

QCoro::Task<std::optional<QString>> SecureSettingsService::writeSecureChecked(QString key, QString value) {
  co_return co_await m_store->write(key, value);
}

QCoro::Task<QString> SecureSettingsService::getGeminiApiKey() {
  const kit::SecureResult stored = co_await m_store->read(kGeminiKey);
  if (stored.isOk() && !stored.value.isEmpty()) co_return stored.value;
  // A failed read answers empty at once: moving the old box copy now could overwrite a key
  // that is only unreadable for the moment.
  if (stored.status == kit::SecureResult::Status::Error) co_return QString();

  QString legacy;
  try {
    legacy = kit::BoxStore::instance().box("settings").get(kGeminiKey, QString()).toString();
  } catch (...) {
    co_return QString();
  }
  if (legacy.isEmpty()) co_return QString();
  // The box copy is removed only once the store has accepted the key; after a refusal it stays,
  // and the next call tries again. The key is answered either way.
  const auto failed = co_await m_store->write(kGeminiKey, legacy);
  if (!failed) {
    try {
      kit::BoxStore::instance().box("settings").remove(kGeminiKey);
    } catch (...) {
    }
  }
  co_return legacy;
}

QCoro::Task<> SecureSettingsService::saveGeminiApiKey(QString key) {
  co_await m_store->write(kGeminiKey, key.trimmed());
}

QString SecureSettingsService::selectedGeminiModel() const {
  try {
    const QVariant v =
        kit::BoxStore::instance().box("settings").get(kModelKey, QString::fromLatin1(kDefaultModel));
    // A stored value of another type counts as no choice and gives the default model.
    if (v.typeId() != QMetaType::QString) return QString::fromLatin1(kDefaultModel);
    return v.toString();
  } catch (...) {
    return QString::fromLatin1(kDefaultModel);
  }
}

#pragma once

#include "kit/provider.h"
#include "kit/secure_store.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// Secrets and AI settings of this device. Secrets live only in the secure store.
class SecureSettingsService {
 public:
  static constexpr const char* kGeminiKey = "gemini_api_key";
  static constexpr const char* kModelKey = "selected_gemini_model";
  static constexpr const char* kDefaultModel = "gemini-2.5-flash";

  explicit SecureSettingsService(std::shared_ptr<kit::SecureStore> store) : m_store(std::move(store)) {}

  // The stored text, or none when missing or on any failure.
  QCoro::Task<std::optional<QString>> readSecure(QString key);
  // Tells a missing key apart from a failed read. Cipher keys must be read this way: a key
  // that merely could not be read this time must never be replaced by a new one.
  QCoro::Task<kit::SecureResult> readSecureChecked(QString key);
  // Failures swallowed.
  QCoro::Task<> writeSecure(QString key, QString value);
  // Like writeSecure, but reports a failure (no value means stored).
  QCoro::Task<std::optional<QString>> writeSecureChecked(QString key, QString value);

  // The Gemini key, moved once out of the "settings" box where earlier versions kept it; "" when none.
  QCoro::Task<QString> getGeminiApiKey();
  QCoro::Task<> saveGeminiApiKey(QString key);
  QString selectedGeminiModel() const;

 private:
  std::shared_ptr<kit::SecureStore> m_store;
};

extern const kit::Provider<SecureSettingsService> secureSettingsServiceProvider;

#pragma once

#include "kit/async.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

class SecureSettingsService;

// One cipher key of this installation, kept only in the secure store under `keyName` (standard Base64 of
// 32 bytes) and read from there on every use. Values sealed with it can only be read with it, so it is made
// only when the store answers that it holds none, used only once it has been stored and read back equal,
// and never replaced. Failures throw CipherError naming the key by `label` ("sync queue key").
class SecureCipherKey {
 public:
  SecureCipherKey(SecureSettingsService& secure, QString keyName, QString label)
      : m_secure(secure), m_keyName(std::move(keyName)), m_label(std::move(label)) {}

  QCoro::Task<QByteArray> get();
  const QString& keyName() const { return m_keyName; }

 private:
  QCoro::Task<QByteArray> _create();
  // The stored key; none when the store answers that it holds none. Throws for a failed read.
  QCoro::Task<std::optional<QByteArray>> _stored();

  SecureSettingsService& m_secure;
  QString m_keyName;
  QString m_label;
  // The one creation in flight: everyone who finds no key meanwhile waits for it.
  std::optional<kit::Future<QByteArray>> m_creation;
};

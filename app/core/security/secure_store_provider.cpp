/*
 * Hands out the secret store through the provider container, sends the store's warnings to the
 * application log, and compares secrets without stopping at the first difference.
 */
#include "core/security/secure_store_provider.h"

#include "core/logging/app_logger.h"
#include "kit/paths.h"
#include "kit/crypto_library.h"

const kit::Provider<kit::SecureStore> secureStoreProvider{
    "secureStoreProvider", [](kit::Ref&) {
      kit::DefaultSecureStoreOptions options;
      options.warn = [](const QString& message) {
        AppLogger::warning(message, QStringLiteral("SecureStore"));
      };
      return kit::createDefaultSecureStore(kit::dataPath(QStringLiteral("secure")), options);
    }};

std::shared_ptr<kit::SecureStore> sharedSecureStore(kit::Ref& ref) {
  // The empty deleter makes this a borrowed pointer: dropping the last handle frees nothing, and
  // no handle may be used once the container has destroyed the store.
  return std::shared_ptr<kit::SecureStore>(&ref.read(secureStoreProvider), [](kit::SecureStore*) {});
}

bool constantTimeEquals(const QString& a, const QString& b) {
  const QByteArray x = a.toUtf8();
  const QByteArray y = b.toUtf8();
  // Length is not secret here; the contents are.
  if (x.size() != y.size()) return false;
  // Two empty texts count as equal without a call into the crypto library.
  return x.isEmpty() ||
         kit::libcrypto().CRYPTO_memcmp(x.constData(), y.constData(), static_cast<size_t>(x.size())) == 0;
}

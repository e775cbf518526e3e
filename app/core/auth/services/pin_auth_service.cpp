#include "core/auth/services/pin_auth_service.h"

#include "core/security/secure_store_provider.h"

const kit::Provider<PinAuthService> pinAuthServiceProvider{
    "pinAuthServiceProvider",
    [](kit::Ref& ref) { return std::make_shared<PinAuthService>(sharedSecureStore(ref)); }};

QCoro::Task<> PinAuthService::saveCredentials(QString email, QString password) {
  // Two writes, not one step: a failed second write leaves the e-mail alone, which reads as no pair.
  // GCC 12 leaks the coroutine frame of a co_await inside a condition: await into a local first.
  // The store is held here: a run nobody awaits goes on past this service's end.
  const std::shared_ptr<kit::SecureStore> store = m_store;
  const auto failed = co_await store->write(kEmailKey, email);
  if (failed) co_return;
  co_await store->write(kPasswordKey, password);
}

void PinAuthService::startSavingCredentials(QString email, QString password) {
  m_tasks.spawn(saveCredentials(std::move(email), std::move(password)), QStringLiteral("PinAuthService"));
}

QCoro::Task<std::optional<SavedCredentials>> PinAuthService::readCredentials() {
  const std::shared_ptr<kit::SecureStore> store = m_store;
  const kit::SecureResult email = co_await store->read(kEmailKey);
  if (!email.isOk() || email.value.isEmpty()) co_return std::nullopt;
  const kit::SecureResult password = co_await store->read(kPasswordKey);
  if (!password.isOk() || password.value.isEmpty()) co_return std::nullopt;
  co_return SavedCredentials{email.value, password.value};
}

QCoro::Task<> PinAuthService::clearCredentials() {
  const std::shared_ptr<kit::SecureStore> store = m_store;
  co_await store->remove(kEmailKey);
  co_await store->remove(kPasswordKey);
}

#pragma once

#include "kit/provider.h"
#include "kit/secure_store.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

struct SavedCredentials {
  QString email;
  QString password;
};

// The credential vault: the e-mail and password of the last sign-in the identity
// service accepted. Never throws; failures read as "no pair".
class PinAuthService {
 public:
  static constexpr const char* kEmailKey = "saved_login_email";
  static constexpr const char* kPasswordKey = "saved_login_password";

  explicit PinAuthService(std::shared_ptr<kit::SecureStore> store) : m_store(std::move(store)) {}

  QCoro::Task<> saveCredentials(QString email, QString password);
  // The same, not awaited: the vault owns the writes, which go on past its end.
  void startSavingCredentials(QString email, QString password);
  // Both keys non-empty, else none.
  QCoro::Task<std::optional<SavedCredentials>> readCredentials();
  QCoro::Task<> clearCredentials();

 private:
  std::shared_ptr<kit::SecureStore> m_store;
  kit::TaskScope m_tasks;
};

extern const kit::Provider<PinAuthService> pinAuthServiceProvider;

#pragma once

#include "cloud/auth.h"
#include "cloud/fault_injector.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kit::sql {
class Database;
}

namespace cloud {

// What an ID token of the embedded service says about its holder.
struct TokenInfo {
  QString uid;
  QString email;
  Map claims;
  qint64 expiresAtMicros = 0;
};

// The embedded identity service: accounts in the shared database with salted PBKDF2-SHA256
// password hashes, signed ID tokens that expire, and refresh tokens kept only as hashes.
// Its account functions are also what in-process callable handlers use to manage logins.
class EmbeddedIdentity {
 public:
  struct Options {
    int hashIterations = 120'000;
    qint64 tokenLifetimeSeconds = 3600;
  };

  EmbeddedIdentity(kit::sql::Database& db, Options options);

  // Account management (no sign-in). Failures use the identity codes.
  QCoro::Task<QString> createAccount(QString email, QString password, QString displayName = {});
  QString createAccountNow(const QString& email, const QString& password);  // blocking; first start only
  struct NewAccount {
    QString email;
    QString password;
    QString displayName;
  };
  // Many accounts at once: their password hashes are computed in parallel on workers across the cores,
  // the bulk progress listener hears (hashed, total) on the calling thread as they finish, and the
  // accounts are stored together. Each answer is the new uid in the order asked, or none for an address
  // already in use (before the call or earlier in the list). A password too weak fails the whole call,
  // nothing made.
  QCoro::Task<std::vector<std::optional<QString>>> createAccounts(std::vector<NewAccount> accounts);
  // Who hears how far the bulk creations have got, however they were asked for (a callable handler
  // makes them on behalf of a client); none clears it.
  void setBulkProgressListener(std::function<void(int hashed, int total)> listener) {
    m_bulkProgress = std::move(listener);
  }
  void deleteAccount(const QString& uid);
  std::optional<User> findByEmail(const QString& email);
  std::optional<User> findByUid(const QString& uid);
  void setCustomClaims(const QString& uid, const Map& claims);
  QCoro::Task<> setPassword(QString uid, QString password);
  void setDisabled(const QString& uid, bool disabled);
  void setDisplayName(const QString& uid, const QString& displayName);
  int accountCount();
  // Once per identity store: each account without claims is handed to `claimsOf` and given what it
  // returns (none: left without), all in one transaction with the record that this ran; later calls
  // do nothing and return false.
  bool settleAccountsWithoutClaimsOnce(const std::function<std::optional<Map>(const User&)>& claimsOf);

  // Service operations behind Auth.
  QCoro::Task<AuthSession> signIn(QString email, QString password);
  QCoro::Task<AuthSession> signUp(QString email, QString password);
  AuthSession refresh(const QString& refreshToken);
  void revokeRefreshTokens(const QString& uid);
  // A new sign-in of the account (new refresh token).
  AuthSession startSession(const QString& uid);

  // Checks signature and expiry; nullopt for a forged, damaged or expired token.
  std::optional<TokenInfo> verifyIdToken(const QString& token);

 private:
  AuthSession _issue(const User& user, const QString& refreshToken);
  QString _newRefreshToken(const QString& uid);
  static void _checkPassword(const QString& password);

  kit::sql::Database& m_db;
  Options m_options;
  QByteArray m_secret;
  std::function<void(int, int)> m_bulkProgress;
};

// AuthBackend over the embedded identity service.
class EmbeddedAuthBackend final : public AuthBackend {
 public:
  EmbeddedAuthBackend(EmbeddedIdentity& identity, FaultInjector& faults)
      : m_identity(identity), m_faults(faults) {}

  QCoro::Task<AuthSession> signIn(QString email, QString password) override;
  QCoro::Task<AuthSession> signUp(QString email, QString password) override;
  QCoro::Task<AuthSession> refresh(AuthSession session) override;
  QCoro::Task<AuthSession> updatePassword(AuthSession session, QString newPassword) override;
  QCoro::Task<AuthSession> updateDisplayName(AuthSession session, QString displayName) override;
  QCoro::Task<> deleteAccount(AuthSession session) override;
  QCoro::Task<> sendPasswordReset(QString email) override;

 private:
  EmbeddedIdentity& m_identity;
  FaultInjector& m_faults;
};

}  // namespace cloud

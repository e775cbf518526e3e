#pragma once

#include "cloud/value.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace kit::sql {
class Database;
}

namespace cloud {

struct User {
  QString uid;
  QString email;
  QString displayName;
  Map claims;  // custom claims carried by the ID token
  friend bool operator==(const User&, const User&) = default;
};

// A signed-in account as the identity service hands it out.
struct AuthSession {
  User user;
  QString idToken;
  QString refreshToken;
  qint64 expiresAtMicros = 0;
};

// What Auth needs of an identity service. Failures are CloudException with the identity codes.
class AuthBackend {
 public:
  virtual ~AuthBackend() = default;
  virtual QCoro::Task<AuthSession> signIn(QString email, QString password) = 0;
  virtual QCoro::Task<AuthSession> signUp(QString email, QString password) = 0;
  // A fresh ID token for the session's refresh token.
  virtual QCoro::Task<AuthSession> refresh(AuthSession session) = 0;
  virtual QCoro::Task<AuthSession> updatePassword(AuthSession session, QString newPassword) = 0;
  virtual QCoro::Task<AuthSession> updateDisplayName(AuthSession session, QString displayName) = 0;
  virtual QCoro::Task<> deleteAccount(AuthSession session) = 0;
  virtual QCoro::Task<> sendPasswordReset(QString email) = 0;
};

// The identity client: the signed-in user is kept across restarts (in the local database),
// ID tokens are refreshed shortly before they expire.
class Auth {
 public:
  Auth(std::unique_ptr<AuthBackend> backend, kit::sql::Database& local);
  ~Auth();

  std::optional<User> currentUser() const;
  QCoro::Task<User> signInWithEmailAndPassword(const QString& email, const QString& password);
  QCoro::Task<User> createUserWithEmailAndPassword(const QString& email, const QString& password);
  // Fails "no-current-user" when nobody is signed in.
  QCoro::Task<QString> idToken(bool forceRefresh = false);
  QCoro::Task<> updatePassword(const QString& newPassword);
  QCoro::Task<> updateDisplayName(const QString& displayName);
  // Deletes the signed-in account and signs out.
  QCoro::Task<> deleteCurrentUser();
  // Completes once the service has sent the reset mail. The embedded service has no mail
  // transport: it fails "user-not-found" or "operation-not-allowed" (an administrator sets a new
  // password there), never pretending that a mail went out.
  QCoro::Task<> sendPasswordResetEmail(const QString& email);
  void signOut();

  // Called on the event loop at once with the current user and after every change.
  [[nodiscard]] kit::Subscription listenAuthState(std::function<void(const std::optional<User>&)> fn);

  AuthBackend& backend() { return *m_backend; }

 private:
  void _setSession(std::optional<AuthSession> session);
  AuthSession _requireSession() const;

  std::unique_ptr<AuthBackend> m_backend;
  kit::sql::Database& m_local;
  std::optional<AuthSession> m_session;
  kit::BroadcastStream<std::optional<User>> m_changes;
  // Changes are delivered from the event loop; a listener must not see one that was
  // made before it subscribed (it already gets the current user first).
  quint64 m_changesPosted = 0;
  quint64 m_changesDelivered = 0;
  std::unique_ptr<QObject> m_context;
};

// Shared input checks of the identity service.
QString normalizeEmail(const QString& email);  // trimmed; "invalid-email" when malformed

}  // namespace cloud

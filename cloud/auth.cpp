/*
 * Holds one signed-in session in memory with a copy in a one-row table, and runs the account
 * operations against the backend. An operation on a signed-in account copies the session, waits
 * for the backend, and applies the result if the same uid is still signed in. Session changes
 * after construction go through _setSession, which saves the row and, when the user differs,
 * queues a notice on the event loop. Two counters, of changes posted and delivered, let a new
 * listener skip changes made before it subscribed.
 */
#include "cloud/auth.h"

#include "cloud/cloud_exception.h"
#include "cloud/value_codec.h"
#include "kit/alive.h"
#include "kit/clock.h"
#include "kit/sqlite.h"

#include <QMetaObject>
#include <QRegularExpression>

namespace cloud {

namespace {
// Refresh a little before the service would refuse the token.
constexpr qint64 kRefreshMarginMicros = 5LL * 60 * 1'000'000;
}  // namespace

// Checks the shape alone: one @ with text on both sides and no whitespace, so " ann@school " comes
// back as "ann@school". Letter case is kept.
QString normalizeEmail(const QString& email) {
  const QString e = email.trimmed();
  static const QRegularExpression re(QStringLiteral(R"(^[^\s@]+@[^\s@]+$)"));
  if (!re.match(e).hasMatch()) {
    throw CloudException(QStringLiteral("invalid-email"),
                         QStringLiteral("The e-mail address is badly formatted."));
  }
  return e;
}

Auth::Auth(std::unique_ptr<AuthBackend> backend, kit::sql::Database& local)
    : m_backend(std::move(backend)), m_local(local), m_context(std::make_unique<QObject>()) {
  // The CHECK allows no id but 1, so the table can never hold a second session.
  m_local.execScript(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS auth_session(id INTEGER PRIMARY KEY CHECK(id = 1), uid TEXT NOT NULL, "
      "email TEXT NOT NULL, display_name TEXT NOT NULL, claims TEXT NOT NULL, id_token TEXT NOT NULL, "
      "refresh_token TEXT NOT NULL, expires_at INTEGER NOT NULL)"));
  const auto rows =
      m_local.rows(QStringLiteral("SELECT uid, email, display_name, claims, id_token, refresh_token, "
                                  "expires_at FROM auth_session WHERE id = 1"));
  if (!rows.empty()) {
    const QVariantList& r = rows.front();
    AuthSession s;
    s.user.uid = r[0].toString();
    s.user.email = r[1].toString();
    s.user.displayName = r[2].toString();
    try {
      s.user.claims = codec::decodeStored(r[3].toString().toStdString());
    } catch (const CloudException&) {
      // Claims are refreshed with the next token; an unreadable copy is not worth a sign-out.
    }
    s.idToken = r[4].toString();
    s.refreshToken = r[5].toString();
    s.expiresAtMicros = r[6].toLongLong();
    // Set directly, not through _setSession: the row is already stored, and a listener gets the
    // restored user as its first call.
    m_session = s;
  }
}

Auth::~Auth() = default;

std::optional<User> Auth::currentUser() const {
  if (!m_session) return std::nullopt;
  return m_session->user;
}

// Replaces the session in memory, then deletes and inserts the row in one transaction, so the
// table is not left empty by a failed insert. With nullopt the delete stands alone.
void Auth::_setSession(std::optional<AuthSession> session) {
  const std::optional<User> before = currentUser();
  m_session = std::move(session);
  m_local.transaction([&] {
    m_local.exec(QStringLiteral("DELETE FROM auth_session"));
    if (m_session) {
      m_local.exec(
          QStringLiteral(
              "INSERT INTO auth_session(id, uid, email, display_name, claims, id_token, refresh_token, "
              "expires_at) VALUES(1, ?, ?, ?, ?, ?, ?, ?)"),
          {m_session->user.uid, m_session->user.email, m_session->user.displayName,
           QString::fromStdString(codec::encodeStored(m_session->user.claims)), m_session->idToken,
           m_session->refreshToken, m_session->expiresAtMicros});
    }
  });
  const std::optional<User> after = currentUser();
  // User equality covers uid, e-mail, name and claims but not the tokens, so a refresh that renews
  // only tokens saves the row and notifies nobody.
  if (before != after) {
    ++m_changesPosted;
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, after] {
          // Counted before the listeners run, because they compare this number with the one they
          // noted when subscribing.
          ++m_changesDelivered;
          m_changes.add(after);
        },
        Qt::QueuedConnection);
  }
}

AuthSession Auth::_requireSession() const {
  if (!m_session) throw CloudException(QStringLiteral("no-current-user"), QStringLiteral("Not signed in"));
  return *m_session;
}

QCoro::Task<User> Auth::signInWithEmailAndPassword(const QString& email, const QString& password) {
  const QString e = normalizeEmail(email);
  if (password.isEmpty())
    throw CloudException(QStringLiteral("wrong-password"), QStringLiteral("The password is empty."));
  // The parameters are references, so nothing reads them after this wait; the backend takes its
  // arguments by value.
  AuthSession s = co_await m_backend->signIn(e, password);
  _setSession(s);
  co_return s.user;
}

QCoro::Task<User> Auth::createUserWithEmailAndPassword(const QString& email, const QString& password) {
  const QString e = normalizeEmail(email);
  AuthSession s = co_await m_backend->signUp(e, password);
  _setSession(s);
  co_return s.user;
}

QCoro::Task<QString> Auth::idToken(bool forceRefresh) {
  AuthSession s = _requireSession();
  // With the five-minute margin, a token that expires at 12:00 is returned as it is before 11:55
  // and refreshed from 11:55 on.
  if (!forceRefresh && kit::Clock::instance().nowMicros() + kRefreshMarginMicros < s.expiresAtMicros)
    co_return s.idToken;
  try {
    AuthSession fresh = co_await m_backend->refresh(s);
    // The user may have signed out while the refresh ran.
    if (m_session && m_session->user.uid == fresh.user.uid) _setSession(fresh);
    // The caller gets the token of the account it asked for, even when that session is no longer
    // the current one.
    co_return fresh.idToken;
  } catch (const CloudException& e) {
    // A refresh the service refuses for good ends the session; a network failure keeps it.
    static const QStringList kFinal{QStringLiteral("user-token-expired"), QStringLiteral("user-not-found"),
                                    QStringLiteral("user-disabled"), QStringLiteral("invalid-refresh-token")};
    // Comparing the uid keeps a late refusal from signing out a different account that signed in
    // meanwhile.
    if (kFinal.contains(e.code()) && m_session && m_session->user.uid == s.user.uid)
      _setSession(std::nullopt);
    throw;
  }
}

QCoro::Task<> Auth::updatePassword(const QString& newPassword) {
  AuthSession s = _requireSession();
  AuthSession fresh = co_await m_backend->updatePassword(s, newPassword);
  // Stores the session the backend returned, unless the user signed out or changed during the
  // wait.
  if (m_session && m_session->user.uid == fresh.user.uid) _setSession(fresh);
}

QCoro::Task<> Auth::updateDisplayName(const QString& displayName) {
  AuthSession s = _requireSession();
  AuthSession fresh = co_await m_backend->updateDisplayName(s, displayName);
  if (m_session && m_session->user.uid == fresh.user.uid) _setSession(fresh);
}

QCoro::Task<> Auth::deleteCurrentUser() {
  AuthSession s = _requireSession();
  co_await m_backend->deleteAccount(s);
  // Reached only when the backend deleted the account; if it throws, the session stays.
  if (m_session && m_session->user.uid == s.user.uid) _setSession(std::nullopt);
}

QCoro::Task<> Auth::sendPasswordResetEmail(const QString& email) {
  const QString e = normalizeEmail(email);
  co_await m_backend->sendPasswordReset(e);
}

void Auth::signOut() {
  _setSession(std::nullopt);
}

kit::Subscription Auth::listenAuthState(std::function<void(const std::optional<User>&)> fn) {
  // Ends with the subscription: a queued delivery finds it cancelled and drops.
  auto subscribed = std::make_shared<kit::Lifetime>();
  const kit::Alive alive = subscribed->alive();
  // If two changes were posted and one delivered, since is 2: the second is dropped on arrival, as
  // the first call already reports its result, and the third passes.
  const quint64 since = m_changesPosted;
  auto sub = std::make_shared<kit::Subscription>(
      m_changes.listen([this, fn, alive, since](const std::optional<User>& u) {
        if (alive && m_changesDelivered > since) fn(u);
      }));
  QMetaObject::invokeMethod(
      m_context.get(),
      // The user as of subscribing: later changes follow it in order.
      [fn, alive, now = currentUser()] {
        if (alive) fn(now);
      },
      Qt::QueuedConnection);
  // The returned handle keeps both objects alive. Ending the lifetime stops the queued first call,
  // which cancelling the stream would not reach.
  return kit::Subscription([sub, subscribed] {
    subscribed->end();
    sub->cancel();
  });
}

}  // namespace cloud

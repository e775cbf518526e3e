/*
 * Keeps accounts, password hashes and refresh tokens in SQLite and issues HMAC-signed ID tokens
 * for them. Sign-in and sign-up both end in startSession, which stores a new refresh token and
 * signs an ID token; refresh signs another ID token for a stored refresh token. The coroutines
 * hash passwords on worker threads and leave the database to the calling side, so account creation
 * looks the address up again after that wait. The auth backend methods at the end put the fault
 * check in front of these operations.
 */
#include "cloud/embedded/embedded_identity.h"

#include "cloud/cloud_exception.h"
#include "cloud/crypto_util.h"
#include "cloud/field_path.h"
#include "cloud/value_codec.h"
#include "kit/clock.h"
#include "kit/sqlite.h"

#include <QFutureWatcher>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrent>
#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace cloud {

namespace {

CloudException identityError(const char* code, const QString& message) {
  return CloudException(QString::fromLatin1(code), message);
}

// Expects the columns of kUserColumns, in that order, at the front of the row.
User rowToUser(const QVariantList& r) {
  User u;
  u.uid = r[0].toString();
  u.email = r[1].toString();
  u.displayName = r[2].toString();
  u.claims = codec::decodeStored(r[3].toString().toStdString());
  return u;
}

// Queries that need more columns append them, so the first extra one has index 4. Adding a column
// here shifts the indexes in rowToUser, signIn and refresh.
const QString kUserColumns = QStringLiteral("uid, email, display_name, claims");

}  // namespace

EmbeddedIdentity::EmbeddedIdentity(kit::sql::Database& db, Options options) : m_db(db), m_options(options) {
  m_db.execScript(QStringLiteral(R"(
    CREATE TABLE IF NOT EXISTS accounts(
      uid TEXT PRIMARY KEY,
      email TEXT NOT NULL UNIQUE COLLATE NOCASE,
      password_hash TEXT NOT NULL,
      display_name TEXT NOT NULL DEFAULT '',
      claims TEXT NOT NULL DEFAULT '{}',
      disabled INTEGER NOT NULL DEFAULT 0,
      created_at INTEGER NOT NULL);
    CREATE TABLE IF NOT EXISTS refresh_tokens(
      token_hash BLOB PRIMARY KEY,
      uid TEXT NOT NULL,
      created_at INTEGER NOT NULL);
    CREATE INDEX IF NOT EXISTS refresh_tokens_uid ON refresh_tokens(uid);
    CREATE TABLE IF NOT EXISTS identity_meta(key TEXT PRIMARY KEY, value BLOB NOT NULL);
  )"));
  // The signing secret lives in the database so that ID tokens issued before a restart still
  // verify. It is generated only when the row is missing; replacing it would invalidate every ID
  // token issued so far.
  const auto secret =
      m_db.scalar(QStringLiteral("SELECT value FROM identity_meta WHERE key = 'token_secret'"));
  if (secret) {
    m_secret = secret->toByteArray();
  } else {
    m_secret = crypto::randomBytes(32);
    m_db.exec(QStringLiteral("INSERT INTO identity_meta(key, value) VALUES('token_secret', ?)"), {m_secret});
  }
}

void EmbeddedIdentity::_checkPassword(const QString& password) {
  // The size is counted in UTF-16 units, so a character outside the basic plane counts as two.
  if (password.size() < 6) {
    throw identityError("weak-password", QStringLiteral("Password should be at least 6 characters."));
  }
}

int EmbeddedIdentity::accountCount() {
  return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM accounts"))->toInt();
}

// Hashes on the calling thread. Nothing is awaited between the address check and the insert, so
// one check is enough here, unlike in createAccount.
QString EmbeddedIdentity::createAccountNow(const QString& email, const QString& password) {
  const QString e = normalizeEmail(email);
  _checkPassword(password);
  if (findByEmail(e))
    throw identityError("email-already-in-use", QStringLiteral("The e-mail address is already in use."));
  const QString uid = paths::generateId() + paths::generateId().left(8);
  m_db.exec(
      QStringLiteral("INSERT INTO accounts(uid, email, password_hash, created_at) VALUES(?, ?, ?, ?)"),
      {uid, e, crypto::hashPassword(password, m_options.hashIterations), kit::Clock::instance().nowMicros()});
  return uid;
}

QCoro::Task<QString> EmbeddedIdentity::createAccount(QString email, QString password, QString displayName) {
  const QString e = normalizeEmail(email);
  _checkPassword(password);
  // This first check spares the cost of a hash when the address is already taken; the one after
  // the wait decides.
  if (findByEmail(e))
    throw identityError("email-already-in-use", QStringLiteral("The e-mail address is already in use."));
  const int iterations = m_options.hashIterations;
  // The task captures copies of the password and the count, not this object, so the worker thread
  // touches no member.
  auto hashFuture =
      QtConcurrent::run([password, iterations] { return crypto::hashPassword(password, iterations); });
  const QString hash = co_await hashFuture;
  // Checked again: another account may have taken the address while the hash was computed.
  if (findByEmail(e))
    throw identityError("email-already-in-use", QStringLiteral("The e-mail address is already in use."));
  const QString uid = paths::generateId() + paths::generateId().left(8);
  m_db.exec(
      QStringLiteral(
          "INSERT INTO accounts(uid, email, password_hash, display_name, created_at) VALUES(?, ?, ?, ?, ?)"),
      {uid, e, hash, displayName, kit::Clock::instance().nowMicros()});
  co_return uid;
}

namespace {

// The workers that hash passwords in bulk: as many as the cores, and apart from the shared pool so that
// the file and database work queued there does not wait behind thousands of hashes.
QThreadPool& hashWorkers() {
  // Created on first use and not deleted, because the destructor of a QThreadPool waits for its
  // running tasks and would hold up the exit of the process.
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;
    p->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    return p;
  }();
  return *pool;
}

}  // namespace

// Creates accounts in bulk. Each result stands at the index of its request, and an empty one means
// the address was taken or repeated. A single weak password throws for the whole batch before
// anything is hashed or inserted. For the addresses a, b, a with b already registered, only index
// 0 is free and the answer is a uid followed by two empty entries.
QCoro::Task<std::vector<std::optional<QString>>> EmbeddedIdentity::createAccounts(std::vector<NewAccount> accounts) {
  std::vector<std::optional<QString>> out(accounts.size());
  QSet<QString> asked;
  std::vector<std::size_t> free;
  QStringList passwords;
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    accounts[i].email = normalizeEmail(accounts[i].email);
    _checkPassword(accounts[i].password);
    // Addresses are compared in normalized form, and the first of several equal ones wins.
    if (asked.contains(accounts[i].email) || findByEmail(accounts[i].email)) continue;
    asked.insert(accounts[i].email);
    // The two lists grow in step: passwords[k] belongs to accounts[free[k]]. If requests 0 and 2
    // of three are free, the second hash belongs to request 2.
    free.push_back(i);
    passwords << accounts[i].password;
  }
  if (free.empty()) co_return out;
  const int iterations = m_options.hashIterations;
  const int total = static_cast<int>(passwords.size());
  // A copy, so that replacing the callback during the wait does not affect this run.
  const std::function<void(int, int)> progress = m_bulkProgress;
  // The results of mapped keep the order of its input, which the lookup by k below relies on.
  QFuture<QString> hashes = QtConcurrent::mapped(
      &hashWorkers(), passwords, [iterations](const QString& p) { return crypto::hashPassword(p, iterations); });
  QFutureWatcher<QString> watcher;
  if (progress) {
    // The watcher delivers this signal through the event loop of its own thread, so the callback
    // does not run on the hashing workers. It is connected before setFuture so that early progress
    // is not missed.
    QObject::connect(&watcher, &QFutureWatcher<QString>::progressValueChanged, &watcher,
                     [progress, total](int done) { progress(done, total); });
  }
  watcher.setFuture(hashes);
  co_await qCoro(hashes).waitForFinished();
  const QList<QString> hashed = hashes.results();
  const qint64 now = kit::Clock::instance().nowMicros();
  // One transaction for the batch: a failing insert leaves none of the accounts behind, and a
  // large batch costs one database commit instead of one per account.
  m_db.transaction([&] {
    for (std::size_t k = 0; k < free.size(); ++k) {
      const NewAccount& account = accounts[free[k]];
      // Checked again: another account may have taken the address while the hashes were computed.
      if (findByEmail(account.email)) continue;
      const QString uid = paths::generateId() + paths::generateId().left(8);
      m_db.exec(QStringLiteral("INSERT INTO accounts(uid, email, password_hash, display_name, created_at) "
                               "VALUES(?, ?, ?, ?, ?)"),
                {uid, account.email, hashed[static_cast<qsizetype>(k)], account.displayName, now});
      out[free[k]] = uid;
    }
  });
  // The watcher may skip progress values, so the final count is reported here in any case.
  if (progress) progress(total, total);
  co_return out;
}

// Both deletes share a transaction because no foreign key ties the tokens to the account. An
// unknown uid deletes nothing and raises no error.
void EmbeddedIdentity::deleteAccount(const QString& uid) {
  m_db.transaction([&] {
    m_db.exec(QStringLiteral("DELETE FROM refresh_tokens WHERE uid = ?"), {uid});
    m_db.exec(QStringLiteral("DELETE FROM accounts WHERE uid = ?"), {uid});
  });
}

std::optional<User> EmbeddedIdentity::findByEmail(const QString& email) {
  // Trimming is enough here: the column's NOCASE collation already ignores the case of ASCII
  // letters.
  const auto rows = m_db.rows(QStringLiteral("SELECT %1 FROM accounts WHERE email = ?").arg(kUserColumns),
                              {email.trimmed()});
  if (rows.empty()) return std::nullopt;
  return rowToUser(rows.front());
}

std::optional<User> EmbeddedIdentity::findByUid(const QString& uid) {
  const auto rows =
      m_db.rows(QStringLiteral("SELECT %1 FROM accounts WHERE uid = ?").arg(kUserColumns), {uid});
  if (rows.empty()) return std::nullopt;
  return rowToUser(rows.front());
}

// Gives claims to accounts that have none, once per database, and returns whether this call did
// the work. An account for which claimsOf returns nothing stays without claims and is not offered
// again.
bool EmbeddedIdentity::settleAccountsWithoutClaimsOnce(
    const std::function<std::optional<Map>(const User&)>& claimsOf) {
  bool ran = false;
  m_db.transaction([&] {
    // Leaves only the lambda; ran stays false and the outer function returns it.
    if (m_db.scalar(QStringLiteral("SELECT 1 FROM identity_meta WHERE key = 'claims_settled'"))) return;
    for (const QVariantList& row : m_db.rows(QStringLiteral("SELECT %1 FROM accounts").arg(kUserColumns))) {
      const User user = rowToUser(row);
      if (!user.claims.isEmpty()) continue;
      if (const std::optional<Map> claims = claimsOf(user)) setCustomClaims(user.uid, *claims);
    }
    // The marker is written in the same transaction as the claims, so a failure keeps neither and
    // the next call starts over.
    m_db.exec(QStringLiteral("INSERT INTO identity_meta(key, value) VALUES('claims_settled', ?)"),
              {QByteArray("1")});
    ran = true;
  });
  return ran;
}

// Replaces the stored claims as a whole; keys missing from the new map are lost. ID tokens already
// issued keep the claims they were signed with.
void EmbeddedIdentity::setCustomClaims(const QString& uid, const Map& claims) {
  m_db.exec(QStringLiteral("UPDATE accounts SET claims = ? WHERE uid = ?"),
            {QString::fromStdString(codec::encodeStored(claims)), uid});
  // An UPDATE that matches no row is not an SQL error, so the change count is what reveals an
  // unknown uid. SQLite counts a matched row even if its value stays the same.
  if (m_db.changes() == 0)
    throw identityError("user-not-found", QStringLiteral("There is no account with this id."));
}

// Leaves the refresh tokens alone; a caller that wants other sign-ins to end must revoke them, as
// updatePassword does.
QCoro::Task<> EmbeddedIdentity::setPassword(QString uid, QString password) {
  _checkPassword(password);
  const int iterations = m_options.hashIterations;
  auto hashFuture =
      QtConcurrent::run([password, iterations] { return crypto::hashPassword(password, iterations); });
  const QString hash = co_await hashFuture;
  m_db.exec(QStringLiteral("UPDATE accounts SET password_hash = ? WHERE uid = ?"), {hash, uid});
  // Also catches an account that was deleted while the hash was computed.
  if (m_db.changes() == 0)
    throw identityError("user-not-found", QStringLiteral("There is no account with this id."));
}

void EmbeddedIdentity::setDisabled(const QString& uid, bool disabled) {
  m_db.exec(QStringLiteral("UPDATE accounts SET disabled = ? WHERE uid = ?"), {disabled ? 1 : 0, uid});
  // Enabling the account later does not bring the tokens back, so the user has to sign in again.
  if (disabled) revokeRefreshTokens(uid);
}

void EmbeddedIdentity::revokeRefreshTokens(const QString& uid) {
  m_db.exec(QStringLiteral("DELETE FROM refresh_tokens WHERE uid = ?"), {uid});
}

void EmbeddedIdentity::setDisplayName(const QString& uid, const QString& displayName) {
  m_db.exec(QStringLiteral("UPDATE accounts SET display_name = ? WHERE uid = ?"), {displayName, uid});
  if (m_db.changes() == 0)
    throw identityError("user-not-found", QStringLiteral("There is no account with this id."));
}

// Each call adds a refresh token and keeps the earlier ones, so one account can be signed in on
// several devices.
AuthSession EmbeddedIdentity::startSession(const QString& uid) {
  const std::optional<User> user = findByUid(uid);
  if (!user) throw identityError("user-not-found", QStringLiteral("There is no account with this id."));
  return _issue(*user, _newRefreshToken(uid));
}

// Only the SHA-256 hash of the token is stored; the token itself exists in the returned value
// alone. refresh hashes what it is given and looks for that hash.
QString EmbeddedIdentity::_newRefreshToken(const QString& uid) {
  const QByteArray token = crypto::base64Url(crypto::randomBytes(32));
  m_db.exec(QStringLiteral("INSERT INTO refresh_tokens(token_hash, uid, created_at) VALUES(?, ?, ?)"),
            {crypto::sha256(token), uid, kit::Clock::instance().nowMicros()});
  return QString::fromLatin1(token);
}

// Builds a JSON Web Token: encoded header, encoded payload and a signature over both joined by a
// dot. The refresh token is passed through unchanged.
AuthSession EmbeddedIdentity::_issue(const User& user, const QString& refreshToken) {
  const qint64 now = kit::Clock::instance().nowMicros();
  const qint64 exp = now + m_options.tokenLifetimeSeconds * 1'000'000;
  codec::Json payload{{"uid", user.uid.toStdString()},
                      {"email", user.email.toStdString()},
                      {"iat", now / 1'000'000},
                      {"exp", exp / 1'000'000},
                      {"claims", codec::toPlain(Value(user.claims))}};
  const QByteArray head = crypto::base64Url(R"({"alg":"HS256","typ":"JWT"})");
  const QByteArray body = crypto::base64Url(codec::dump(payload));
  const QByteArray signature = crypto::base64Url(crypto::hmacSha256(m_secret, head + '.' + body));
  AuthSession s;
  s.user = user;
  s.idToken = QString::fromLatin1(head + '.' + body + '.' + signature);
  s.refreshToken = refreshToken;
  // The token holds whole seconds, so the session's expiry is cut to the same second. An exp of
  // 3600900000 microseconds is written as 3600 and becomes 3600000000 here, the value
  // verifyIdToken computes.
  s.expiresAtMicros = (exp / 1'000'000) * 1'000'000;
  return s;
}

// Works from the token alone, without the database. The signature is computed over the received
// text before the payload is parsed, and the header's content is not consulted: the algorithm is
// fixed here.
std::optional<TokenInfo> EmbeddedIdentity::verifyIdToken(const QString& token) {
  const QList<QByteArray> parts = token.toLatin1().split('.');
  if (parts.size() != 3) return std::nullopt;
  const QByteArray expected = crypto::base64Url(crypto::hmacSha256(m_secret, parts[0] + '.' + parts[1]));
  if (!crypto::equalSecrets(expected, parts[2])) return std::nullopt;
  const auto payload = codec::parse(crypto::fromBase64Url(parts[1]));
  if (!payload || !payload->is_object()) return std::nullopt;
  TokenInfo info;
  info.uid = QString::fromStdString(payload->value("uid", std::string()));
  info.email = QString::fromStdString(payload->value("email", std::string()));
  info.expiresAtMicros = payload->value("exp", qint64(0)) * 1'000'000;
  if (payload->contains("claims")) info.claims = codec::fromPlain(payload->at("claims")).toMap();
  // A missing uid or exp reads as empty or 0 and is refused by this line. A token is already
  // expired at the exact moment of its exp.
  if (info.uid.isEmpty() || info.expiresAtMicros <= kit::Clock::instance().nowMicros()) return std::nullopt;
  return info;
}

QCoro::Task<AuthSession> EmbeddedIdentity::signIn(QString email, QString password) {
  const auto rows = m_db.rows(
      QStringLiteral("SELECT %1, password_hash, disabled FROM accounts WHERE email = ?").arg(kUserColumns),
      {email.trimmed()});
  if (rows.empty())
    throw identityError("user-not-found", QStringLiteral("There is no account with this e-mail address."));
  const User user = rowToUser(rows.front());
  const QString stored = rows.front()[4].toString();
  const bool disabled = rows.front()[5].toInt() != 0;
  auto okFuture = QtConcurrent::run([password, stored] { return crypto::verifyPassword(password, stored); });
  const bool ok = co_await okFuture;
  // The password is judged before the disabled flag, so a wrong password on a disabled account
  // reports "wrong-password".
  if (!ok) throw identityError("wrong-password", QStringLiteral("The password is wrong."));
  if (disabled) throw identityError("user-disabled", QStringLiteral("This account has been disabled."));
  // startSession reads the account again, so one deleted during the password check ends in
  // "user-not-found".
  co_return startSession(user.uid);
}

QCoro::Task<AuthSession> EmbeddedIdentity::signUp(QString email, QString password) {
  const QString uid = co_await createAccount(email, password);
  co_return startSession(uid);
}

// Renews only the ID token, with the claims and name stored now; the same refresh token goes back
// to the caller and stays usable.
AuthSession EmbeddedIdentity::refresh(const QString& refreshToken) {
  const auto uid = m_db.scalar(QStringLiteral("SELECT uid FROM refresh_tokens WHERE token_hash = ?"),
                               {crypto::sha256(refreshToken.toLatin1())});
  if (!uid)
    throw identityError("user-token-expired",
                        QStringLiteral("The sign-in has expired. Please sign in again."));
  const auto rows =
      m_db.rows(QStringLiteral("SELECT %1, disabled FROM accounts WHERE uid = ?").arg(kUserColumns), {*uid});
  if (rows.empty()) throw identityError("user-not-found", QStringLiteral("The account no longer exists."));
  if (rows.front()[4].toInt() != 0)
    throw identityError("user-disabled", QStringLiteral("This account has been disabled."));
  return _issue(rowToUser(rows.front()), refreshToken);
}

// --- EmbeddedAuthBackend ---

QCoro::Task<AuthSession> EmbeddedAuthBackend::signIn(QString email, QString password) {
  // The fault check comes first in each of these methods, so an injected failure leaves accounts
  // and tokens untouched.
  co_await m_faults.beforeCall(FaultInjector::Service::Identity);
  co_return co_await m_identity.signIn(email, password);
}

QCoro::Task<AuthSession> EmbeddedAuthBackend::signUp(QString email, QString password) {
  co_await m_faults.beforeCall(FaultInjector::Service::Identity);
  co_return co_await m_identity.signUp(email, password);
}

QCoro::Task<AuthSession> EmbeddedAuthBackend::refresh(AuthSession session) {
  co_await m_faults.beforeCall(FaultInjector::Service::Identity);
  co_return m_identity.refresh(session.refreshToken);
}

QCoro::Task<AuthSession> EmbeddedAuthBackend::updatePassword(AuthSession session, QString newPassword) {
  co_await m_faults.beforeCall(FaultInjector::Service::Identity);
  // Checks that the session still holds and takes the uid from the stored token, not from the
  // session object passed in.
  const AuthSession current = m_identity.refresh(session.refreshToken);
  // Done before the revocation, so a rejected password leaves the existing sign-ins in place.
  co_await m_identity.setPassword(current.user.uid, newPassword);
  // Other devices' sign-ins end with a password change, as with the real service.
  m_identity.revokeRefreshTokens(current.user.uid);
  // The revocation also removed the caller's own token, so a new session is needed to stay signed
  // in.
  co_return m_identity.startSession(current.user.uid);
}

QCoro::Task<AuthSession> EmbeddedAuthBackend::updateDisplayName(AuthSession session, QString displayName) {
  co_await m_faults.beforeCall(FaultInjector::Service::Identity);
  const AuthSession current = m_identity.refresh(session.refreshToken);
  m_identity.setDisplayName(current.user.uid, displayName);
  // Refreshed a second time because current was built before the change and still carries the old
  // name.
  co_return m_identity.refresh(session.refreshToken);
}

QCoro::Task<> EmbeddedAuthBackend::deleteAccount(AuthSession session) {
  co_await m_faults.beforeCall(FaultInjector::Service::Identity);
  const AuthSession current = m_identity.refresh(session.refreshToken);
  m_identity.deleteAccount(current.user.uid);
}

QCoro::Task<> EmbeddedAuthBackend::sendPasswordReset(QString email) {
  co_await m_faults.beforeCall(FaultInjector::Service::Identity);
  // Looked up first so that an unknown address gets its own error instead of the general one
  // below.
  if (!m_identity.findByEmail(email)) {
    throw identityError("user-not-found", QStringLiteral("There is no account with this e-mail address."));
  }
  // The local service has no mail transport; saying "sent" would be a lie.
  throw identityError(
      "operation-not-allowed",
      QStringLiteral("The local cloud cannot send e-mail. An administrator can set a new password."));
}

}  // namespace cloud

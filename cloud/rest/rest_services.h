/*
 * Declares three HTTP backends, for accounts, stored files and callable functions. Each keeps only
 * references to its collaborators, so the client, the options and, for storage, the Auth object
 * must outlive it. Sessions are not kept by the auth backend: sign-in hands one to the caller, who
 * passes it back in for later account calls.
 */
#pragma once

#include "cloud/auth.h"
#include "cloud/cloud_options.h"
#include "cloud/functions.h"
#include "cloud/rest/http_client.h"
#include "cloud/storage.h"

namespace cloud {

// The identity REST API (sign-in, sign-up, token refresh, account update and delete, password reset).
class RestAuthBackend final : public AuthBackend {
 public:
  RestAuthBackend(HttpClient& http, const CloudOptions& options) : m_http(http), m_options(options) {}

  // Parameters are taken by value, so the coroutine frame owns its copies and they stay valid
  // across suspensions, even when the caller passed temporaries.
  QCoro::Task<AuthSession> signIn(QString email, QString password) override;
  QCoro::Task<AuthSession> signUp(QString email, QString password) override;
  // This class has no field for the new session, so the caller has to store the returned one.
  QCoro::Task<AuthSession> refresh(AuthSession session) override;
  QCoro::Task<AuthSession> updatePassword(AuthSession session, QString newPassword) override;
  QCoro::Task<AuthSession> updateDisplayName(AuthSession session, QString displayName) override;
  QCoro::Task<> deleteAccount(AuthSession session) override;
  QCoro::Task<> sendPasswordReset(QString email) override;

  // The identity service's error text ("EMAIL_NOT_FOUND", "WEAK_PASSWORD : ...") as a client code.
  static QString codeFor(const QString& serverMessage);

 private:
  QCoro::Task<codec::Json> _post(QString endpoint, QString path, codec::Json body);
  AuthSession _session(const codec::Json& answer, const AuthSession* previous) const;

  HttpClient& m_http;
  const CloudOptions& m_options;
};

// The storage REST API; download URLs carry the object's download token.
class RestStorageBackend final : public StorageBackend {
 public:
  RestStorageBackend(HttpClient& http, Auth& auth, const CloudOptions& options)
      : m_http(http), m_auth(auth), m_options(options) {}

  QCoro::Task<StorageMetadata> put(QString path, QByteArray bytes, QString contentType) override;
  QCoro::Task<QString> downloadUrl(QString path) override;
  QCoro::Task<QByteArray> get(QString path, qint64 maxBytes) override;
  QCoro::Task<> remove(QString path) override;

 private:
  QString _objectUrl(const QString& path) const;
  // Asynchronous, so a caller has to await the map before it can send a request with it.
  QCoro::Task<QMap<QByteArray, QByteArray>> _headers();
  void _check(const HttpResult& r, const QString& path) const;

  HttpClient& m_http;
  Auth& m_auth;
  const CloudOptions& m_options;
};

// HTTPS callables: POST {"data": ...}, answer {"result": ...} or {"error": {"message": ...}}.
class RestFunctions final : public FunctionsBackend {
 public:
  RestFunctions(HttpClient& http, const CloudOptions& options) : m_http(http), m_options(options) {}

  // There is no Auth member to ask for a token here, so a caller that wants an authenticated call
  // must pass one.
  QCoro::Task<Map> call(QString name, Value data, std::optional<QString> idToken, int timeoutMs) override;
  bool registerHandler(const QString&, CallableHandler) override { return false; }

 private:
  HttpClient& m_http;
  const CloudOptions& m_options;
};

}  // namespace cloud

#pragma once

#include "cloud/auth.h"
#include "cloud/cloud_exception.h"
#include "cloud/value_codec.h"
#include "core/config/deployment_settings.h"
#include "kit/clock.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// An identity failure: a code such as "wrong-password" and an optional message.
using IdentityException = cloud::CloudException;

// The only component that talks to the identity service: through the cloud identity
// client, and through the identity REST interface when the client is slow or broken.
class FirebaseAuthService {
 public:
  FirebaseAuthService(cloud::Auth& auth, DeploymentSettings settings, kit::Clock* clock = nullptr);

  std::optional<cloud::User> currentUser() const;
  // Up to three tries of 10 s; only internal, channel and time-out failures are retried.
  QCoro::Task<cloud::User> signInWithEmail(QString email, QString password);
  QCoro::Task<QString> idToken(bool forceRefresh = false);

  // The REST password sign-in; the account id when accepted. Never throws: the reason is
  // left in lastRestError and restAnswered.
  QCoro::Task<std::optional<QString>> restVerifyCredentials(QString email, QString password);
  // One document over the document REST interface, its fields decoded; none on any failure.
  QCoro::Task<std::optional<QVariantMap>> fetchFirestoreDocumentViaRest(QString idToken, QString path);
  // None when the reset e-mail was sent, else the message for the user.
  QCoro::Task<std::optional<QString>> sendPasswordReset(QString email);
  QCoro::Task<> updatePassword(QString newPassword);
  QCoro::Task<cloud::User> signInWithGoogle();
  QCoro::Task<cloud::User> registerWithEmail(QString email, QString password);
  QCoro::Task<> updateDisplayName(QString name);
  QCoro::Task<> deleteCurrentUser();
  QCoro::Task<> signOut();

  static QString firebaseErrorMessage(const IdentityException& e);
  static QString _mapIdentityToolkitError(const QString& text);
  // Typed REST value (read by the cloud client's decoder) -> plain value: timestamps as their text,
  // a null QVariant for null, for a geo point, bytes or a reference, and for a value of unknown shape.
  static QVariant _decodeFirestoreValue(const cloud::codec::Json& value);

  std::optional<QString> lastRestError;
  std::optional<QString> restIdToken;
  bool restAnswered = false;

  cloud::Auth& auth() { return m_auth; }
  const DeploymentSettings& settings() const { return m_settings; }

 private:
  // The answer when it is a JSON object; none when the server could not be reached or sent anything else.
  QCoro::Task<std::optional<cloud::codec::Json>> _httpPost(QString url, QVariantMap body);

  cloud::Auth& m_auth;
  DeploymentSettings m_settings;
  kit::Clock* m_clock;
};

extern const kit::Provider<FirebaseAuthService> firebaseAuthServiceProvider;

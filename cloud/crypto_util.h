#pragma once

#include <QByteArray>
#include <QString>

// Thin wrappers over OpenSSL for the identity and storage services.
namespace cloud::crypto {

QByteArray randomBytes(int n);
// Letters and digits only, so that it can be typed from a printed sheet.
QString randomPassword(int length = 16);
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length = 32);
QByteArray hmacSha256(const QByteArray& key, const QByteArray& data);
QByteArray sha256(const QByteArray& data);
QByteArray base64Url(const QByteArray& data);
QByteArray fromBase64Url(const QByteArray& text);
// Constant-time comparison for secrets.
bool equalSecrets(const QByteArray& a, const QByteArray& b);

// "pbkdf2-sha256$<iterations>$<salt>$<hash>" (standard Base64).
QString hashPassword(const QString& password, int iterations);
bool verifyPassword(const QString& password, const QString& stored);

}  // namespace cloud::crypto

#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace cloud {

// Every failure of the cloud client: a service code ("permission-denied", "unavailable",
// "not-found", "already-exists", "unauthenticated", "invalid-argument", "failed-precondition",
// "aborted", and the identity codes such as "user-not-found" or "wrong-password") and a message.
class CloudException : public std::runtime_error {
 public:
  CloudException(QString code, QString message, int httpStatus = 0, QString body = {})
      : std::runtime_error((code + QStringLiteral(": ") + message).toStdString()),
        m_code(std::move(code)),
        m_message(std::move(message)),
        m_httpStatus(httpStatus),
        m_body(std::move(body)) {}

  const QString& code() const { return m_code; }
  const QString& message() const { return m_message; }
  // For REST answers: the HTTP status and the body as text (0 and empty otherwise).
  int httpStatus() const { return m_httpStatus; }
  const QString& body() const { return m_body; }

 private:
  QString m_code;
  QString m_message;
  int m_httpStatus;
  QString m_body;
};

[[noreturn]] inline void throwInvalid(const QString& message) {
  throw CloudException(QStringLiteral("invalid-argument"), message);
}

// A failure as callers of the cloud client see it: a CloudException as it is, any other
// failure (a database error, a broken answer, no memory) as "internal" with its own text.
inline CloudException asCloudException(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const CloudException& e) {
    return e;
  } catch (const std::exception& e) {
    return CloudException(QStringLiteral("internal"), QString::fromUtf8(e.what()));
  } catch (...) {
    return CloudException(QStringLiteral("internal"), QStringLiteral("An unknown failure"));
  }
}

}  // namespace cloud

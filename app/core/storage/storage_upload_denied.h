#pragma once

#include <QString>

#include <stdexcept>

// Raised when the storage policy refuses an upload; what() is the policy's message, as users see it.
class StorageUploadDenied : public std::runtime_error {
 public:
  explicit StorageUploadDenied(const QString& message)
      : std::runtime_error(message.toStdString()), m_message(message) {}
  const QString& message() const { return m_message; }

 private:
  QString m_message;
};

#pragma once

#include <QString>

#include <stdexcept>

// A refused administrative change: the English text names the reason, and nothing was written.
class StateError : public std::runtime_error {
 public:
  explicit StateError(const QString& message)
      : std::runtime_error(message.toStdString()), m_message(message) {}
  const QString& message() const { return m_message; }

 private:
  QString m_message;
};

// A value the operation cannot accept (for example a principal without a real school).
class ArgumentError : public std::invalid_argument {
 public:
  explicit ArgumentError(const QString& message)
      : std::invalid_argument(message.toStdString()), m_message(message) {}
  const QString& message() const { return m_message; }

 private:
  QString m_message;
};

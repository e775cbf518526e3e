#pragma once

#include "cloud/value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// Typed reads of one document's fields. A missing key and an explicit null both read as "not set";
// a value of another kind is a type error (std::invalid_argument naming the key), so a record built
// from a malformed document fails instead of silently taking defaults.
class DocumentReader {
 public:
  explicit DocumentReader(const cloud::Map& data) : m_data(data) {}

  std::optional<QString> text(const QString& key) const;
  QString text(const QString& key, const QString& fallback) const { return text(key).value_or(fallback); }
  std::optional<bool> boolean(const QString& key) const;
  std::optional<qint64> integer(const QString& key) const;  // a whole double counts
  // Only a value stored as an integer: a real, even 4.0, is a type error.
  std::optional<qint64> strictInteger(const QString& key) const;
  std::optional<double> number(const QString& key) const;   // a whole number counts
  // A list of texts; missing reads as empty, and any item of another kind is a type error.
  QStringList textList(const QString& key) const;
  std::optional<cloud::Timestamp> timestamp(const QString& key) const;
  // A cloud timestamp as local date and time.
  std::optional<QDateTime> dateTime(const QString& key) const;

 private:
  const cloud::Value* present(const QString& key) const;  // null when missing or null
  [[noreturn]] static void typeError(const QString& key, const char* expected);

  const cloud::Map& m_data;
};

// The stored form of a list of texts, as textList reads it back.
cloud::Array textArray(const QStringList& texts);
// The stored form of an optional text: the text, or an explicit null (so that a merge clears the key).
cloud::Value nullableText(const std::optional<QString>& text);

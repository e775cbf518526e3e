#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <array>
#include <utility>

// Locally stored enumerations keep a code of their own beside the member. Decoding looks the stored
// value up among the members in declaration order and falls back to a fixed member when none
// matches, also for a missing value, so an old or hand-edited row never fails on it.
namespace stored_code {

template <class E>
using Table = std::pair<E, const char*>;

template <class E, std::size_t N>
QString encode(const std::array<Table<E>, N>& table, E value) {
  for (const auto& [member, code] : table) {
    if (member == value) return QString::fromLatin1(code);
  }
  return {};
}

template <class E, std::size_t N>
E decode(const std::array<Table<E>, N>& table, const QVariant& stored, E fallback) {
  if (!stored.isValid() || stored.isNull()) return fallback;
  const QString text = stored.toString();
  for (const auto& [member, code] : table) {
    if (text == QLatin1String(code)) return member;
  }
  return fallback;
}

// The same for a code read as UTF-8 bytes (a text column as it lies in its row).
template <class E, std::size_t N>
E decode(const std::array<Table<E>, N>& table, QByteArrayView stored, E fallback) {
  for (const auto& [member, code] : table) {
    if (stored == QByteArrayView(code)) return member;
  }
  return fallback;
}

}  // namespace stored_code

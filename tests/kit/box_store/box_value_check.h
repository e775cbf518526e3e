/*
 * Decides whether two stored values are the same in type as well as content. The types must match
 * first; lists and maps are then walked recursively, so a qint64 in place of a double is found at
 * any depth.
 */
#pragma once

#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstring>

namespace lumora::test {

// Strict equality of stored values: QVariant's own == treats 4 and 4.0 as equal and -0.0 as 0.0.
inline bool sameValue(const QVariant& a, const QVariant& b) {
  if (a.typeId() != b.typeId()) return false;
  switch (a.typeId()) {
    case QMetaType::Double: {
      const double x = a.toDouble();
      const double y = b.toDouble();
      // Comparing the bytes also makes a NaN equal to itself when the bits match.
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case QMetaType::QVariantList: {
      const QVariantList l = a.toList();
      const QVariantList r = b.toList();
      if (l.size() != r.size()) return false;
      for (qsizetype i = 0; i < l.size(); ++i) {
        if (!sameValue(l[i], r[i])) return false;
      }
      return true;
    }
    case QMetaType::QVariantMap: {
      const QVariantMap l = a.toMap();
      const QVariantMap r = b.toMap();
      if (l.keys() != r.keys()) return false;
      for (auto it = l.cbegin(); it != l.cend(); ++it) {
        // The key lists are already equal, so this lookup cannot miss.
        if (!sameValue(it.value(), r.value(it.key()))) return false;
      }
      return true;
    }
    case QMetaType::Nullptr:
    case QMetaType::UnknownType: return true;
    default: return a == b;
  }
}

}  // namespace lumora::test

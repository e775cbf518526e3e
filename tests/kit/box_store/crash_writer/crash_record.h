#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace lumora::test::crash {

inline QString boxName() {
  return QStringLiteral("crash");
}

// Every record is written by one putAll as several keys, each large enough to span many file pages, so that a
// torn or partial write would show as a missing part or a short value.
constexpr int kParts = 3;

inline QString key(int index, int part) {
  return QStringLiteral("r%1_p%2").arg(index, 6, 10, QLatin1Char('0')).arg(part);
}

// Whole numbers as qint64, the type a box gives back, so that values compare strictly.
inline QVariant value(int index, int part) {
  const qint64 i = index;
  return QVariantMap{
      {QStringLiteral("index"), i},
      {QStringLiteral("part"), qint64{part}},
      {QStringLiteral("ratio"), index / 7.0},
      {QStringLiteral("payload"), QString(6000, QChar(u'a' + (index + part) % 26))},
      {QStringLiteral("list"), QVariantList{i, QStringLiteral("स%1").arg(index), index % 2 == 0}}};
}

inline QVariantMap record(int index) {
  QVariantMap entries;
  for (int part = 0; part < kParts; ++part) entries.insert(key(index, part), value(index, part));
  return entries;
}

}  // namespace lumora::test::crash

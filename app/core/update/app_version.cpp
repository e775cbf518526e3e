/*
 * Compares dotted versions number by number from the left, so the first unequal piece decides.
 */
#include "core/update/app_version.h"

#include <QStringList>

#include <array>

#ifndef LUMORA_APP_VERSION
#error "the build passes the project version as LUMORA_APP_VERSION"
#endif

namespace {

std::array<qint64, 3> components(const QString& version) {
  std::array<qint64, 3> out{0, 0, 0};
  const QStringList pieces = version.split(QLatin1Char('.'));
  for (int i = 0; i < 3 && i < pieces.size(); ++i) {
    QString digits;
    for (const QChar c : pieces[i]) {
      // Digits on both sides of a dropped character join up: "v3" reads as 3, "4rc1" as 41.
      if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    }
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    out[i] = ok ? n : 0;  // empty, or too long to read: 0
  }
  return out;
}

}  // namespace

namespace AppVersion {

QString builtIn() {
  return QStringLiteral(LUMORA_APP_VERSION);
}

bool isNewerThan(const QString& version, const QString& base) {
  const auto a = components(version);
  const auto b = components(base);
  for (int i = 0; i < 3; ++i) {
    // 3.0.10 against 3.0.4 is settled at the third number, 10 > 4, where a text comparison would
    // rank "10" below "4".
    if (a[i] != b[i]) return a[i] > b[i];
  }
  return false;
}

}  // namespace AppVersion

#include "core/routing/route_path.h"

#include <QStringList>

namespace {

bool isUnreserved(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
         c == u'.' || c == u'_' || c == u'~';
}

int hexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

// Decodes the escapes of unreserved characters; none when an escape hides a separator.
std::optional<QString> decodeSegment(const QString& segment) {
  QString out;
  out.reserve(segment.size());
  for (qsizetype i = 0; i < segment.size(); ++i) {
    const QChar c = segment.at(i);
    if (c == u'%' && i + 2 < segment.size()) {
      const int hi = hexValue(segment.at(i + 1));
      const int lo = hexValue(segment.at(i + 2));
      if (hi >= 0 && lo >= 0) {
        const char16_t decoded = static_cast<char16_t>(hi * 16 + lo);
        if (decoded == u'/' || decoded == u'\\') return std::nullopt;
        if (isUnreserved(decoded)) {
          out.append(QChar(decoded));
          i += 2;
          continue;
        }
      }
    }
    out.append(c);
  }
  return out;
}

}  // namespace

std::optional<QString> RoutePath::normalise(const QString& location) {
  qsizetype end = location.size();
  for (QChar stop : {QChar(u'?'), QChar(u'#')}) {
    const qsizetype at = location.indexOf(stop);
    if (at >= 0 && at < end) end = at;
  }
  const QString path = location.left(end);
  if (!path.startsWith(u'/') || path.contains(u'\\')) return std::nullopt;

  QStringList kept;
  for (const QString& raw : path.split(u'/', Qt::SkipEmptyParts)) {
    const std::optional<QString> segment = decodeSegment(raw);
    if (!segment || *segment == QLatin1String("..")) return std::nullopt;
    if (*segment == QLatin1String(".")) continue;
    kept.append(*segment);
  }
  return QLatin1Char('/') + kept.join(u'/');
}

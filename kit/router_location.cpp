/*
 * Parses a location into checked path segments and a raw query, and provides the percent-coding
 * helpers for reading and writing locations. parse() drops the fragment, splits the path from the
 * query and checks each segment in decoded form while storing it encoded. The query is kept as
 * written and decoded only in queryPairs(), from which both parameter maps are built.
 * buildLocation() works the other way and encodes names and values.
 */
#include "kit/router_location.h"

#include <QByteArray>
#include <QUrl>

namespace kit {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes on UTF-8 bytes, so that "%C3%A9" joins into one character. Incomplete or malformed
// escapes such as "%4" or "%zz" stay as written.
QString percentDecode(const QString& text, bool plusIsSpace) {
  if (!text.contains(QLatin1Char('%')) && !(plusIsSpace && text.contains(QLatin1Char('+')))) return text;
  const QByteArray in = text.toUtf8();
  QByteArray out;
  out.reserve(in.size());
  for (qsizetype i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '%' && i + 2 < in.size()) {
      const int hi = hexValue(in[i + 1]);
      const int lo = hexValue(in[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.append(char(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    // Only a literal plus becomes a space; "%2B" was decoded above and stays a plus.
    out.append(plusIsSpace && c == '+' ? ' ' : c);
  }
  return QString::fromUtf8(out);
}

bool isUnreserved(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// A segment in its one spelling: an escaped unreserved character ("%61" for "a") is written plainly, as it
// means the same; every other escape stays as written.
QString canonicalSegment(const QString& segment) {
  if (!segment.contains(QLatin1Char('%'))) return segment;
  QString out;
  out.reserve(segment.size());
  for (qsizetype i = 0; i < segment.size(); ++i) {
    const QChar c = segment.at(i);
    // The 0x80 limit comes before the casts to char, which would otherwise cut U+0141 down to 0x41
    // and take it for the hex digit "A".
    if (c == QLatin1Char('%') && i + 2 < segment.size() && segment.at(i + 1).unicode() < 0x80 &&
        segment.at(i + 2).unicode() < 0x80) {
      const int hi = hexValue(char(segment.at(i + 1).unicode()));
      const int lo = hexValue(char(segment.at(i + 2).unicode()));
      // "%2F" gives 47, a slash, which is not unreserved, so the escape is kept.
      if (hi >= 0 && lo >= 0 && isUnreserved(hi * 16 + lo)) {
        out.append(QChar(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.append(c);
  }
  return out;
}

bool hasControlCharacter(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
  }
  return false;
}

std::optional<RouteLocation> refuse(QString* error, const QString& reason) {
  if (error) *error = reason;
  return std::nullopt;
}

}  // namespace

std::optional<RouteLocation> RouteLocation::parse(const QString& location, QString* error) {
  if (location.size() > kMaxLength) {
    return refuse(error, QStringLiteral("location is longer than %1 characters").arg(kMaxLength));
  }
  if (hasControlCharacter(location))
    return refuse(error, QStringLiteral("location holds a control character"));

  QString text = location.left(location.indexOf(QLatin1Char('#')));  // indexOf -1 keeps all of it
  RouteLocation parsed;
  const qsizetype q = text.indexOf(QLatin1Char('?'));
  QString path = q < 0 ? text : text.left(q);
  if (q >= 0) parsed.m_query = text.mid(q + 1);

  // A location such as "?x=1" means the root path.
  if (path.isEmpty()) path = QStringLiteral("/");
  if (!path.startsWith(QLatin1Char('/')))
    return refuse(error, QStringLiteral("location does not start with \"/\""));

  QStringList segments;
  if (path.size() > 1) {
    segments = path.mid(1).split(QLatin1Char('/'));
    // Drops one trailing slash, so "/a/" equals "/a"; "/a//" keeps its empty segments and is
    // refused below.
    if (segments.size() > 1 && segments.last().isEmpty() && !segments.at(segments.size() - 2).isEmpty()) {
      segments.removeLast();
    }
  }
  for (QString& segment : segments) {
    if (segment.isEmpty()) return refuse(error, QStringLiteral("location has an empty path segment"));
    segment = canonicalSegment(segment);
    // Checked after decoding, so that "/a%2Fb" cannot carry a hidden separator into a segment.
    const QString decoded = decodePathSegment(segment);
    if (decoded == QLatin1String(".") || decoded == QLatin1String("..")) {
      return refuse(error, QStringLiteral("location has a \".\" or \"..\" segment"));
    }
    if (decoded.contains(QLatin1Char('/')) || hasControlCharacter(decoded)) {
      return refuse(error,
                    QStringLiteral("location has a path segment encoding \"/\" or a control character"));
    }
  }
  parsed.m_segments = segments;
  // Rebuilt from the normalized segments: "/%61/" and "/a" both give "/a", so locations can be
  // compared by their uri().
  parsed.m_path = QLatin1Char('/') + segments.join(QLatin1Char('/'));
  return parsed;
}

QString RouteLocation::uri() const {
  return m_query.isEmpty() ? m_path : m_path + QLatin1Char('?') + m_query;
}

QList<QPair<QString, QString>> RouteLocation::queryPairs() const {
  QList<QPair<QString, QString>> pairs;
  if (m_query.isEmpty()) return pairs;
  for (const QString& part : m_query.split(QLatin1Char('&'))) {
    if (part.isEmpty()) continue;
    const qsizetype eq = part.indexOf(QLatin1Char('='));
    // A part without a name, such as "=v", is skipped. "k" gives an empty value, and "a=b=c"
    // splits at the first sign into "a" and "b=c".
    if (eq == 0) continue;
    if (eq < 0) {
      pairs.append({decodeQueryComponent(part), QString()});
    } else {
      pairs.append({decodeQueryComponent(part.left(eq)), decodeQueryComponent(part.mid(eq + 1))});
    }
  }
  return pairs;
}

QMap<QString, QString> RouteLocation::queryParameters() const {
  QMap<QString, QString> map;
  // The last duplicate wins: "a=1&a=2" gives 2 here, while queryParametersAll() keeps 1 and 2 in
  // order.
  for (const auto& [key, value] : queryPairs()) map.insert(key, value);
  return map;
}

QMap<QString, QStringList> RouteLocation::queryParametersAll() const {
  QMap<QString, QStringList> map;
  for (const auto& [key, value] : queryPairs()) map[key].append(value);
  return map;
}

QString decodeQueryComponent(const QString& text) {
  return percentDecode(text, true);
}

QString decodePathSegment(const QString& text) {
  return percentDecode(text, false);
}

// Leaves "/" readable. A plus becomes "%2B" and a space "%20", so decodeQueryComponent() restores
// both.
QString encodeQueryComponent(const QString& text) {
  return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("/")));
}

// `path` is used as given, so the caller must have encoded its segments already.
QString buildLocation(const QString& path, const QList<QPair<QString, QString>>& query) {
  QStringList parts;
  for (const auto& [key, value] : query) {
    parts.append(encodeQueryComponent(key) + QLatin1Char('=') + encodeQueryComponent(value));
  }
  return parts.isEmpty() ? path : path + QLatin1Char('?') + parts.join(QLatin1Char('&'));
}

}  // namespace kit

#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace kit {

// A location as the router reads it: an absolute path and an optional query. A fragment ("#...") is
// dropped; the router has no use for it.
class RouteLocation {
 public:
  // Longest location accepted; anything longer is refused rather than matched.
  static constexpr int kMaxLength = 8192;

  // Parses and normalises `location`: "" reads as "/", one trailing "/" is dropped ("/schools/" is
  // "/schools"), and an escaped letter, digit or "-._~" is written plainly ("/%61dmin" is "/admin"). A
  // location that is not a clean absolute path gives nullopt and `error` says why: no leading "/", an empty
  // segment ("//", "/a//b"), a "." or ".." segment (also when percent-encoded), a segment that decodes to a
  // "/" or a control character, a control character anywhere, or more than kMaxLength characters. Dot
  // segments are refused rather than resolved so that a location never reads as one path to a prefix check
  // and as another to the matcher.
  static std::optional<RouteLocation> parse(const QString& location, QString* error = nullptr);

  const QString& path() const { return m_path; }
  const QString& query() const { return m_query; }  // raw, without "?"; empty when there is none
  QString uri() const;                              // path, then "?" and the query when there is one
  const QStringList& segments() const { return m_segments; }  // path segments, still escaped; "/" has none

  // Decoded query parameters in the usual form encoding: "&" separates pairs, the first "=" splits key
  // and value, "+" is a space, %XX are UTF-8 bytes. A key without "=" maps to "", an empty key is
  // skipped. A repeated key keeps its last value here and all values in queryParametersAll().
  QMap<QString, QString> queryParameters() const;
  QMap<QString, QStringList> queryParametersAll() const;

 private:
  QList<QPair<QString, QString>> queryPairs() const;

  QString m_path;
  QString m_query;
  QStringList m_segments;
};

// Decodes one query key or value ('+' is a space); a broken escape such as "%zz" stays as written.
QString decodeQueryComponent(const QString& text);
// Decodes one path segment (%XX only; '+' stays a plus).
QString decodePathSegment(const QString& text);
// Encodes one query key or value so that decodeQueryComponent gives it back; "/" stays readable.
QString encodeQueryComponent(const QString& text);
// "path?k1=v1&k2=v2" with every key and value encoded, pairs in the given order; just `path` when
// `query` is empty.
QString buildLocation(const QString& path, const QList<QPair<QString, QString>>& query);

}  // namespace kit

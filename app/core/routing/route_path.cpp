#include "core/routing/route_path.h"

#include "kit/router_location.h"

#include <QStringList>

std::optional<QString> RoutePath::normalise(const QString& location) {
  if (!location.startsWith(u'/')) return std::nullopt;
  // The path ends where the router ends it: at the fragment, then at the query.
  QString path = location.left(location.indexOf(u'#'));
  path = path.left(path.indexOf(u'?'));
  // A backslash is a separator to some readers of a location: refused however it is written.
  if (path.contains(u'\\') || path.contains(QLatin1String("%5c"), Qt::CaseInsensitive)) return std::nullopt;

  QStringList kept;
  for (const QString& segment : path.split(u'/', Qt::SkipEmptyParts)) {
    if (kit::decodePathSegment(segment) == QLatin1String(".")) continue;
    kept.append(segment);
  }
  const std::optional<kit::RouteLocation> parsed =
      kit::RouteLocation::parse(QLatin1Char('/') + kept.join(u'/'));
  if (!parsed) return std::nullopt;
  return parsed->path();
}

/*
 * Checks a route table once, at construction, then turns a parsed location into the chain of
 * routes leading to it. validate throws at the first fault, so _match can rely on well-formed
 * paths and on parameter names that are unique along a chain. Each _match call tries one list of
 * siblings and recurses into children from the position reached, adding to a shared result and
 * taking its additions back on a dead end. Results point into the table, which must stay alive and
 * unchanged while they are used.
 */
#include "kit/router_matcher.h"

#include <QSet>

#include <stdexcept>

namespace kit {

namespace {

// Empty parts are dropped, so "/" has no segments: such a route consumes nothing and its children
// match from the same position.
QStringList patternSegments(const QString& path) {
  return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

[[noreturn]] void fault(const QString& where, const QString& what) {
  throw std::invalid_argument(QStringLiteral("route table: %1: %2").arg(where, what).toStdString());
}

// `absolute` holds for top-level routes and passes through shells unchanged, so a shell's children
// follow the rule of the level the shell stands on. parentPattern only serves the error texts.
void validate(const std::vector<Route>& routes, bool absolute, const QSet<QString>& boundAbove,
              const QString& parentPattern) {
  for (const Route& route : routes) {
    const QString where = route.isShell()
                              ? QStringLiteral("shell below \"%1\"").arg(parentPattern)
                              : QStringLiteral("\"%1\" below \"%2\"").arg(route.path, parentPattern);
    if (route.isShell()) {
      if (!route.path.isEmpty() || route.builder || route.redirect) {
        fault(where, QStringLiteral("a shell has no path, page or redirect of its own"));
      }
      if (route.routes.empty()) fault(where, QStringLiteral("a shell needs child routes"));
      validate(route.routes, absolute, boundAbove, parentPattern);
      continue;
    }
    if (absolute && !route.path.startsWith(QLatin1Char('/')))
      fault(where, QStringLiteral("path must start with \"/\""));
    if (!absolute && (route.path.isEmpty() || route.path.startsWith(QLatin1Char('/')))) {
      fault(where, QStringLiteral("a child path is relative and not empty"));
    }
    if (route.path.size() > 1 && route.path.endsWith(QLatin1Char('/')))
      fault(where, QStringLiteral("trailing \"/\""));
    // A copy per route: two siblings may both use ":id", while a child may not reuse an ancestor's
    // name, whose value it would overwrite in pathParameters.
    QSet<QString> bound = boundAbove;
    const QString body = absolute ? route.path.mid(1) : route.path;
    if (!body.isEmpty()) {
      for (const QString& segment : body.split(QLatin1Char('/'))) {
        if (segment.isEmpty()) fault(where, QStringLiteral("empty segment"));
        if (segment.startsWith(QLatin1Char(':'))) {
          const QString name = segment.mid(1);
          if (name.isEmpty()) fault(where, QStringLiteral("parameter without a name"));
          if (bound.contains(name)) fault(where, QStringLiteral("parameter \"%1\" bound twice").arg(name));
          bound.insert(name);
        }
      }
    }
    if (!route.builder && !route.redirect) fault(where, QStringLiteral("a route needs a page or a redirect"));
    const QString pattern = parentPattern == QLatin1String("/") || parentPattern.isEmpty()
                                ? QLatin1Char('/') + body
                                : parentPattern + QLatin1Char('/') + body;
    validate(route.routes, false, bound, pattern);
  }
}

}  // namespace

RouteMatcher::RouteMatcher(const std::vector<Route>& routes) : m_routes(routes) {
  validate(m_routes, true, {}, QString());
}

std::optional<RouteMatchList> RouteMatcher::match(const RouteLocation& location) const {
  RouteMatchList out;
  if (!_match(m_routes, location.segments(), 0, QString(), out)) return std::nullopt;
  return out;
}

bool RouteMatcher::_match(const std::vector<Route>& routes, const QStringList& segments, int position,
                          const QString& pattern, RouteMatchList& out) const {
  for (const Route& route : routes) {
    const size_t mark = out.routes.size();
    const QMap<QString, QString> paramsBefore = out.pathParameters;
    const auto undo = [&] {
      out.routes.resize(mark);
      out.pathParameters = paramsBefore;
    };

    if (route.isShell()) {
      const QString here = QLatin1Char('/') + segments.mid(0, position).join(QLatin1Char('/'));
      out.routes.push_back({&route, here, pattern.isEmpty() ? QStringLiteral("/") : pattern});
      if (_match(route.routes, segments, position, pattern, out)) return true;
      undo();
      continue;
    }

    const QStringList parts = patternSegments(route.path);
    // Nothing has been added to `out` yet, so no undo is needed; the check also keeps
    // segments.at() below in range.
    if (position + parts.size() > segments.size()) continue;
    bool fits = true;
    for (qsizetype i = 0; i < parts.size() && fits; ++i) {
      const QString& part = parts.at(i);
      const QString& segment = segments.at(position + i);
      if (part.startsWith(QLatin1Char(':'))) {
        out.pathParameters.insert(part.mid(1), decodePathSegment(segment));
      } else {
        fits = part == segment;
      }
    }
    // A parameter may be bound before a later part fails: ":id/edit" against "42/view" stores
    // id=42 first.
    if (!fits) {
      undo();
      continue;
    }
    const int next = position + int(parts.size());
    QString routePattern = pattern;
    for (const QString& part : parts) routePattern += QLatin1Char('/') + part;
    if (routePattern.isEmpty()) routePattern = QStringLiteral("/");
    out.routes.push_back(
        {&route, QLatin1Char('/') + segments.mid(0, next).join(QLatin1Char('/')), routePattern});
    // With "list" and ":id" below "/schools", "/schools/42" goes: "/schools" consumes one segment,
    // "list" fails, ":id" binds 42 and next is 2 of 2.
    if (next == segments.size()) return true;
    // The root goes down as an empty pattern, so its child "schools" becomes "/schools" and not
    // "//schools".
    if (_match(route.routes, segments, next, routePattern == QLatin1String("/") ? QString() : routePattern,
               out)) {
      return true;
    }
    undo();
  }
  return false;
}

}  // namespace kit

/*
 * Decides from a route's path whether its page has to wait for a chosen school, and handles the
 * detour through the school selection. schoolSelectRedirect packs the wanted route into the query,
 * and returnLocation takes it out again afterwards.
 */
#include "core/school_context/domain/school_context_guard.h"

#include "core/routing/admin_routes.h"
#include "core/routing/route_path.h"
#include "core/routing/screen_access.h"
#include "kit/router_state.h"

#include <QByteArray>

namespace {

// Query-component encoding: unreserved characters stay, a space becomes "+", everything else
// the upper-case percent escapes of its UTF-8 bytes.
QString encodeQueryComponent(const QString& value) {
  static const char kHex[] = "0123456789ABCDEF";
  QString out;
  for (const char byte : value.toUtf8()) {
    // A plain char may be signed; without the cast byte 0xE0 could turn negative and index kHex
    // out of range. As unsigned it splits into 14 and 0, giving "%E0".
    const auto c = static_cast<unsigned char>(byte);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out.append(QLatin1Char(static_cast<char>(c)));
    } else if (c == ' ') {
      out.append(QLatin1Char('+'));
    } else {
      out.append(QLatin1Char('%'));
      out.append(QLatin1Char(kHex[c >> 4]));
      out.append(QLatin1Char(kHex[c & 0xF]));
    }
  }
  return out;
}

}  // namespace

bool SchoolContextGuard::requiresSchoolContext(const QString& route) {
  const std::optional<QString> path = RoutePath::normalise(route);
  // The console and the school choice itself never wait for a school.
  if (!path || AdminRoutes::isAdminRoute(*path)) return false;
  // A path that the access table does not list asks for no school.
  const ScreenAccess* access = ScreenAccessTable::find(*path);
  return access && access->needsSchool;
}

QString SchoolContextGuard::schoolSelectRedirect(const QString& route) {
  // Encoding keeps the route's own query inside the one parameter: "/a?b=1&c=2" becomes
  // "%2Fa%3Fb%3D1%26c%3D2".
  return QStringLiteral("/school_select?return=") + encodeQueryComponent(route);
}

QString SchoolContextGuard::returnLocation(const kit::RouterState& state) {
  if (const auto ret = state.queryParameter(QStringLiteral("return"))) return *ret;
  // The exact type is tested because toString() would also turn a number into text.
  if (state.extra.typeId() == QMetaType::QString) return state.extra.toString();
  return QStringLiteral("/login");
}

#include "core/routing/presentation/app_screens.h"

#include "kit/router_location.h"

#include <algorithm>

namespace {

AppScreens::List& list() {
  static AppScreens::List l = nullptr;
  return l;
}

std::vector<ScreenAccessRow> accessRows() {
  std::vector<ScreenAccessRow> rows;
  for (const AppScreen& screen : AppScreens::all()) rows.push_back({screen.path, screen.access});
  return rows;
}

bool isBelow(const QString& path, const QString& parent) {
  return path.startsWith(parent + QLatin1Char('/'));
}

// The built screen nearest above `screen`, or none.
const AppScreen* parentOf(const AppScreen& screen, const std::vector<const AppScreen*>& built) {
  const AppScreen* best = nullptr;
  for (const AppScreen* other : built) {
    if (isBelow(screen.path, other->path) && (!best || other->path.size() > best->path.size())) best = other;
  }
  return best;
}

kit::Route routeOf(const AppScreen& screen, const AppScreen* parent, const std::vector<const AppScreen*>& built,
                   kit::ProviderContainer& container) {
  const QString path = parent ? screen.path.mid(parent->path.size() + 1) : screen.path;
  std::vector<const AppScreen*> children;
  for (const AppScreen* other : built) {
    if (parentOf(*other, built) == &screen) children.push_back(other);
  }
  // "/schools/add" must be tried before "/schools/:id".
  std::stable_partition(children.begin(), children.end(), [&](const AppScreen* child) {
    return !child->path.mid(screen.path.size() + 1).startsWith(QLatin1Char(':'));
  });
  kit::Route route = screen.redirectTo.isEmpty() ? kit::Route{.path = path, .name = screen.name}
                                                 : kit::Route::alias(path, screen.redirectTo);
  route.transition = screen.transition;
  if (screen.build) {
    route.builder = [c = &container, build = screen.build](const kit::RouterState& state) {
      return build(*c, state);
    };
  }
  for (const AppScreen* child : children) route.routes.push_back(routeOf(*child, &screen, built, container));
  if (!screen.frame) return route;
  return kit::Route{.routes = {std::move(route)},
                    .shell = [c = &container, frame = screen.frame](const kit::RouterState&, QWidget* navigator) {
                      return frame(*c, navigator);
                    }};
}

}  // namespace

void AppScreens::setList(List l) {
  list() = l;
  ScreenAccessTable::setSource(&accessRows);
}

const std::vector<AppScreen>& AppScreens::all() {
  static const std::vector<AppScreen> screens = list() ? list()() : std::vector<AppScreen>{};
  return screens;
}

std::vector<kit::Route> AppScreens::routes(kit::ProviderContainer& container) {
  std::vector<const AppScreen*> built;
  for (const AppScreen& screen : all()) {
    if (screen.isBuilt()) built.push_back(&screen);
  }
  std::vector<kit::Route> table;
  for (const AppScreen* screen : built) {
    if (!parentOf(*screen, built)) table.push_back(routeOf(*screen, nullptr, built, container));
  }
  return table;
}

bool AppScreens::isBuilt(const QString& location) {
  const std::optional<kit::RouteLocation> parsed = kit::RouteLocation::parse(location);
  if (!parsed) return false;
  return std::any_of(all().begin(), all().end(), [&](const AppScreen& screen) {
    return screen.isBuilt() && ScreenAccessTable::matches(screen.path, parsed->path());
  });
}

bool AppScreens::declares(const QString& location) {
  const std::optional<kit::RouteLocation> parsed = kit::RouteLocation::parse(location);
  if (!parsed) return false;
  return std::any_of(all().begin(), all().end(), [&](const AppScreen& screen) {
    return ScreenAccessTable::matches(screen.path, parsed->path());
  });
}

namespace {
ScreenEntries::Check& check() {
  static ScreenEntries::Check c;
  return c;
}
}  // namespace

bool ScreenEntries::shows(const ScreenTarget& target) {
  return !target.isEmpty() && showsDeclared(target.location());
}

bool ScreenEntries::showsDeclared(const QString& path) {
  return check() ? check()(path) : AppScreens::isBuilt(path);
}

void ScreenEntries::setCheck(Check c) {
  check() = std::move(c);
}

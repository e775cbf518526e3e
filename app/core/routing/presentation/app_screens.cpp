/*
 * Turns the declared screens into the router's route table, the rows that access checks read, and
 * the answer to whether an entry may be shown. AppScreens::setList must run before the first read,
 * because the list is built once and then kept. From it, routes() takes the built screens, finds
 * the nearest parent of each and nests them recursively. ScreenEntries asks AppScreens::isBuilt
 * unless a check has replaced it.
 */
#include "core/routing/presentation/app_screens.h"

#include "kit/router_location.h"

#include <algorithm>
#include <map>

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

// `path` starts with `parent` and a '/' (checked without building that string: the table asks it for
// every pair of screens).
bool isBelow(const QString& path, const QString& parent) {
  // The '/' test keeps "/schoolsX" from counting as below "/schools". It also means "/" is parent
  // to nothing: for "/fees" the character at index 1 is 'f'.
  return path.size() > parent.size() && path.at(parent.size()) == QLatin1Char('/') && path.startsWith(parent);
}

// The built screen nearest above `screen`, or none.
const AppScreen* parentOf(const AppScreen& screen, const std::vector<const AppScreen*>& built) {
  const AppScreen* best = nullptr;
  for (const AppScreen* other : built) {
    // The longest matching path wins, so "/schools/:id/edit" goes under "/schools/:id" rather than
    // "/schools".
    if (isBelow(screen.path, other->path) && (!best || other->path.size() > best->path.size())) best = other;
  }
  return best;
}

// The built screens right below each built screen, in the order of `built`; the top ones under none.
using ChildScreens = std::map<const AppScreen*, std::vector<const AppScreen*>>;
ChildScreens childScreens(const std::vector<const AppScreen*>& built) {
  ChildScreens children;
  for (const AppScreen* screen : built) children[parentOf(*screen, built)].push_back(screen);
  return children;
}

kit::Route routeOf(const AppScreen& screen, const AppScreen* parent, const ChildScreens& below,
                   kit::ProviderContainer& container) {
  // A child's path is relative to its parent: "/schools/:id" has 12 characters, so mid(13) of
  // "/schools/:id/edit" leaves "edit".
  const QString path = parent ? screen.path.mid(parent->path.size() + 1) : screen.path;
  const auto found = below.find(&screen);
  std::vector<const AppScreen*> children = found == below.end() ? std::vector<const AppScreen*>{} : found->second;
  // "/schools/add" must be tried before "/schools/:id".
  std::stable_partition(children.begin(), children.end(), [&](const AppScreen* child) {
    // Only the first segment below this screen decides; within both halves the declaration order
    // stays.
    return !child->path.mid(screen.path.size() + 1).startsWith(QLatin1Char(':'));
  });
  kit::Route route = screen.redirectTo.isEmpty() ? kit::Route{.path = path, .name = screen.name}
                                                 : kit::Route::alias(path, screen.redirectTo);
  route.transition = screen.transition;
  if (screen.build) {
    // The builder outlives this call, so it holds its own copy of `build` but only the address of
    // the container, which must outlive the routes.
    route.builder = [c = &container, build = screen.build](const kit::RouterState& state) {
      return build(*c, state);
    };
  }
  for (const AppScreen* child : children) route.routes.push_back(routeOf(*child, &screen, below, container));
  if (!screen.frame) return route;
  // The shell has no path of its own and wraps the finished route, children included, so the frame
  // surrounds the whole subtree.
  return kit::Route{.routes = {std::move(route)},
                    .shell = [c = &container, frame = screen.frame](const kit::RouterState&, QWidget* navigator) {
                      return frame(*c, navigator);
                    }};
}

}  // namespace

void AppScreens::setList(List l) {
  list() = l;
  // Guard rows come from the same list as the routes, so unbuilt screens keep their access rules
  // too.
  ScreenAccessTable::setSource(&accessRows);
}

const std::vector<AppScreen>& AppScreens::all() {
  // Never changed after this, so pointers to its elements stay valid; routes() relies on that.
  static const std::vector<AppScreen> screens = list() ? list()() : std::vector<AppScreen>{};
  return screens;
}

std::vector<kit::Route> AppScreens::routes(kit::ProviderContainer& container) {
  std::vector<const AppScreen*> built;
  for (const AppScreen& screen : all()) {
    if (screen.isBuilt()) built.push_back(&screen);
  }
  const ChildScreens below = childScreens(built);
  std::vector<kit::Route> table;
  const auto top = below.find(nullptr);
  // Without a built screen there is no entry for the null parent, and the table stays empty.
  if (top == below.end()) return table;
  for (const AppScreen* screen : top->second) table.push_back(routeOf(*screen, nullptr, below, container));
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
  // The fallback parses the location, so a query or fragment does not affect the answer.
  return check() ? check()(path) : AppScreens::isBuilt(path);
}

void ScreenEntries::setCheck(Check c) {
  check() = std::move(c);
}

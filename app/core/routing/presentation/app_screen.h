#pragma once

#include "core/l10n/bi_text.h"
#include "core/routing/screen_access.h"
#include "core/theme/app_icon.h"
#include "kit/router_route.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;
namespace kit {
class ProviderContainer;
}

// The drawer's places for a leaf: its groups, in their order, then the common entries after the
// divider. Which roles get each group is the drawer's rule.
enum class DrawerGroupId { teaching, people, academics, documents, finance, campus, reports, administration, common };

enum class DrawerTone { standard, muted };

// Where a screen appears in the role drawer.
struct DrawerSlot {
  DrawerGroupId group = DrawerGroupId::common;
  int order = 0;                   // place in the group, ascending
  RoleSet roles = RoleSet::all();  // the role menus that hold it, within the roles of the group
  BiText label{};                  // empty: the screen's title
  DrawerTone tone = DrawerTone::standard;
  bool go = false;  // replaces the page stack instead of pushing onto it
};

// Builds the screen's page for a location; the router owns the page.
using ScreenBuilder = std::function<QWidget*(kit::ProviderContainer& container, const kit::RouterState& state)>;
// Builds a frame that stays in place around the screen and every screen below it; the frame places
// `navigator` (the stack of those pages) in its layout.
using ScreenFrameBuilder = std::function<QWidget*(kit::ProviderContainer& container, QWidget* navigator)>;

// One screen, declared once by its feature: everything the route table, the route guard, the drawer
// and every entry that leads to it need to know. Write it with designated initialisers:
//   {.path = "/settings", .name = "settings", .title = {"Settings", "सेटिंग्स"}, .icon = AppIcons::settings,
//    .drawer = {{.group = DrawerGroupId::common, .order = 20, .tone = DrawerTone::muted}},
//    .build = pageOf<SettingsPage>()}
// A screen without `build` is not built yet: it keeps its access rules, and every entry that leads
// to it stays hidden.
struct AppScreen {
  // Absolute; a segment ":id" binds the path parameter "id". A screen whose path continues another
  // screen's ("/schools/:id/edit" below "/schools/:id") stacks its page on that one's.
  QString path;
  QString name{};  // the route's name, for logs; navigation is always by path
  BiText title{};
  AppIcon icon{};
  ScreenAccess access{};
  std::vector<DrawerSlot> drawer{};
  kit::Transition transition = kit::Transition::slide();
  ScreenBuilder build{};
  QString redirectTo{};        // an alias: no page, always sends on to this location
  ScreenFrameBuilder frame{};  // see ScreenFrameBuilder
  // Where a location the guard let through goes instead when its page cannot be built from it (a
  // navigation without the value the page needs); none keeps it.
  std::function<std::optional<QString>(const kit::RouterState&)> sendOn{};

  bool isBuilt() const { return static_cast<bool>(build) || !redirectTo.isEmpty(); }
};

// The builder of a page made from the container alone.
template <class Page>
ScreenBuilder pageOf() {
  return [](kit::ProviderContainer& container, const kit::RouterState&) -> QWidget* { return new Page(container); };
}

// The builder of a page made from the container and the location (its static fromRoute).
template <class Page>
ScreenBuilder pageFromRoute() {
  return [](kit::ProviderContainer& container, const kit::RouterState& state) -> QWidget* {
    return Page::fromRoute(container, state);
  };
}

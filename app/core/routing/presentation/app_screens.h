#pragma once

#include "core/routing/presentation/app_screen.h"
#include "core/routing/presentation/screen_target.h"

#include <QString>

#include <functional>
#include <vector>

namespace kit {
class ProviderContainer;
}

// The declared screens of the whole application. The composition root (app/root) joins every
// feature's list and hands it in when the library loads; the route table, the guard's rows, the drawer
// and the entry check are all computed from it.
class AppScreens {
 public:
  using List = std::vector<AppScreen> (*)();
  static void setList(List list);

  // Every screen, built or not yet, in declaration order.
  static const std::vector<AppScreen>& all();
  // The route table of the built screens: a screen below another one becomes its child (literal
  // segments tried before ":id"), a screen with a frame becomes a shell around its subtree.
  static std::vector<kit::Route> routes(kit::ProviderContainer& container);
  // Whether a built screen (a page or an alias) answers the location's path.
  static bool isBuilt(const QString& location);
  // Whether a declared screen, built or not yet, answers the location's path.
  static bool declares(const QString& location);
};

// The one rule for entries (drawer leaves, chips, tiles, buttons, cards) that lead to a screen: the
// entry is shown only when that screen is built. AppScreens::isBuilt unless replaced.
class ScreenEntries {
 public:
  static bool shows(const ScreenTarget& target);
  // A drawer leaf, made from a declaration itself.
  static bool showsDeclared(const QString& path);
  // Tests hand in a check of their own (e.g. one that shows every entry); an empty one restores the
  // declarations'.
  using Check = std::function<bool(const QString& location)>;
  static void setCheck(Check check);
};

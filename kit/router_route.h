#pragma once

#include "kit/router_state.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace kit {

enum class TransitionKind { None, Slide, Fade };

// How a page enters (forward) and leaves again (reverse).
struct Transition {
  TransitionKind kind = TransitionKind::Slide;
  int forwardMs = 280;
  int reverseMs = 300;

  // Slides in from one full width to the right with an ease-out curve; the page below stays put.
  static Transition slide() { return {TransitionKind::Slide, 280, 300}; }
  // Fades in with an ease-in-out curve.
  static Transition fade() { return {TransitionKind::Fade, 400, 300}; }
  static Transition none() { return {TransitionKind::None, 0, 0}; }

  bool operator==(const Transition&) const = default;
};

// Builds a page; the router owns what it returns (a null widget shows the error page instead).
using PageBuilder = std::function<QWidget*(const RouterState&)>;
// Builds a shell's frame around `navigator`, the nested stack that shows the shell's child pages; the
// frame places `navigator` in its layout and so owns it.
using ShellBuilder = std::function<QWidget*(const RouterState&, QWidget* navigator)>;
// Another location to show instead, or nullopt to let the navigation proceed.
using RedirectHook = std::function<std::optional<QString>(const RouterState&)>;

// One entry of the route table. Write them with designated initialisers:
//   Route{.path = "/schools", .name = "schoolManagement", .builder = ..., .routes = {...}}
// Top-level paths are absolute ("/schools"); child paths are relative and may hold several segments
// ("list/admins"). A segment ":id" binds the path parameter "id". Siblings are tried in order, so a
// literal child declared before ":id" wins. Matching is case-sensitive.
struct Route {
  QString path{};
  QString name{};         // for logs and for pages that want it; navigation is always by location
  PageBuilder builder{};  // may be empty on a route that only redirects
  Transition transition = Transition::slide();
  RedirectHook redirect{};      // route-level redirect, asked after the top-level one
  std::vector<Route> routes{};  // children; their pages stack on top of this route's page
  // Set on a shell route: no path, page or redirect of its own; its children's paths read as if the
  // shell were absent, and their pages stack inside one frame. The frame is built with the state of
  // the page it is first built for, and enters with that page's transition (`transition` is unused).
  ShellBuilder shell{};

  bool isShell() const { return static_cast<bool>(shell); }

  // A route without a page that always sends the user to `target`.
  static Route alias(QString path, QString target) {
    return Route{.path = std::move(path),
                 .redirect = [target](const RouterState&) -> std::optional<QString> { return target; }};
  }
};

}  // namespace kit

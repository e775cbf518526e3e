#pragma once

#include "kit/router_location.h"
#include "kit/router_matcher.h"
#include "kit/router_route.h"
#include "kit/router_state.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QStackedWidget;
class QWidget;

namespace kit {

class RouterTransitions;

struct RouterConfig {
  std::vector<Route> routes;
  QString initialLocation = QStringLiteral("/");
  // Asked before every navigation (go, push, replace, the initial one) and again on refresh(), with the
  // target's state; its matchedLocation is the target's whole path. Unmatched locations are asked too.
  RedirectHook redirect;
  // Builds the page for a location that cannot be shown; RouterState::error says why. When empty, a
  // plain page with the reason and the location is shown.
  PageBuilder errorBuilder;
  // Redirects allowed for one navigation (top-level and route-level together); one more ends on the
  // error page, as does a redirect back to a location already visited in the same chain.
  int redirectLimit = 5;
};

// The application's router: matches locations against the route table and keeps the page stack in a
// stacked widget (view()). Pages are built when they enter the stack and deleted when they leave it;
// a covered page keeps its state. Navigation requested while the router is busy (from a builder, a
// redirect hook or a locationChanged slot) runs right after the current one.
class AppRouter : public QObject {
  Q_OBJECT
 public:
  // Throws std::invalid_argument when the route table is ill-formed (see RouteMatcher). Navigates to
  // the initial location before returning, so the first builders run before the router is handed out.
  explicit AppRouter(RouterConfig config, QObject* parent = nullptr);
  ~AppRouter() override;

  // The widget that shows the pages. The router owns it; placing it in a window's layout is fine.
  QWidget* view() const;
  // The router whose view holds `widget`, or nullptr.
  static AppRouter* of(const QWidget* widget);

  // Shows `location` in place of the whole stack: its routes' pages, parents first. Pages of parent
  // routes already on the stack at the same place stay as they are; the last page is rebuilt unless
  // location and navigation object are unchanged.
  void go(const QString& location, const QVariant& extra = {});
  // Puts the page of `location`'s innermost route on top; pop() returns to the page beneath. A page
  // inside a shell goes into the shell on top when it is the same shell, else into a new one.
  void push(const QString& location, const QVariant& extra = {});
  // Like push, but the new page takes the place of the top page.
  void replace(const QString& location, const QVariant& extra = {});
  // Puts a page without a route of its own on top (a lesson opened from its list): `build` makes it
  // now, the router owns it, it shares the location and state of the page beneath, and pop() returns
  // to that page.
  void pushPage(std::function<QWidget*()> build, Transition transition = Transition::slide());
  bool canPop() const;  // more than one page on the stack
  void pop();           // removes the top page; nothing when canPop() is false

  // Location of the top page: the whole location for the page a navigation targeted, the matched
  // location for a parent page uncovered by pop().
  QString currentLocation() const;
  RouterState currentState() const;  // the top page's state
  QList<RouterState> stack() const;  // every page's state, bottom first
  QWidget* currentPage() const;
  // Whether `widget` is a page on the stack or lies inside one: false once its page has been popped
  // or replaced, also while its leaving transition still shows it.
  bool holds(const QWidget* widget) const;

  // Animations only change what is painted during a transition, never the stack; tests turn them off.
  void setAnimationsEnabled(bool enabled);
  bool animationsEnabled() const;
  bool isAnimating() const;

  // Re-runs the redirect whenever `signal` of `sender` fires (the refresh signal).
  template <class Sender, class Signal>
  QMetaObject::Connection refreshOn(const Sender* sender, Signal signal) {
    return QObject::connect(sender, signal, this, &AppRouter::refresh);
  }

 public slots:
  // Asks the redirects again for the current location; a new location replaces the stack (as go),
  // none leaves every page as it is.
  void refresh();

 signals:
  void locationChanged(const QString& location);  // the top page's location differs from before
  void stackChanged();                            // after every navigation that changed the stack

 private:
  struct PageSpec;
  struct Node;
  struct Request;
  struct Resolution;
  struct ChainLink;
  using Nodes = std::vector<std::unique_ptr<Node>>;

  void _enqueue(Request request);
  void _process(const Request& request);
  Resolution _resolve(const QString& location, const QVariant& extra) const;
  Resolution _error(const QString& location, const QVariant& extra, const QString& reason) const;
  void _applyGo(const std::vector<PageSpec>& pages);
  void _applyPush(PageSpec page, bool replaceTop);
  void _applyPop();
  void _applyPushPage(const std::function<QWidget*()>& build, Transition transition);
  void _build(Nodes& level, Nodes& old, const std::vector<PageSpec>& pages, size_t from, size_t to,
              size_t depth, bool& reusing, QStackedWidget* host, Nodes& garbage);
  std::unique_ptr<Node> _newPage(const PageSpec& spec, QStackedWidget* host);
  std::unique_ptr<Node> _newShell(const Route* route, const RouterState& state, QStackedWidget* host);
  QWidget* _buildError(const RouterState& state) const;
  std::unique_ptr<Node> _detachTopPage();
  static void _pruneEmptyShells(Nodes& nodes, Nodes& garbage);
  std::vector<ChainLink> _topChain() const;
  void _commit(const std::vector<ChainLink>& before, const QString& locationBefore, Nodes garbage);

  RouterConfig m_config;
  RouteMatcher m_matcher;
  QPointer<QStackedWidget> m_view;
  RouterTransitions* m_transitions = nullptr;
  Nodes m_roots;
  std::vector<Request> m_pending;
  bool m_busy = false;
  quint64 m_pushCount = 0;
};

}  // namespace kit

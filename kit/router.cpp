/*
 * Turns navigation requests into edits of a tree of page and shell nodes, and shows that tree in
 * nested stacked widgets. Requests pass through a queue to _process, which resolves a location
 * into page specs where one is needed and hands the work to an _apply step. That step edits
 * m_roots and collects dropped nodes as garbage. _commit then compares the top chain from before
 * the edit with the new one, switches the visible widgets, starts at most one transition and emits
 * the signals. The old chain must therefore be taken before any edit, and dropped nodes must stay
 * alive until _commit has compared them.
 */
#include "kit/router.h"

#include "kit/async.h"
#include "kit/router_transitions.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

namespace kit {

namespace {

// Set on the view, so that of() can find the router by walking up from a widget inside it.
constexpr char kRouterProperty[] = "kitAppRouter";

// Calls a builder or hook; a thrown exception becomes `failure` instead of escaping into Qt.
template <class Fn>
auto guarded(Fn&& call, QString& failure) -> decltype(call()) {
  try {
    return call();
  } catch (...) {
    failure = describeException(std::current_exception());
    // The empty result is a null widget or an empty optional, so callers look at `failure` to tell
    // a throw from a builder that returned nothing.
    return {};
  }
}

QWidget* plainErrorPage(const RouterState& state) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* label = new QLabel(state.error + QLatin1Char('\n') + state.uri, page);
  // Keeps markup in the reason or the location from being rendered as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  return page;
}

}  // namespace

struct AppRouter::PageSpec {
  const Route* route = nullptr;      // nullptr: the error page
  std::vector<const Route*> shells;  // shells around the page, outermost first
  RouterState state;
  QString location;  // the location while this page is on top
};

// One entry of the stack. A node owns its child nodes but not its widgets: those belong to their
// Qt parents, and the QPointers turn null if a widget is deleted elsewhere. Dropping a node
// therefore does not remove its page from the screen; _commit does that.
struct AppRouter::Node {
  const Route* route = nullptr;  // page or shell route; nullptr for the error page
  bool isShell = false;
  bool fresh = false;  // built by the navigation being committed
  RouterState state;
  QString location;
  Transition transition;
  QPointer<QWidget> widget;            // the page, or the shell's frame
  QPointer<QStackedWidget> navigator;  // shells: the nested stack
  Nodes children;                      // shells: the nested pages, bottom first
};

struct AppRouter::Request {
  enum Kind { Go, Push, Replace, Pop, Refresh, PushPage } kind = Go;
  QString location;
  QVariant extra;
  std::function<QWidget*()> build{};  // PushPage
  Transition transition{};            // PushPage
};

struct AppRouter::Resolution {
  std::vector<PageSpec> pages;  // never empty
  // Decides whether refresh() replaces the stack. Redirect loops, failing hooks and exceeded
  // limits set it too, so that their error page is shown.
  bool redirected = false;
};

// One level of the path from the roots to the top page; `host` is the stacked widget that shows
// the node's widget.
struct AppRouter::ChainLink {
  QStackedWidget* host = nullptr;
  Node* node = nullptr;
};

// m_matcher is built from m_config.routes, so m_config must stay declared before it in the class.
AppRouter::AppRouter(RouterConfig config, QObject* parent)
    : QObject(parent),
      m_config(std::move(config)),
      m_matcher(m_config.routes),
      m_view(new QStackedWidget),
      m_transitions(new RouterTransitions(this)) {
  m_view->setProperty(kRouterProperty, QVariant::fromValue(static_cast<QObject*>(this)));
  // Runs to its end here, since nothing is queued or busy yet. A caller that connects to the
  // signals after construction has missed this navigation and must read currentLocation().
  go(m_config.initialLocation);
}

// Transitions end first, while their widgets still exist. Deleting the view deletes the pages
// inside it; if a parent widget has already deleted it, the QPointer is null and the delete does
// nothing.
AppRouter::~AppRouter() {
  m_transitions->finishAll();
  m_roots.clear();
  delete m_view.data();
}

QWidget* AppRouter::view() const {
  return m_view;
}

// The search starts at `widget` itself and takes the nearest marked ancestor, so with one router's
// view nested in another's the inner router is found.
AppRouter* AppRouter::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant router = w->property(kRouterProperty);
    if (router.isValid()) return qobject_cast<AppRouter*>(router.value<QObject*>());
  }
  return nullptr;
}

void AppRouter::go(const QString& location, const QVariant& extra) {
  _enqueue({Request::Go, location, extra});
}

void AppRouter::push(const QString& location, const QVariant& extra) {
  _enqueue({Request::Push, location, extra});
}

void AppRouter::replace(const QString& location, const QVariant& extra) {
  _enqueue({Request::Replace, location, extra});
}

void AppRouter::pushPage(std::function<QWidget*()> build, Transition transition) {
  _enqueue({.kind = Request::PushPage,
            .location = {},
            .extra = {},
            .build = std::move(build),
            .transition = transition});
}

void AppRouter::pop() {
  _enqueue({Request::Pop, {}, {}});
}

void AppRouter::refresh() {
  _enqueue({Request::Refresh, {}, {}});
}

// Counts pages across all levels and leaves shells out: a single shell holding two pages can pop.
bool AppRouter::canPop() const {
  return stack().size() > 1;
}

QString AppRouter::currentLocation() const {
  const auto chain = _topChain();
  return chain.empty() ? QString() : chain.back().node->location;
}

RouterState AppRouter::currentState() const {
  const auto chain = _topChain();
  return chain.empty() ? RouterState{} : chain.back().node->state;
}

QWidget* AppRouter::currentPage() const {
  const auto chain = _topChain();
  return chain.empty() ? nullptr : chain.back().node->widget.data();
}

// Shell frames are searched through but not matched, so a widget that belongs only to a frame,
// such as its navigation bar, gives false.
bool AppRouter::holds(const QWidget* widget) const {
  if (!widget) return false;
  const std::function<bool(const Nodes&)> search = [&](const Nodes& level) {
    for (const auto& node : level) {
      if (node->isShell) {
        if (search(node->children)) return true;
      } else if (node->widget && (node->widget == widget || node->widget->isAncestorOf(widget))) {
        return true;
      }
    }
    return false;
  };
  return search(m_roots);
}

// Walks depth first, so the pages of a shell appear at the shell's own place in the order.
QList<RouterState> AppRouter::stack() const {
  QList<RouterState> states;
  const std::function<void(const Nodes&)> collect = [&](const Nodes& level) {
    for (const auto& node : level) {
      if (node->isShell) {
        collect(node->children);
      } else {
        states.append(node->state);
      }
    }
  };
  collect(m_roots);
  return states;
}

void AppRouter::setAnimationsEnabled(bool enabled) {
  m_transitions->setEnabled(enabled);
  if (!enabled) m_transitions->finishAll();
}

bool AppRouter::animationsEnabled() const {
  return m_transitions->isEnabled();
}

bool AppRouter::isAnimating() const {
  return m_transitions->isRunning();
}

// Runs requests one at a time, in order. A call made while another is being processed only queues:
// a push() from a builder returns at once and runs after the current navigation has been
// committed, so no _apply step sees a half-edited tree.
void AppRouter::_enqueue(Request request) {
  m_pending.push_back(std::move(request));
  if (m_busy) return;
  m_busy = true;
  // Clears the flag even if an exception leaves the loop; otherwise later requests would be queued
  // and never run.
  struct Idle {
    bool& busy;
    ~Idle() { busy = false; }
  } idle{m_busy};
  while (!m_pending.empty()) {
    // Taken out of the queue before processing, because _process may append to m_pending and move
    // its elements.
    const Request next = std::move(m_pending.front());
    m_pending.erase(m_pending.begin());
    _process(next);
  }
}

void AppRouter::_process(const Request& request) {
  // Settles the previous transition before its widgets can be moved or dropped by this navigation.
  m_transitions->finishAll();
  if (!m_view) {
    qWarning("router: the view is gone; ignoring navigation to \"%s\"", qPrintable(request.location));
    return;
  }
  switch (request.kind) {
    case Request::Go: _applyGo(_resolve(request.location, request.extra).pages); break;
    case Request::Push:
    case Request::Replace:
      // Only the innermost page is pushed; the parent pages that _resolve also lists are left out,
      // unlike with go().
      _applyPush(_resolve(request.location, request.extra).pages.back(), request.kind == Request::Replace);
      break;
    case Request::Pop: _applyPop(); break;
    case Request::PushPage: _applyPushPage(request.build, request.transition); break;
    case Request::Refresh: {
      const auto chain = _topChain();
      if (chain.empty()) return;
      const Node* top = chain.back().node;
      // Hooks cannot change the tree under `top`, since navigation they request is queued. The
      // resolved pages are used only after a redirect, so otherwise no builder runs.
      Resolution resolution = _resolve(top->location, top->state.extra);
      if (resolution.redirected) _applyGo(resolution.pages);
      break;
    }
  }
}

// Yields one page without route or shells, which _build places at the root level. The path and
// query are filled in only if the location parses.
AppRouter::Resolution AppRouter::_error(const QString& location, const QVariant& extra,
                                        const QString& reason) const {
  PageSpec spec;
  spec.state.uri = location;
  if (const auto parsed = RouteLocation::parse(location)) {
    spec.state.path = parsed->path();
    spec.state.queryParameters = parsed->queryParameters();
    spec.state.queryParametersAll = parsed->queryParametersAll();
  }
  spec.state.extra = extra;
  spec.state.error = reason;
  // Error pages from here share this key, so in _build only the uri and extra tell two of them
  // apart.
  spec.state.pageKey = QStringLiteral("error");
  spec.location = location;
  Resolution resolution;
  resolution.pages.push_back(std::move(spec));
  return resolution;
}

// Each round parses the current location, matches it and asks the hooks. A redirect starts another
// round with the new target; otherwise the round ends in page specs or an error page.
AppRouter::Resolution AppRouter::_resolve(const QString& location, const QVariant& extra) const {
  QStringList visited;
  QString current = location;
  int redirects = 0;
  for (;;) {
    QString why;
    const auto parsed = RouteLocation::parse(current, &why);
    if (!parsed) {
      Resolution failed = _error(current, extra, why);
      failed.redirected = redirects > 0;
      return failed;
    }
    const QString uri = parsed->uri();
    // Compares normalized locations. With /a -> /b -> /a the third round finds "/a" in the list
    // and stops.
    if (visited.contains(uri)) {
      Resolution failed =
          _error(location, extra,
                 QStringLiteral("redirect loop: %1 -> %2").arg(visited.join(QStringLiteral(" -> ")), uri));
      failed.redirected = true;
      return failed;
    }
    visited.append(uri);

    const auto matches = m_matcher.match(*parsed);
    RouterState base;
    base.uri = uri;
    base.path = parsed->path();
    base.queryParameters = parsed->queryParameters();
    base.queryParametersAll = parsed->queryParametersAll();
    base.extra = extra;
    const MatchedRoute* leaf = nullptr;
    if (matches) {
      base.pathParameters = matches->pathParameters;
      for (const MatchedRoute& m : matches->routes) {
        // The last match that is not a shell is the page being navigated to.
        if (!m.route->isShell()) leaf = &m;
      }
    }

    // The global hook sees the whole path as matched location. For an unmatched location the
    // route's path and name stay unset.
    RouterState asked = base;
    asked.matchedLocation = base.path;
    if (leaf) {
      asked.fullPath = leaf->fullPath;
      asked.name = leaf->route->name;
    }
    QString failure;
    std::optional<QString> next;
    // A redirect to the location itself means "stay".
    const auto moves = [&](const std::optional<QString>& target) {
      // Checks both spellings: if "/a/" was asked for, its uri is "/a", and a hook that returns
      // either one stays.
      return target && *target != uri && *target != current;
    };
    if (m_config.redirect) next = guarded([&] { return m_config.redirect(asked); }, failure);
    // Dropping a target that does not move lets the route hooks below still be asked.
    if (!moves(next)) next.reset();
    if (matches) {
      for (const MatchedRoute& m : matches->routes) {
        // Hooks run in match order, and the first one that moves or fails ends the round.
        if (next || !failure.isEmpty()) break;
        if (!m.route->redirect) continue;
        RouterState routeState = base;
        routeState.matchedLocation = m.matchedLocation;
        routeState.fullPath = m.fullPath;
        routeState.name = m.route->name;
        next = guarded([&] { return m.route->redirect(routeState); }, failure);
        if (!moves(next)) next.reset();
      }
    }
    if (!failure.isEmpty()) {
      Resolution failed = _error(uri, extra, QStringLiteral("redirect failed: %1").arg(failure));
      failed.redirected = true;
      return failed;
    }
    if (next) {
      // With a limit of 5, the sixth redirect makes the count 6 and ends on the error page.
      if (++redirects > m_config.redirectLimit) {
        Resolution failed = _error(
            location, extra,
            QStringLiteral("more than %1 redirects: %2 -> %3")
                .arg(QString::number(m_config.redirectLimit), visited.join(QStringLiteral(" -> ")), *next));
        failed.redirected = true;
        return failed;
      }
      current = *next;
      continue;
    }

    // Tested only after the hooks, so that a global redirect can still rescue an unmatched
    // location. A match made up of shells alone also ends here.
    if (!leaf) {
      Resolution failed = _error(uri, extra, QStringLiteral("no route matches this location"));
      failed.redirected = redirects > 0;
      return failed;
    }
    if (!leaf->route->builder) {
      Resolution failed = _error(uri, extra, QStringLiteral("the route only redirects and did not redirect"));
      failed.redirected = redirects > 0;
      return failed;
    }

    Resolution resolution;
    resolution.redirected = redirects > 0;
    // Grows while the matches are walked, so each page copies just the shells that came before it.
    // For page A, shell S, page B, A gets none and B gets S.
    std::vector<const Route*> shells;
    for (const MatchedRoute& m : matches->routes) {
      if (m.route->isShell()) {
        shells.push_back(m.route);
        continue;
      }
      if (!m.route->builder) continue;  // a parent that only redirects has no page of its own
      PageSpec spec;
      spec.route = m.route;
      spec.shells = shells;
      spec.state = base;
      spec.state.matchedLocation = m.matchedLocation;
      spec.state.fullPath = m.fullPath;
      spec.state.name = m.route->name;
      // The key leaves out the query, so a parent page can be recognized again under a different
      // child or query.
      spec.state.pageKey = m.matchedLocation;
      // Only the target keeps its query: for "/a/b?x=1" with a page at "/a", the parent's location
      // is "/a".
      spec.location = &m == leaf ? uri : m.matchedLocation;
      resolution.pages.push_back(std::move(spec));
    }
    return resolution;
  }
}

// Does not return null: if the configured builder throws or returns nothing, the plain page is
// used.
QWidget* AppRouter::_buildError(const RouterState& state) const {
  if (m_config.errorBuilder) {
    QString failure;
    if (QWidget* page = guarded([&] { return m_config.errorBuilder(state); }, failure)) return page;
    qWarning("router: the error page failed to build: %s", qPrintable(failure));
  }
  return plainErrorPage(state);
}

// A failed builder still gives a node, with the reason in its state and an error page as its
// widget, so the stack keeps its depth.
std::unique_ptr<AppRouter::Node> AppRouter::_newPage(const PageSpec& spec, QStackedWidget* host) {
  auto node = std::make_unique<Node>();
  node->route = spec.route;
  node->state = spec.state;
  node->location = spec.location;
  node->transition = spec.route ? spec.route->transition : Transition::fade();
  node->fresh = true;
  QWidget* page = nullptr;
  if (spec.route) {
    QString failure;
    page = guarded([&] { return spec.route->builder(node->state); }, failure);
    if (!page) {
      node->state.error = failure.isEmpty() ? QStringLiteral("the page builder returned no page")
                                            : QStringLiteral("the page failed to build: %1").arg(failure);
    }
  }
  if (!page) page = _buildError(node->state);
  // The host becomes the widget's parent. The page is not made current here; _commit does that for
  // the top chain.
  host->addWidget(page);
  node->widget = page;
  return node;
}

// The frame builder receives an empty navigator and is expected to place it in its frame. Pages
// are added to the navigator later by the caller, which is why a navigator must exist even when
// the frame failed.
std::unique_ptr<AppRouter::Node> AppRouter::_newShell(const Route* route, const RouterState& state,
                                                      QStackedWidget* host) {
  auto node = std::make_unique<Node>();
  node->route = route;
  node->isShell = true;
  node->fresh = true;
  node->state = state;
  node->location = state.matchedLocation;
  auto* navigator = new QStackedWidget;
  node->navigator = navigator;
  QString failure;
  QWidget* frame = guarded([&] { return route->shell(state, navigator); }, failure);
  if (!frame) {
    // The pages inside still get a (hidden) home, so the stack stays whole behind the error page.
    node->state.error = failure.isEmpty() ? QStringLiteral("the shell builder returned no frame")
                                          : QStringLiteral("the shell failed to build: %1").arg(failure);
    frame = _buildError(node->state);
    navigator->setParent(frame);
    navigator->hide();
  } else if (!navigator->parent()) {
    qWarning("router: a shell frame did not take its navigator; the shell's pages stay hidden");
    // Gives the navigator an owner, so that it is deleted together with the frame.
    navigator->setParent(frame);
  }
  host->addWidget(frame);
  node->widget = frame;
  return node;
}

// Turns pages [from, to) into the nodes of one level, moving nodes over from `old` where they
// match by position. The first mismatch clears `reusing`, which is shared by all levels, so
// everything after it is built anew: going from A, B, C to A, X, C keeps A and builds X and C.
// Reused slots in `old` are left null; what remains there is for the caller to discard.
void AppRouter::_build(Nodes& level, Nodes& old, const std::vector<PageSpec>& pages, size_t from, size_t to,
                       size_t depth, bool& reusing, QStackedWidget* host, Nodes& garbage) {
  size_t index = 0;
  // `i` counts pages while `index` counts nodes of this level; they differ because one shell node
  // can cover several pages.
  for (size_t i = from; i < to; ++index) {
    const PageSpec& spec = pages[i];
    std::unique_ptr<Node>* candidate = reusing && index < old.size() && old[index] ? &old[index] : nullptr;
    if (spec.shells.size() > depth) {
      const Route* shellRoute = spec.shells[depth];
      // Neighbouring pages in the same shell share one node. With shells none, S, S at depth 0,
      // this level gets a page and then one shell holding two pages.
      size_t end = i + 1;
      while (end < to && pages[end].shells.size() > depth && pages[end].shells[depth] == shellRoute) ++end;
      std::unique_ptr<Node> shell;
      Nodes oldChildren;
      if (candidate && (*candidate)->isShell && (*candidate)->route == shellRoute) {
        shell = std::move(*candidate);
        // The children are moved out so that the recursion can refill the kept shell from an empty
        // list.
        oldChildren = std::move(shell->children);
        shell->children.clear();
      } else {
        reusing = false;
        shell = _newShell(shellRoute, spec.state, host);
      }
      _build(shell->children, oldChildren, pages, i, end, depth + 1, reusing, shell->navigator, garbage);
      // The shell stays, but its pages that were not reused have to go.
      for (auto& child : oldChildren) {
        if (child) garbage.push_back(std::move(child));
      }
      level.push_back(std::move(shell));
      i = end;
      continue;
    }
    // Measured against the whole list, not `to`, so only the final page counts as innermost. Pages
    // beneath it are kept on route and key alone; the final one also needs the same uri and extra.
    const bool innermost = i + 1 == pages.size();
    const Node* c = candidate ? candidate->get() : nullptr;
    const bool same = c && !c->isShell && c->widget && c->route == spec.route &&
                      c->state.pageKey == spec.state.pageKey &&
                      (!innermost || (c->state.uri == spec.state.uri && c->state.extra == spec.state.extra));
    if (same) {
      level.push_back(std::move(*candidate));
      // A kept page may change its role: one opened as "/a?x=1" that is now the parent of "/a/b"
      // has the location "/a".
      level.back()->location = spec.location;
    } else {
      reusing = false;
      level.push_back(_newPage(spec, host));
    }
    ++i;
  }
}

void AppRouter::_applyGo(const std::vector<PageSpec>& pages) {
  const auto before = _topChain();
  const QString locationBefore = currentLocation();
  // Moving the owning pointers leaves the nodes at their addresses, so `before` stays valid and
  // _commit can recognize the reused ones. While builders run, m_roots holds only what has been
  // placed so far.
  Nodes old = std::move(m_roots);
  m_roots.clear();
  Nodes garbage;
  bool reusing = true;
  _build(m_roots, old, pages, 0, pages.size(), 0, reusing, m_view, garbage);
  for (auto& node : old) {
    if (node) garbage.push_back(std::move(node));
  }
  _commit(before, locationBefore, std::move(garbage));
}

void AppRouter::_applyPush(PageSpec page, bool replaceTop) {
  const auto before = _topChain();
  const QString locationBefore = currentLocation();
  Nodes garbage;
  // Detached before the new page is placed, but an emptied shell is left standing so that a
  // replacement for the same shell can move into it.
  if (replaceTop && !m_roots.empty()) garbage.push_back(_detachTopPage());

  // Makes each pushed page distinct: "/a" becomes "/a#1" on the first push. A later go() to "/a"
  // thus does not mistake it for its own page.
  page.state.pageKey = QStringLiteral("%1#%2").arg(page.state.pageKey).arg(++m_pushCount);
  Nodes* level = &m_roots;
  QStackedWidget* host = m_view;
  size_t depth = 0;
  // Goes down the top shells as long as they match. If S and then T are on top and the page wants
  // S and then U, it enters S and the loop below builds U.
  while (depth < page.shells.size() && !level->empty() && level->back()->isShell &&
         level->back()->route == page.shells[depth]) {
    Node* shell = level->back().get();
    level = &shell->children;
    host = shell->navigator;
    ++depth;
  }
  for (; depth < page.shells.size(); ++depth) {
    auto shell = _newShell(page.shells[depth], page.state, host);
    Node* added = shell.get();
    level->push_back(std::move(shell));
    level = &added->children;
    host = added->navigator;
  }
  level->push_back(_newPage(page, host));

  // A replaced page may have been the last one of its shell.
  _pruneEmptyShells(m_roots, garbage);
  _commit(before, locationBefore, std::move(garbage));
}

void AppRouter::_applyPop() {
  // Keeps at least one page on the stack and meets _detachTopPage's need for a non-empty tree.
  if (!canPop()) return;
  const auto before = _topChain();
  const QString locationBefore = currentLocation();
  Nodes garbage;
  garbage.push_back(_detachTopPage());
  // The popped page may have been the last one of its shell (and that shell the last of its own).
  _pruneEmptyShells(m_roots, garbage);
  _commit(before, locationBefore, std::move(garbage));
}

// No location is resolved, so no redirect is asked; the new node copies the route, state and
// location of the page beneath. Nothing happens when there is no page on top.
void AppRouter::_applyPushPage(const std::function<QWidget*()>& build, Transition transition) {
  const auto before = _topChain();
  if (before.empty() || before.back().node->isShell || !before.back().host) return;
  const QString locationBefore = currentLocation();
  const Node* top = before.back().node;
  auto node = std::make_unique<Node>();
  node->route = top->route;
  node->state = top->state;
  node->state.pageKey = QStringLiteral("%1#%2").arg(top->state.pageKey).arg(++m_pushCount);
  node->location = top->location;
  node->transition = transition;
  node->fresh = true;
  QString failure;
  // An empty `build` is treated like a builder that returned nothing and gives an error page.
  QWidget* page = build ? guarded([&] { return build(); }, failure) : nullptr;
  if (!page) {
    node->state.error = failure.isEmpty() ? QStringLiteral("the page builder returned no page")
                                          : QStringLiteral("the page failed to build: %1").arg(failure);
    page = _buildError(node->state);
  }
  before.back().host->addWidget(page);
  node->widget = page;
  // The top page's level: the innermost shell's pages, or the roots.
  Nodes* level = &m_roots;
  while (level->back()->isShell && !level->back()->children.empty()) level = &level->back()->children;
  level->push_back(std::move(node));
  // The empty garbage tells _commit that the page beneath is only covered, not dropped.
  _commit(before, locationBefore, {});
}

void AppRouter::_pruneEmptyShells(Nodes& nodes, Nodes& garbage) {
  for (auto it = nodes.begin(); it != nodes.end();) {
    // Children go first, so a shell that loses its last inner shell is removed in the same pass.
    if ((*it)->isShell) _pruneEmptyShells((*it)->children, garbage);
    if ((*it)->isShell && (*it)->children.empty()) {
      garbage.push_back(std::move(*it));
      it = nodes.erase(it);
    } else {
      ++it;
    }
  }
}

// Needs a non-empty m_roots. Only the node leaves the tree; its widget stays in its host until
// _commit deals with it.
std::unique_ptr<AppRouter::Node> AppRouter::_detachTopPage() {
  Nodes* level = &m_roots;
  while (level->back()->isShell && !level->back()->children.empty()) level = &level->back()->children;
  std::unique_ptr<Node> top = std::move(level->back());
  level->pop_back();
  return top;
}

// Lists the top node of each level, outermost first, normally ending in a page. The pointers do
// not own the nodes and hold only while the nodes live.
std::vector<AppRouter::ChainLink> AppRouter::_topChain() const {
  std::vector<ChainLink> chain;
  const Nodes* level = &m_roots;
  QStackedWidget* host = m_view;
  while (!level->empty()) {
    Node* node = level->back().get();
    chain.push_back({host, node});
    if (!node->isShell) break;
    host = node->navigator;
    level = &node->children;
  }
  return chain;
}

void AppRouter::_commit(const std::vector<ChainLink>& before, const QString& locationBefore, Nodes garbage) {
  const auto after = _topChain();
  // Every level is switched, since a new shell's inner stack must show its top page too.
  for (const ChainLink& link : after) {
    if (link.host && link.node->widget) link.host->setCurrentWidget(link.node->widget);
  }

  // Where the old and the new top chains part is the one place a transition plays.
  size_t depth = 0;
  while (depth < before.size() && depth < after.size() && before[depth].node == after[depth].node) ++depth;
  // With S, P1 before and S, P2 after, the chains part at depth 1: P1 leaves and P2 enters inside
  // S's navigator.
  Node* outgoing = depth < before.size() ? before[depth].node : nullptr;
  Node* incoming = depth < after.size() ? after[depth].node : nullptr;
  bool outgoingDropped = false;
  for (const auto& node : garbage) outgoingDropped = outgoingDropped || node.get() == outgoing;

  for (const auto& node : garbage) {
    if (node.get() == outgoing || !node->widget) continue;
    if (auto* host = qobject_cast<QStackedWidget*>(node->widget->parentWidget()))
      host->removeWidget(node->widget);
    node->widget->hide();
    // Deletion is deferred because the navigation may have been started from an event handler of
    // this very page.
    node->widget->deleteLater();
  }

  if (outgoing && incoming && outgoing->widget) {
    // The chains are equal up to this depth, so both widgets belong to the same host.
    QStackedWidget* host = after[depth].host;
    if (outgoingDropped && host) host->removeWidget(outgoing->widget);
    // Only uncovering an existing page after a drop runs backward, and it then uses the transition
    // of the page that leaves. A push or a newly built page runs forward with its own.
    const bool forward = incoming->fresh || !outgoingDropped;
    const std::function<Transition(const Node*)> transitionOf = [&](const Node* node) {
      if (!node->isShell) return node->transition;
      // A shell moves with the transition of the page on top inside it.
      return node->children.empty() ? Transition::slide() : transitionOf(node->children.back().get());
    };
    m_transitions->run(host, outgoing->widget, incoming->widget, transitionOf(forward ? incoming : outgoing),
                       forward, outgoingDropped);
  } else if (outgoing && outgoingDropped && outgoing->widget) {
    outgoing->widget->hide();
    outgoing->widget->deleteLater();
  }

  const std::function<void(Nodes&)> settle = [&](Nodes& nodes) {
    for (auto& node : nodes) {
      // Left set, the flag would make a later pop back to this page count as forward.
      node->fresh = false;
      settle(node->children);
    }
  };
  settle(m_roots);

  // Garbage is checked as well, because pages beneath the top can be dropped while the top chain
  // stays the same.
  const bool changed = before.size() != after.size() || !garbage.empty() || outgoing != incoming;
  // Slots that navigate here only queue their request, so the location read next still belongs to
  // this navigation.
  if (changed) emit stackChanged();
  const QString location = currentLocation();
  if (location != locationBefore) emit locationChanged(location);
}

}  // namespace kit

// The meta-object code of its QObject headers is compiled with this file: on its own it would parse the Qt
// headers again.
#include "moc_router.cpp"

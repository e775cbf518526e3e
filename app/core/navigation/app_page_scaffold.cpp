/*
 * Frames a page with an app bar, a drawer overlay and a floating button, and keeps them in step
 * with the route and the session. refresh is the centre: it runs on session and stack changes,
 * reparenting, polish and show, and rebuilds the bar on its first run or when location, chrome or
 * sign-in differs from the last values. App-bar widgets supplied by the page move between the bar
 * and a hidden holder, so they survive a rebuild. The drawer is made anew on each opening, and
 * m_drawer is set only while it is open. Back requests use the state left by the last refresh.
 */
#include "core/navigation/app_page_scaffold.h"

#include "core/theme/app_tokens.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_navigation_drawer.h"
#include "core/navigation/back_request.h"
#include "core/navigation/common_app_bar.h"
#include "core/navigation/common_back_button.h"
#include "core/navigation/signed_in_home.h"
#include "core/routing/route_guard.h"
#include "kit/provider.h"
#include "kit/router.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
constexpr int kFabMargin = 16;
constexpr int kDrawerEdgeRoom = 56;
constexpr QRgb kScrim = AppColors::scrim;

}  // namespace

// Gives nothing when no router is found for `context`, and "/" when the router's matched location
// is empty. refresh treats both as "/", so a frame outside any router shows no chrome.
std::optional<QString> resolveAppRouteLocation(const QWidget* context) {
  const kit::AppRouter* router = kit::AppRouter::of(context);
  if (!router) return std::nullopt;
  const QString matched = router->currentState().matchedLocation;
  return matched.isEmpty() ? QStringLiteral("/") : matched;
}

// The open drawer over a dark scrim; a tap on the scrim or Escape closes it.
class AppPageScaffold::DrawerOverlay : public QWidget {
 public:
  explicit DrawerOverlay(AppPageScaffold* frame) : QWidget(frame), m_frame(frame) {
    setObjectName(QStringLiteral("drawerOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    m_drawer = new AppNavigationDrawer(frame->m_container, this);
    connect(m_drawer, &AppNavigationDrawer::leafActivated, this, [this] { m_frame->closeDrawer(); });
    place();
  }

  AppNavigationDrawer* drawer() const { return m_drawer; }

  // Leaves at least 56 px of scrim beside the drawer to tap: a frame 400 px wide gives the full
  // 304, one of 320 gives 264, and one narrower than 56 gives 0 instead of a negative width.
  void place() {
    setGeometry(m_frame->rect());
    m_drawer->setGeometry(0, 0, std::min(AppNavigationDrawer::kWidth, std::max(0, width() - kDrawerEdgeRoom)),
                          height());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(kScrim));
  }
  void mousePressEvent(QMouseEvent* event) override {
    // A press inside the drawer that no child takes bubbles up to here, so its position is tested.
    // The base class is not called, which keeps the press from going on to the frame.
    if (!m_drawer->geometry().contains(event->position().toPoint())) m_frame->closeDrawer();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      m_frame->closeDrawer();
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  AppPageScaffold* m_frame;
  AppNavigationDrawer* m_drawer;
};

AppPageScaffold::AppPageScaffold(kit::ProviderContainer& container, BiText title, QWidget* body, Options options,
                                 QWidget* parent)
    : QWidget(parent), m_container(container), m_title(std::move(title)), m_body(body), m_options(std::move(options)) {
  setObjectName(QStringLiteral("appPageScaffold"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, m_options.backgroundColor);
  setPalette(palette);

  m_layout = new QVBoxLayout(this);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(0);
  m_bodyArea = new QWidget(this);
  m_bodyArea->setObjectName(QStringLiteral("scaffoldBody"));
  auto* bodyLayout = new QVBoxLayout(m_bodyArea);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  bodyLayout->setSpacing(0);
  if (body) bodyLayout->addWidget(body);
  m_layout->addWidget(m_bodyArea, 1);
  if (m_options.bottomNavigationBar) m_layout->addWidget(m_options.bottomNavigationBar);

  // App-bar parts live with the frame while no bar shows them, so a rebuilt bar finds them again. They
  // wait in a hidden holder rather than being hidden themselves: a part its page hid, or shows while
  // no bar is there, keeps that state, and the frame never has to guess which hide was the page's.
  m_parking = new QWidget(this);
  m_parking->setObjectName(QStringLiteral("scaffoldAppBarParking"));
  m_parking->hide();
  _parkAppBarParts();
  if (QWidget* fab = m_options.floatingActionButton) {
    fab->setParent(this);
    fab->raise();
  }

  m_container.listen(authSessionProvider, this, [this] { refresh(); });
  refresh();
}

AppPageScaffold::~AppPageScaffold() = default;

AppPageScaffold* AppPageScaffold::fill(QWidget* page, kit::ProviderContainer& container, BiText title,
                                       QWidget* body, Options options) {
  auto* frame = new AppPageScaffold(container, std::move(title), body, std::move(options), page);
  if (page) {
    // Qt refuses a second layout on a widget, so the old one goes first. Deleting a layout leaves
    // the widgets it managed alive as children of the page.
    delete page->layout();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(frame);
  }
  return frame;
}

bool AppPageScaffold::shouldUseChrome(const QString& location) {
  return location != QStringLiteral("/") && location != QStringLiteral("/login");
}

AppPageScaffold* AppPageScaffold::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* frame = qobject_cast<const AppPageScaffold*>(w)) return const_cast<AppPageScaffold*>(frame);
  }
  return nullptr;
}

void AppPageScaffold::setTitle(BiText title) {
  m_title = std::move(title);
  if (m_appBar) m_appBar->setTitle(m_title);
}

QString AppPageScaffold::title() const {
  return m_title.text();
}

bool AppPageScaffold::hasDrawer() const {
  return m_chrome && m_options.showDrawer && m_signedIn;
}

void AppPageScaffold::openDrawer() {
  if (!hasDrawer() || m_drawer) return;
  m_drawer = new DrawerOverlay(this);
  m_drawer->show();
  m_drawer->raise();
  m_drawer->setFocus();
}

void AppPageScaffold::closeDrawer() {
  if (!m_drawer) return;
  DrawerOverlay* overlay = m_drawer;
  // Cleared before hiding, so anything that runs during hide() already sees the drawer as closed.
  // Deletion is deferred because the call can come from the overlay's own press or key handler, or
  // from a row inside it.
  m_drawer = nullptr;
  overlay->hide();
  overlay->deleteLater();
}

bool AppPageScaffold::isDrawerOpen() const {
  return m_drawer != nullptr;
}

AppNavigationDrawer* AppPageScaffold::drawer() const {
  return m_drawer ? m_drawer->drawer() : nullptr;
}

bool AppPageScaffold::interceptsBack() const {
  return m_options.showBackButton && !CommonBackButton::isHomeRoute(m_location);
}

bool AppPageScaffold::handleBackRequest() {
  if (!interceptsBack()) return false;
  kit::AppRouter* router = kit::AppRouter::of(this);
  if (router && router->canPop()) {
    router->pop();
  } else {
    _goHomeOfLastUser();
  }
  // True even when _goHomeOfLastUser finds no router or no home, so the request is not passed on
  // to the default.
  return true;
}

void AppPageScaffold::_goHomeOfLastUser() {
  // The user of the last rebuild, as the frame last showed them.
  kit::AppRouter* router = kit::AppRouter::of(this);
  if (router && !m_lastHome.isEmpty()) router->go(m_lastHome);
}

void AppPageScaffold::refresh() {
  const QString location = resolveAppRouteLocation(this).value_or(QStringLiteral("/"));
  const bool chrome = shouldUseChrome(location) && !m_options.embedded;
  const AuthSessionState& session = sessionState(m_container);
  const bool signedIn = session.user.has_value();
  m_lastHome = signedInHome(&session).value_or(QString());
  _watchRouter();

  // The first run counts as changed whatever the values, since m_built is still false; this is
  // what creates the first bar.
  const bool changed = !m_built || location != m_location || chrome != m_chrome || signedIn != m_signedIn;
  // Stored before the rebuild, because _rebuildChrome, hasDrawer and a drawer reopened there read
  // these members.
  m_location = location;
  m_chrome = chrome;
  m_signedIn = signedIn;
  if (changed) {
    _rebuildChrome();
  } else if (m_appBar) {
    m_appBar->refresh();
  }
  if (!hasDrawer()) closeDrawer();
  m_built = true;
}

void AppPageScaffold::_parkAppBarParts() {
  for (QWidget* action : m_options.actions) {
    if (action) action->setParent(m_parking);
  }
  if (m_options.bottom) m_options.bottom->setParent(m_parking);
}

void AppPageScaffold::_rebuildChrome() {
  // Remembered because closeDrawer() clears m_drawer: a drawer that was open is opened again,
  // built for the new location, provided hasDrawer() still holds.
  const bool hadDrawer = m_drawer != nullptr;
  closeDrawer();
  if (m_appBar) {
    // The page's own app-bar widgets outlive the bar that showed them.
    _parkAppBarParts();
    delete m_appBar;
    m_appBar = nullptr;
  }
  if (m_chrome) {
    CommonAppBarOptions bar{.showBackButton = m_options.showBackButton,
                            .showMenuButton = m_options.showDrawer && m_signedIn,
                            .showLogout = m_options.showLogout && m_signedIn,
                            .actions = m_options.actions,
                            .bottom = m_options.bottom};
    m_appBar = new CommonAppBar(m_container, m_title, bar, this);
    connect(m_appBar, &CommonAppBar::menuRequested, this, &AppPageScaffold::openDrawer);
    // Moving to the bar leaves a widget hidden until shown; the ones their page hid stay hidden.
    const auto showUnlessHiddenByPage = [](QWidget* widget) {
      // Hidden alone proves nothing, as reparenting hides too; hidden together with the explicit
      // mark means that hide() was called on the widget.
      if (widget && !(widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide)))
        widget->show();
    };
    for (QWidget* action : m_options.actions) showUnlessHiddenByPage(action);
    showUnlessHiddenByPage(m_options.bottom);
    m_layout->insertWidget(0, m_appBar);
  }
  if (hadDrawer && hasDrawer()) openDrawer();
  _placeOverlays();
}

void AppPageScaffold::_watchRouter() {
  kit::AppRouter* router = kit::AppRouter::of(this);
  if (router == m_router.data()) return;
  // The old router is dropped first, or its stackChanged would go on refreshing a frame that has
  // moved to another. The early return above keeps repeated refreshes from connecting to the same
  // router twice.
  if (m_router) disconnect(m_router, nullptr, this, nullptr);
  m_router = router;
  if (router) connect(router, &kit::AppRouter::stackChanged, this, &AppPageScaffold::refresh);
}

void AppPageScaffold::_placeOverlays() {
  if (QWidget* fab = m_options.floatingActionButton) {
    const QSize size = fab->sizeHint().expandedTo(fab->minimumSize());
    const QRect area = m_bodyArea->geometry();
    // QRect::right() is left + width - 1, hence the + 1. For a body area 400 px wide and 600 high
    // at (0, 56), a 56 px square button lands at x = 400 - 16 - 56 = 328 and y = 656 - 16 - 56 =
    // 584.
    fab->setGeometry(area.right() + 1 - kFabMargin - size.width(),
                     area.bottom() + 1 - kFabMargin - size.height(), size.width(), size.height());
    fab->raise();
  }
  if (m_drawer) {
    m_drawer->place();
    m_drawer->raise();
  }
}

void AppPageScaffold::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The body area's geometry is set by the layout during this resize; place overlays after it.
  m_layout->activate();
  _placeOverlays();
}

void AppPageScaffold::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ParentChange) refresh();
  QWidget::changeEvent(event);
}

bool AppPageScaffold::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Polish:
    case QEvent::Show: refresh(); break;
    case QEvent::LayoutRequest: _placeOverlays(); break;
    default: break;
  }
  return QWidget::event(event);
}

void AppPageScaffold::keyPressEvent(QKeyEvent* event) {
  // Serves the case where the focus is in the frame but outside the overlay, whose own handler
  // takes Escape first.
  if (event->key() == Qt::Key_Escape && m_drawer) {
    closeDrawer();
    return;
  }
  QWidget::keyPressEvent(event);
}

void AppPageScaffold::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::BackButton) {
    requestBack(this);
    // Accepted so the press stops here; a parent such as AppChromeHost, which answers the same
    // button, would otherwise ask for back a second time.
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

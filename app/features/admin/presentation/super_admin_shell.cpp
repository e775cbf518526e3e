/*
 * Frames the admin console: an app bar on top, the navigator's pages below, and the sidebar either
 * fixed beside them or, in a narrow window, in a drawer over them. Users without a console role
 * get an "Access Denied" page instead. Changes of window size, session, language, router stack and
 * parent all lead to refresh(), which reads the state anew and updates the title and sidebars. It
 * calls _layoutFor() only when access or width class has changed. The drawer exists only while it
 * is open.
 */
#include "features/admin/presentation/super_admin_shell.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/l10n/bi_text.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/admin_routes.h"
#include "core/theme/app_tokens.h"
#include "core/theme/app_fonts.h"
#include "core/ui/window_resize_watcher.h"
#include "features/admin/presentation/admin_nav_config.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/brand_text.h"
#include "features/admin/presentation/super_admin_sidebar.h"
#include "kit/provider.h"
#include "kit/router.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr QRgb kAppBar = AppColors::appBar;
constexpr int kAppBarHeight = 56;
// The strip of scrim kept free beside the drawer's sidebar, so that there is somewhere to tap to
// close it.
constexpr int kDrawerEdgeRoom = 56;

bool isConsoleRole(UserRole role) {
  return role == UserRole::superAdmin || role == UserRole::ngoAdmin;
}

// Fills its own rectangle with one colour (the bar, the page area).
class Backdrop : public QWidget {
 public:
  explicit Backdrop(QColor color, QWidget* parent = nullptr) : QWidget(parent), m_color(color) {}

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_color); }

 private:
  QColor m_color;
};

}  // namespace

// The sidebar over a dark scrim; a tap on the scrim or Escape closes it, and so does choosing a section.
class SuperAdminShell::Drawer : public QWidget {
 public:
  Drawer(SuperAdminShell* shell, kit::ProviderContainer& container, const QString& location)
      : QWidget(shell), m_shell(shell) {
    setObjectName(QStringLiteral("consoleDrawer"));
    // Needed for Escape: keyPressEvent() is reached only if the drawer can hold the focus that
    // openDrawer() gives it.
    setFocusPolicy(Qt::StrongFocus);
    m_sidebar = new SuperAdminSidebar(
        container, location, [shell] { shell->closeDrawer(); }, this);
    place();
  }

  SuperAdminSidebar* sidebar() const { return m_sidebar; }

  // The drawer belongs to no layout, so its geometry is set by hand, here and on each resize of
  // the shell. The sidebar gives way to the free strip: in a shell 300 px wide it gets at most 244
  // px, and at 40 px it gets 0 rather than -16.
  void place() {
    setGeometry(m_shell->rect());
    m_sidebar->setGeometry(0, 0, std::min(kSidebarWidth, std::max(0, width() - kDrawerEdgeRoom)), height());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), AppColors::color(AppColors::scrim));
  }
  void mousePressEvent(QMouseEvent* event) override {
    // A press that the sidebar's own widgets do not handle is passed up to here, so its position
    // has to be tested; only one beside the sidebar closes the drawer.
    if (!m_sidebar->geometry().contains(event->position().toPoint())) m_shell->closeDrawer();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      m_shell->closeDrawer();
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  SuperAdminShell* m_shell;
  SuperAdminSidebar* m_sidebar;
};

// Builds both faces of the shell, console and denied page, in a stacked layout that shows one at a
// time. `navigator` may be null, in which case the area beside the sidebar stays empty.
SuperAdminShell::SuperAdminShell(kit::ProviderContainer& container, QWidget* navigator, QWidget* parent)
    : QWidget(parent), m_container(container), m_navigator(navigator) {
  setObjectName(QStringLiteral("superAdminShell"));
  m_modes = new QStackedLayout(this);

  m_console = new QWidget;
  auto* column = new QVBoxLayout(m_console);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_appBar = new Backdrop(QColor::fromRgba(kAppBar));
  m_appBar->setObjectName(QStringLiteral("consoleAppBar"));
  m_appBar->setFixedHeight(kAppBarHeight);
  auto* bar = new QHBoxLayout(m_appBar);
  bar->setContentsMargins(AppSpace::s, 0, AppSpace::l, 0);
  bar->setSpacing(AppSpace::s);
  // The app bar's menu button in the narrow layout.
  m_menuButton = new IconButton(AppIcons::menu, BiText("Menu", "मेनू"), [this] { openDrawer(); },
                                {.color = AppColors::onDark,
                                 .hover = IconButtonHover::onDark,
                                 .iconSize = 24,
                                 .boxSize = 48,
                                 .inset = 4,
                                 .fixedSize = true,
                                 .focus = Qt::StrongFocus,
                                 .name = QStringLiteral("consoleMenuButton")});
  bar->addWidget(m_menuButton);
  m_title =
      new BrandText(BiText(), AppType::title.sized(20).textScaleOnly(), AppColors::color(AppColors::onDark));
  m_title->setObjectName(QStringLiteral("consoleTitle"));
  bar->addWidget(m_title, 1);
  column->addWidget(m_appBar);

  auto* body = new Backdrop(AppColors::color(AppColors::pageBackground));
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  m_sidebar = new SuperAdminSidebar(container, m_location);
  m_sidebar->setFixedWidth(kSidebarWidth);
  row->addWidget(m_sidebar);
  if (m_navigator) row->addWidget(m_navigator, 1);
  column->addWidget(body, 1);
  m_modes->addWidget(m_console);

  m_deniedPage = new Backdrop(AppColors::color(AppColors::pageBackground));
  m_deniedPage->setObjectName(QStringLiteral("accessDenied"));
  auto* deniedLayout = new QVBoxLayout(m_deniedPage);
  auto* denied =
      new BrandText(BiText("Access Denied", "पहुँच अस्वीकृत"), AppTypeRole{18, 500, AppTypeScaling::textOnly},
                    AppColors::color(AppColors::onSurface));
  denied->setObjectName(QStringLiteral("accessDeniedText"));
  denied->setAlignment(Qt::AlignCenter);
  deniedLayout->addWidget(denied, 0, Qt::AlignCenter);
  m_modes->addWidget(m_deniedPage);

  // Wide or narrow is judged by the window's width, not the shell's own, so the window has to be
  // watched; resizeEvent() alone only fits the drawer.
  new WindowResizeWatcher(this, [this] { refresh(); });
  kit::subscribe(this, &m_container.read(authSessionProvider), [this] { refresh(); });
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { refresh(); });
  // Has to come last: it writes to the title, the sidebar, the menu button and the stacked pages,
  // which must all exist.
  refresh();
}

SuperAdminShell::~SuperAdminShell() = default;

QString SuperAdminShell::title() const {
  return m_title->text();
}

// The sidebar the user can reach at this moment: the drawer's if it is open, else the fixed one in
// the wide layout. It is null when access is denied, and in the narrow layout while the drawer is
// closed.
SuperAdminSidebar* SuperAdminShell::sidebar() const {
  if (m_denied) return nullptr;
  if (m_drawer) return m_drawer->sidebar();
  return m_wide ? m_sidebar : nullptr;
}

void SuperAdminShell::openDrawer() {
  // No drawer when access is denied, when the fixed sidebar is already showing, or when one is
  // open.
  if (m_denied || m_wide || m_drawer) return;
  m_drawer = new Drawer(this, m_container, m_location);
  m_drawer->show();
  m_drawer->raise();
  // Follows show(), because a widget that is not visible cannot take the focus at once.
  m_drawer->setFocus();
}

void SuperAdminShell::closeDrawer() {
  if (!m_drawer) return;
  Drawer* drawer = m_drawer;
  // Cleared before hiding, so that whatever runs from here on sees no open drawer and a repeated
  // call returns at once.
  m_drawer = nullptr;
  drawer->hide();
  // Later: the drawer's own tile may be the one reporting the tap that closes it.
  drawer->deleteLater();
}

void SuperAdminShell::refresh() {
  // Goes first because the shell may have come under another router since the last call, and its
  // later changes must be heard.
  _watchRouter();
  // A page pushed over the console (the settings screens) leaves the console's own location standing.
  if (const std::optional<QString> location = resolveAppRouteLocation(this);
      location && AdminRoutes::isAdminRoute(*location)) {
    m_location = *location;
  }
  const bool denied = !isConsoleRole(m_container.read(currentUserProvider).role);
  // A window of exactly kWideWidth already counts as wide.
  const bool wide = window()->width() >= kWideWidth;

  const std::optional<AdminNavItem> item = AdminNavConfig::itemForLocation(m_location);
  m_title->setText(item ? BiText(item->title, item->titleHi) : BiText("Super Admin", "सुपर एडमिन"));
  m_sidebar->setLocation(m_location);
  // The fixed sidebar still exists, hidden, while the drawer is open, so both have to be told the
  // location.
  if (m_drawer) m_drawer->sidebar()->setLocation(m_location);
  // m_built forces the first layout even when the computed values equal the members' initial ones.
  // After that, a mere change of page or language leaves the layout and an open drawer alone.
  if (!m_built || denied != m_denied || wide != m_wide) _layoutFor(denied, wide);
}

void SuperAdminShell::_layoutFor(bool denied, bool wide) {
  m_built = true;
  m_denied = denied;
  m_wide = wide;
  m_modes->setCurrentWidget(denied ? m_deniedPage : m_console);
  m_sidebar->setVisible(wide);
  m_menuButton->setVisible(!wide);
  // The wide layout has the fixed sidebar and the denied page must offer no navigation, so neither
  // may keep a drawer open.
  if (wide || denied) closeDrawer();
}

// Follows the router that currently encloses the shell. An unchanged router returns early, as a
// second connection would run refresh() twice per change; a replaced one is disconnected first. If
// none is found, the next refresh() looks again.
void SuperAdminShell::_watchRouter() {
  kit::AppRouter* router = kit::AppRouter::of(this);
  if (router == m_router.data()) return;
  if (m_router) disconnect(m_router, nullptr, this, nullptr);
  m_router = router;
  if (router) connect(router, &kit::AppRouter::stackChanged, this, &SuperAdminShell::refresh);
}

// The shell can be built before it has its final parent, when neither the router nor the real
// window can be found. These three events mark the points where that may have changed.
bool SuperAdminShell::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Polish:
    case QEvent::Show:
    case QEvent::ParentChange: refresh(); break;
    default: break;
  }
  return QWidget::event(event);
}

void SuperAdminShell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_drawer) m_drawer->place();
}

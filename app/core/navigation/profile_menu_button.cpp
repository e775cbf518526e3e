/*
 * Builds a new popup menu at each press from the session and language of that moment. Each row is
 * a QWidgetAction showing its own widget, and the string in the action's data ties the row to its
 * behaviour. A click travels from MenuRow through QAction::triggered to choose(), which navigates,
 * switches the language or starts the sign-out. A row without a value is a disabled heading and is
 * not connected.
 */
#include "core/navigation/profile_menu_button.h"

#include "core/theme/app_tokens.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/locale_notifier.h"
#include "core/navigation/signed_in_home.h"
#include "core/routing/presentation/screen_target.h"
#include "core/routing/route_guard.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/brand_paint.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QWidgetAction>

namespace {

constexpr QRgb kLogoutColor = AppColors::danger;
constexpr QRgb kProfileTextColor = AppColors::onSurface;
constexpr QRgb kHoverFill = AppColors::chipFill;

// One row of the menu; a click triggers its action and closes the menu.
class MenuRow : public QWidget {
 public:
  // The menu owns the action and the action owns this row, so both raw pointers stay valid for the
  // row's life. The cursor is chosen once, here, so the action must already be enabled or disabled
  // when the row is built.
  MenuRow(const QString& text, QColor color, bool bold, QWidgetAction* action, QMenu* menu)
      : m_action(action), m_menu(menu) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 24, 10);
    auto* label = new QLabel(text, this);
    // The heading shows a user's name, which must appear literally even if it contains something
    // like "<b>".
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFonts::font(this, AppTypeRole{14, bold ? 700 : 400, AppTypeScaling::textOnly}));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    layout->addWidget(label);
    setAutoFillBackground(true);
    setMinimumHeight(44);
    if (action->isEnabled()) setCursor(Qt::PointingHandCursor);
  }

 protected:
  void enterEvent(QEnterEvent*) override { _hover(m_action->isEnabled()); }
  void leaveEvent(QEvent*) override { _hover(false); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !m_action->isEnabled()) return;
    // Closing first takes the popup away before the action navigates. Delete-on-close only
    // schedules the deletion, so this row and its action still exist for trigger().
    m_menu->close();
    m_action->trigger();
  }

 private:
  // The row fills its background from the palette's Window colour, so changing that colour is all
  // the highlight needs.
  void _hover(bool on) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, on ? QColor::fromRgba(kHoverFill) : AppColors::color(AppColors::surface));
    setPalette(palette);
  }

  QWidgetAction* m_action;
  QMenu* m_menu;
};

void addRow(QMenu* menu, const QString& text, const QString& value,
            QColor color = QColor::fromRgba(kProfileTextColor), bool bold = false) {
  auto* action = new QWidgetAction(menu);
  action->setText(text);
  if (value.isEmpty()) {
    action->setEnabled(false);
  } else {
    action->setData(value);
  }
  // QWidgetAction takes ownership of its default widget, which is why the row gets no parent here.
  action->setDefaultWidget(new MenuRow(text, color, bold, action, menu));
  menu->addAction(action);
}

}  // namespace

ProfileMenuButton::ProfileMenuButton(kit::ProviderContainer& container, QWidget* parent)
    : AppBarIconButton(AppIcons::accountCircle, nullptr,
                       BiText(QStringLiteral("Profile"), QStringLiteral("प्रोफ़ाइल")), parent),
      m_container(container) {
  setObjectName(QStringLiteral("profileMenuButton"));
  setIconGrowth(4);
  setAction([this] { _popup(); });
}

QMenu* ProfileMenuButton::buildMenu() {
  auto* menu = new QMenu;
  menu->setObjectName(QStringLiteral("profileMenu"));
  menu->setStyleSheet(QStringLiteral("QMenu { background: %1; border-radius: 8px; padding: 4px 0; }")
                         .arg(AppColors::css(AppColors::surface)));
  const AuthSessionState& session = sessionState(m_container);
  // The empty value makes this row the heading; with nobody signed in it reads "User".
  addRow(menu, session.user ? session.user->name : QStringLiteral("User"), {},
         QColor::fromRgba(kProfileTextColor), true);
  addRow(menu, ::tr("Dashboard", "डैशबोर्ड"), QStringLiteral("home"));
  // Names the language the entry switches to, in that language: Hindi text while the interface is
  // English, and the reverse.
  addRow(menu, ::tr("हिन्दी में देखें", "View in English"), QStringLiteral("lang"));
  addRow(menu, ::tr("My Profile", "👤 मेरी प्रोफ़ाइल"), QStringLiteral("profile"));
  // This entry follows the stored locale rather than the Hindi switch.
  const bool hindiLocale = m_container.read(localeProvider).languageCode() == QStringLiteral("hi");
  addRow(menu, hindiLocale ? QStringLiteral("सेटिंग्स") : QStringLiteral("Settings"),
         QStringLiteral("settings"));
  addRow(menu, ::tr("Logout", "🚪 लॉगआउट"), QStringLiteral("logout"), QColor::fromRgba(kLogoutColor), true);
  for (QAction* action : menu->actions()) {
    // The heading never had data set, so its variant is invalid and it is passed over.
    if (!action->data().isValid()) continue;
    const QString value = action->data().toString();
    // With the button as receiver, the connection ends when the button is destroyed, even if the
    // menu is still there.
    connect(action, &QAction::triggered, this, [this, value] { choose(value); });
  }
  return menu;
}

void ProfileMenuButton::_popup() {
  QMenu* menu = buildMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Lines up the right edges and opens below the button: a button 48 wide and a menu 200 wide give
  // x = -152.
  menu->popup(mapToGlobal(QPoint(width() - menu->sizeHint().width(), height())));
}

void ProfileMenuButton::choose(const QString& value) {
  // May be null; then the profile and settings entries do nothing, while language and logout work
  // without a router.
  kit::AppRouter* router = kit::AppRouter::of(this);
  if (value == QStringLiteral("home")) {
    goToSignedInHome(this, m_container);
  } else if (value == QStringLiteral("lang")) {
    m_container.read(localeProvider).toggleLocale();
  } else if (value == QStringLiteral("profile")) {
    if (router) router->push("/profile"_screen);
  } else if (value == QStringLiteral("settings")) {
    if (router) router->push("/settings"_screen);
  } else if (value == QStringLiteral("logout")) {
    // The one sign-out without a confirmation; the route guard then leads to "/login".
    m_container.read(authSessionProvider).startSignOut();
  }
}

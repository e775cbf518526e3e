/*
 * Builds the top bar from three hand-placed areas, the leading controls, the title block and the
 * trailing actions, with optional tabs under them. The constructor creates the children once;
 * refresh() then shows, hides and sizes them from the session, the router, the school and the
 * window width, and ends in _layoutRow(), which sets the geometry. Session, window and show events
 * run the whole refresh(), while a language change or a new size of the trailing side needs only
 * the layout step. The container is held by reference and must outlive the bar.
 */
#include "core/navigation/common_app_bar.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/locale_notifier.h"
#include "core/navigation/app_bar_actions.h"
#include "shared/widgets/app_snack_bar.h"
#include "core/navigation/common_back_button.h"
#include "core/navigation/common_logout_button.h"
#include "core/navigation/connectivity_dot.h"
#include "core/navigation/profile_menu_button.h"
#include "core/navigation/signed_in_home.h"
#include "core/routing/route_guard.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_fonts.h"
#include "core/ui/contrast_utils.h"
#include "core/ui/ui_scale.h"
#include "core/ui/window_resize_watcher.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/brand_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Used on both sides of the leading area, so leadingWidth() counts it twice; the two must change
// together.
constexpr int kOuterGap = 6;
constexpr int kTrailingGap = 4;
// Least clear space kept between the title block and either side.
constexpr int kTitleGap = 16;

}  // namespace

CommonAppBar::CommonAppBar(kit::ProviderContainer& container, BiText title, CommonAppBarOptions options,
                           QWidget* parent)
    : QWidget(parent), m_container(container), m_title(std::move(title)), m_options(std::move(options)) {
  setObjectName(QStringLiteral("commonAppBar"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  const QColor fg = foregroundColor();

  // These areas have no layout of their own in the bar: _layoutRow() places them, because a box
  // layout would centre the title in the leftover space and not on the whole bar.
  m_row = new QWidget(this);
  m_leading = new QWidget(m_row);
  m_leadingLayout = new QHBoxLayout(m_leading);
  m_leadingLayout->setContentsMargins(kOuterGap, 0, kOuterGap, 0);
  m_leadingLayout->setSpacing(0);

  // Without the option the pointer stays null, so later code tests it before use.
  if (m_options.showMenuButton) {
    m_menuButton = new AppBarIconButton(
        AppIcons::menu, [this] { emit menuRequested(); },
        BiText(QStringLiteral("Menu"), QStringLiteral("मेनू")), m_leading);
    m_menuButton->setObjectName(QStringLiteral("drawerButton"));
    m_leadingLayout->addWidget(m_menuButton);
  }
  // The back button sits in a slot whose hidden flag and fixed width refresh() sets.
  // leadingWidth() reads that flag to decide whether to reserve the room.
  m_backSlot = new QWidget(m_leading);
  auto* backLayout = new QHBoxLayout(m_backSlot);
  backLayout->setContentsMargins(0, 0, 0, 0);
  m_backButton = new CommonBackButton(fg, m_backSlot);
  backLayout->addWidget(m_backButton, 0, Qt::AlignCenter);
  m_leadingLayout->addWidget(m_backSlot);
  m_homeButton = new AppBarIconButton(
      AppIcons::home, [this] { goToSignedInHome(this, m_container); },
      BiText(QStringLiteral("Dashboard"), QStringLiteral("डैशबोर्ड")), m_leading);
  m_homeButton->setObjectName(QStringLiteral("homeButton"));
  m_leadingLayout->addWidget(m_homeButton);
  m_leadingLayout->addStretch(1);

  m_middle = new QWidget(m_row);
  auto* middleLayout = new QVBoxLayout(m_middle);
  middleLayout->setContentsMargins(0, 4, 0, 4);
  middleLayout->setSpacing(0);
  middleLayout->addStretch(1);
  m_titleText = new BrandText(
      m_title,
      [](const QWidget* w) {
        return AppFonts::font(w, AppTypeRole{18, 700});
      },
      fg, 2);
  m_titleText->setObjectName(QStringLiteral("appBarTitle"));
  m_titleText->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  m_schoolText = new BrandText(
      QString(),
      [](const QWidget* w) {
        return AppFonts::font(w, AppTypeRole{13, 500});
      },
      BrandPaint::withOpacity(fg, 0.9), 2);
  m_schoolText->setObjectName(QStringLiteral("appBarSchool"));
  m_schoolText->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  m_schoolText->hide();
  middleLayout->addWidget(m_titleText);
  middleLayout->addWidget(m_schoolText);
  middleLayout->addStretch(1);

  m_trailing = new QWidget(m_row);
  auto* trailingLayout = new QHBoxLayout(m_trailing);
  trailingLayout->setContentsMargins(0, 0, kTrailingGap, 0);
  trailingLayout->setSpacing(0);
  // Null entries are skipped. Adding an action to the layout makes it a child of m_trailing, which
  // is how the bar comes to own it; only AppBarButton actions take the bar's ink, other widgets
  // keep their colours.
  for (QWidget* action : m_options.actions) {
    if (!action) continue;
    if (auto* button = qobject_cast<AppBarButton*>(action)) {
      button->setForeground(fg);
    }
    trailingLayout->addWidget(action, 0, Qt::AlignVCenter);
  }
  m_dot = new ConnectivityDot(m_container, false, m_trailing);
  trailingLayout->addSpacing(4);
  trailingLayout->addWidget(m_dot, 0, Qt::AlignVCenter);
  trailingLayout->addSpacing(4);
  m_notifications = new AppBarIconButton(
      AppIcons::notificationsNone,
      [this] { AppSnackBar::show(this, ::tr("No new notifications", "कोई नई सूचना नहीं")); },
      BiText(QStringLiteral("Notifications"), QStringLiteral("सूचनाएँ")), m_trailing);
  m_notifications->setObjectName(QStringLiteral("notificationsButton"));
  m_notifications->setBadge(true);
  trailingLayout->addWidget(m_notifications, 0, Qt::AlignVCenter);
  m_language = new AppBarIconButton(
      AppIcons::language,
      [this] { m_container.read(localeProvider).toggleLocale(); },
      BiText(QStringLiteral("Language"), QStringLiteral("भाषा")), m_trailing);
  m_language->setObjectName(QStringLiteral("languageButton"));
  trailingLayout->addWidget(m_language, 0, Qt::AlignVCenter);
  m_profile = new ProfileMenuButton(m_container, m_trailing);
  trailingLayout->addWidget(m_profile, 0, Qt::AlignVCenter);
  m_logout = CommonLogoutButton::icon(m_container, fg, m_trailing);
  trailingLayout->addWidget(m_logout, 0, Qt::AlignVCenter);
  // The trailing side is placed by hand: when one of its widgets asks for another size (the
  // connectivity pill's label changes with the network), the bar is laid out again.
  m_trailing->installEventFilter(this);

  // The tab bar becomes a direct child outside the row, and _layoutRow() gives it the strip below
  // the toolbar.
  if (m_options.bottom) {
    m_options.bottom->setParent(this);
    _styleTabBar();
  }

  m_container.listen(authSessionProvider, this, [this] { refresh(); });
  m_container.listen(selectedSchoolProvider, this, [this] {
    _refreshSchool();
    _layoutRow();
  });
  // Compact mode depends on the width of the window, not of the bar, so resizeEvent() alone would
  // not notice each change that matters.
  new WindowResizeWatcher(this, [this] { refresh(); });
  // Translated texts have other widths, so the title has to be measured and placed again.
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this](bool) { _layoutRow(); });
  // Gives the children their first visibility and widths. showEvent() repeats it, since the bar
  // may only then stand in its final window with a router above it.
  refresh();
}

CommonAppBar::~CommonAppBar() = default;

QColor CommonAppBar::foregroundColor() {
  return ContrastUtils::onBackground(QColor::fromRgba(kBackground));
}

// The new text changes the natural width of the title block, so the row is laid out again.
void CommonAppBar::setTitle(BiText title) {
  m_title = std::move(title);
  m_titleText->setText(m_title);
  _layoutRow();
}

QString CommonAppBar::title() const {
  return m_title.text();
}

// Asks for visibility relative to the bar, so the line is also reported while the bar itself is
// not on screen.
QString CommonAppBar::schoolLine() const {
  return m_schoolText->isVisibleTo(const_cast<CommonAppBar*>(this)) ? m_schoolText->text() : QString();
}

// The limit itself is not compact: 759 px folds the buttons away, 760 px shows them.
bool CommonAppBar::isCompact() const {
  return UiScale::windowWidth(this) < kCompactBelowWidth;
}

// Must agree with the widths refresh() gives the buttons (icon + 16) and the back slot. With a 24
// px icon, menu and back present and no smart board: 12 + 40 for home, + 40 for menu, + 48 for
// back = 140.
int CommonAppBar::leadingWidth() const {
  const int icon = static_cast<int>(UiScale::iconSize(this));
  int width = 2 * kOuterGap + icon + 16;  // the home term is always there
  if (m_menuButton) width += icon + 16;
  if (!m_backSlot->isHidden()) width += UiScale::isSmartBoard(this) ? 56 : 48;
  return width;
}

// Visibility and widths are set first and _layoutRow() runs last, because it measures the hints
// and hidden flags changed here.
void CommonAppBar::refresh() {
  const bool compact = isCompact();
  const bool user = _signedIn();
  const int icon = static_cast<int>(UiScale::iconSize(this));
  kit::AppRouter* router = kit::AppRouter::of(this);
  // Without a reachable router, or with nothing to pop, the back slot disappears and its room goes
  // to the title.
  const bool back = m_options.showBackButton && router && router->canPop();

  if (m_menuButton) m_menuButton->setButtonWidth(icon + 16);
  m_backSlot->setHidden(!back);
  m_backSlot->setFixedWidth(UiScale::isSmartBoard(this) ? 56 : 48);
  m_homeButton->setButtonWidth(icon + 16);
  // The home term keeps its room while nobody is signed in; only the button is not shown.
  m_homeButton->setVisible(user);
  m_homeButton->setEnabled(user);
  m_dot->setCompact(compact);
  m_notifications->setHidden(compact);
  m_language->setHidden(compact);
  m_logout->setHidden(!(m_options.showLogout && !compact));
  _refreshSchool();
  updateGeometry();
  _layoutRow();
}

bool CommonAppBar::_signedIn() const {
  return sessionState(m_container).user.has_value();
}

void CommonAppBar::_refreshSchool() {
  QString name;
  // Loading, failed or none: no second line.
  const auto& school = m_container.read(selectedSchoolProvider).state();
  // Two levels are checked before the name is read: the provider must hold a value, and that
  // value, itself optional, must contain a school.
  if (school.hasValue() && school.value()->has_value()) name = (*school.value())->name;
  m_schoolText->setText(name);
  m_schoolText->setHidden(name.isEmpty());
}

void CommonAppBar::_styleTabBar() {
  QTabBar* tabs = m_options.bottom;
  tabs->setDrawBase(false);
  tabs->setExpanding(false);
  tabs->setDocumentMode(true);
  const QColor fg = foregroundColor();
  const QString on = fg.name(QColor::HexRgb);
  // An alpha of 178 out of 255 draws unselected tabs at about 70 % of the ink.
  const QString off = QStringLiteral("rgba(%1,%2,%3,178)").arg(fg.red()).arg(fg.green()).arg(fg.blue());
  // The two-string arg() fills %1 and %2, then the last arg() fills the lowest marker left, which
  // is %4. The bottom margin thus equals the height of the rule paintEvent() draws.
  tabs->setStyleSheet(QStringLiteral("QTabBar { background: transparent; margin-bottom: %4px; }"
                                     "QTabBar::tab { background: transparent; color: %2; padding: 10px 16px;"
                                     " border: none; border-bottom: 3px solid transparent; font-size: 13px;"
                                     " font-weight: 500; }"
                                     "QTabBar::tab:selected { color: %1; border-bottom: 3px solid %1;"
                                     " font-weight: 600; }")
                          .arg(on, off)
                          .arg(kBorderWidth));
}

bool CommonAppBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_trailing && event->type() == QEvent::LayoutRequest) {
    // The filter sees the request before m_trailing handles it. Queuing the call lets that layout
    // settle first, so _layoutRow() measures the new size; the event itself is passed on.
    QMetaObject::invokeMethod(this, [this] { _layoutRow(); }, Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

void CommonAppBar::_layoutRow() {
  const int w = width();
  m_row->setGeometry(0, 0, w, kToolbarHeight);
  const int leading = leadingWidth();
  m_leading->setGeometry(0, 0, leading, kToolbarHeight);
  m_trailing->adjustSize();
  const int trailing = m_trailing->sizeHint().width();
  m_trailing->setGeometry(w - trailing, 0, trailing, kToolbarHeight);

  // The title is centred on the bar while it fits between the two sides, else pushed aside.
  const int left = leading + kTitleGap;
  const int right = w - trailing - kTitleGap;
  // On a narrow bar the two sides can meet or overlap; the room is then 0 and the title gets no
  // width instead of a negative one.
  const int room = std::max(0, right - left);
  // The wider of the two lines decides, and a hidden school line does not count.
  const int natural = std::max(m_titleText->sizeHint().width(),
                               m_schoolText->isHidden() ? 0 : m_schoolText->sizeHint().width());
  const int titleWidth = std::min(natural, room);
  int x = (w - titleWidth) / 2;
  // With w = 1000, leading 140 and trailing 300, left is 156 and right 684. A 200 px title stays
  // centred at 400, while a 400 px one would start at 300 and is moved to 284. The inner max keeps
  // the upper bound from falling below the lower one, which std::clamp requires.
  x = std::clamp(x, left, std::max(left, right - titleWidth));
  m_middle->setGeometry(x, 0, titleWidth, kToolbarHeight);

  if (m_options.bottom) {
    const int tabHeight = m_options.bottom->sizeHint().height();
    m_options.bottom->setGeometry(0, kToolbarHeight, w, tabHeight);
  }
}

// The vertical size policy is Fixed, so this height, toolbar plus tabs, is the one a layout uses;
// the width is only a preference.
QSize CommonAppBar::sizeHint() const {
  const int tabs = m_options.bottom ? m_options.bottom->sizeHint().height() : 0;
  return {360, kToolbarHeight + tabs};
}

// A minimum width of 0 keeps the bar from stopping its window from shrinking; the title gives way
// instead.
QSize CommonAppBar::minimumSizeHint() const {
  const QSize hint = sizeHint();
  return {0, hint.height()};
}

void CommonAppBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _layoutRow();
}

void CommonAppBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refresh();
}

void CommonAppBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor::fromRgba(kBackground));
  // The rule follows the full height, so with tabs it runs along their lower edge and not under
  // the toolbar.
  painter.fillRect(QRect(0, height() - kBorderWidth, width(), kBorderWidth), QColor::fromRgba(kBorder));
}

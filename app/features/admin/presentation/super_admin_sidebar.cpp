/*
 * Draws the console's navigation column and turns a click on a section into a route change. The
 * constructor builds a header, a scrolling list of tiles and a logout button, and each tile click
 * goes through _open, which runs the caller's callback before it asks the router to move. A click
 * does not move the highlight: that changes only when the owner passes a new location to
 * setLocation. The header is filled from the current user and read again whenever the session
 * provider reports a change.
 */
#include "features/admin/presentation/super_admin_sidebar.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/bi_text.h"
#include "core/navigation/common_logout_button.h"
#include "core/theme/app_tokens.h"
#include "core/theme/app_fonts.h"
#include "features/admin/presentation/admin_nav_config.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/page_column.h"
#include "kit/provider.h"
#include "kit/router.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QFontMetricsF>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr QRgb kHighlight = AppColors::primary;
constexpr int kTileHeight = 48;

}  // namespace

SuperAdminSidebarTile::SuperAdminSidebarTile(AdminNavItem item, bool selected, QWidget* parent)
    : QAbstractButton(parent), m_item(std::move(item)), m_selected(selected) {
  setObjectName(QStringLiteral("sidebarTile_") + m_item.id);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  // The painting takes the title straight from the item, so this stored text serves those who ask
  // the button for its label.
  setText(m_item.displayTitle());
  setAccessibleName(m_item.displayTitle());
}

QSize SuperAdminSidebarTile::sizeHint() const {
  return {240, kTileHeight};
}

void SuperAdminSidebarTile::changeEvent(QEvent* event) {
  // The stored text is a copy in the language of the moment, so it has to be taken again after a
  // switch.
  if (event->type() == QEvent::LanguageChange) setText(m_item.displayTitle());
  QAbstractButton::changeEvent(event);
}

namespace {
// Shared by the measuring in titleLines and the drawing in paintEvent, so a title counted as two
// lines also wraps that way on screen.
constexpr int kTwoLines = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap;
}  // namespace

// The first inset is that of the painted background, the second clears the icon (10 before it, 24
// for it, 12 after it) and leaves 8 at the right. A tile of 240 by 48 gives a text box from x 54
// to 224, so 170 wide and 44 high.
QRectF SuperAdminSidebarTile::_textBox() const {
  return QRectF(rect()).adjusted(8, 2, -8, -2).adjusted(46, 0, -8, 0);
}

// The selected tile is bolder and so wider in its text: a title that fits one line at weight 500
// may need two at 700.
QFont SuperAdminSidebarTile::_titleFont() const {
  return AppFonts::font(this, AppType::body.weighted(m_selected ? 700 : 500).textScaleOnly());
}

// Measures with the same box and font that paintEvent uses; change them in one place only and the
// text may be cut. In a box 170 by 44, a title 160 wide gives 1, and one 250 wide gives 2 if its
// wrapped height is at most 44, otherwise 0.
int SuperAdminSidebarTile::titleLines() const {
  const QRectF textBox = _textBox();
  const QString title = m_item.displayTitle();
  const QFontMetricsF metrics(_titleFont());
  if (metrics.horizontalAdvance(title) <= textBox.width()) return 1;
  // A long title takes a second line where the tile has room for it; only beyond that is it cut.
  return metrics.boundingRect(textBox, kTwoLines, title).height() <= textBox.height() ? 2 : 0;
}

void SuperAdminSidebarTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Must stay equal to the first inset in _textBox, or the text shifts against its background.
  const QRectF box = QRectF(rect()).adjusted(8, 2, -8, -2);
  // Selection is tested first, so the current tile looks the same with or without the mouse or the
  // focus on it.
  if (m_selected) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kHighlight));
    p.drawRoundedRect(box, 10, 10);
  } else if (underMouse() || hasFocus()) {
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::color(AppColors::onDarkHover));
    p.drawRoundedRect(box, 10, 10);
  }
  const QColor white = AppColors::color(AppColors::onDark);
  const QColor fg = m_selected ? white : BrandPaint::withOpacity(white, 200 / 255.0);
  // Centred in height: in a tile 48 high the box is 44 high from y 2, so the icon starts at 2 +
  // (44 - 24) / 2 = 12.
  const QRectF iconBox(box.left() + 10, box.top() + (box.height() - 24) / 2, 24, 24);
  m_item.icon.paint(p, iconBox, 22, fg);
  p.setPen(fg);
  p.setFont(_titleFont());
  const QRectF textBox = _textBox();
  const QString title = m_item.displayTitle();
  switch (titleLines()) {
    case 1: p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, title); break;
    case 2: p.drawText(textBox, kTwoLines, title); break;
    // Reached for 0 lines: the title goes back to a single line that ends in an ellipsis.
    default:
      p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                 QFontMetricsF(p.font()).elidedText(title, Qt::ElideRight, textBox.width()));
  }
}

SuperAdminSidebar::SuperAdminSidebar(kit::ProviderContainer& container, QString location,
                                     std::function<void()> onNavigate, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_location(std::move(location)),
      m_onNavigate(std::move(onNavigate)) {
  setObjectName(QStringLiteral("superAdminSidebar"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, AppSpace::l, 0, AppSpace::m);
  layout->setSpacing(0);

  auto* header = new QWidget;
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(AppSpace::l, 0, AppSpace::l, AppSpace::m);
  headerRow->setSpacing(AppSpace::m);
  // The three header texts start empty; _refreshUser fills them at the end of the constructor.
  m_emoji = new BrandText(BiText(), AppTypeRole{32, 400, AppTypeScaling::textOnly},
                          AppColors::color(AppColors::onDark));
  m_emoji->setObjectName(QStringLiteral("sidebarEmoji"));
  headerRow->addWidget(m_emoji, 0, Qt::AlignVCenter);
  auto* who = new QVBoxLayout;
  who->setSpacing(AppSpace::xxs);
  m_label = new BrandText(BiText(), AppTypeRole{16, 700, AppTypeScaling::textOnly},
                          AppColors::color(AppColors::onDark));
  m_label->setObjectName(QStringLiteral("sidebarRole"));
  m_name = new BrandText(BiText(), AppTypeRole{13, 400, AppTypeScaling::textOnly},
                         AppColors::color(AppColors::onDarkSoft));
  m_name->setObjectName(QStringLiteral("sidebarName"));
  who->addWidget(m_label);
  who->addWidget(m_name);
  headerRow->addLayout(who, 1);
  layout->addWidget(header);

  layout->addWidget(new AppDivider(AppColors::onDarkDivider));
  layout->addSpacing(8);

  auto* scroll = new PageColumn({.width = PageColumn::Width::full,
                                 .spacing = AppSpace::xxs,
                                 .padding = QMargins(),
                                 .onDark = true,
                                 .name = QStringLiteral("sidebarScroll")});
  QWidget* list = scroll->column();
  list->setObjectName(QStringLiteral("sidebarList"));
  QVBoxLayout* tiles = scroll->columnLayout();
  for (const AdminNavItem& item : AdminNavConfig::sidebarItems()) {
    // Hidden sections get no tile, so m_tiles can be shorter than the configured list.
    if (!AdminNavConfig::shows(item.route)) continue;
    auto* tile = new SuperAdminSidebarTile(item, _isSelected(m_location, item.route), list);
    // The handler keeps its own copy of the route, since `item` is a reference that ends with the
    // loop step.
    connect(tile, &QAbstractButton::clicked, this, [this, route = item.route] { _open(route); });
    tiles->addWidget(tile);
    m_tiles << tile;
  }
  tiles->addStretch(1);
  layout->addWidget(scroll, 1);

  auto* logout = new CommonLogoutButton(m_container);
  logout->setObjectName(QStringLiteral("sidebarLogout"));
  auto* logoutRow = new QHBoxLayout;
  logoutRow->setContentsMargins(AppSpace::m, AppSpace::s, AppSpace::m, 0);
  logoutRow->addWidget(logout);
  layout->addLayout(logoutRow);

  // Needs the header texts built above. The first call fills them, the subscription covers later
  // changes.
  _refreshUser();
  kit::subscribe(this, &m_container.read(authSessionProvider), [this] { _refreshUser(); });
  BiText::followLanguage(this);
}

bool SuperAdminSidebar::_isSelected(const QString& location, const QString& route) {
  return AdminNavConfig::isSelected(location, route);
}

void SuperAdminSidebar::setLocation(const QString& location) {
  if (location == m_location) return;
  m_location = location;
  // Goes over all the tiles, because the one that was current has to lose its highlight too.
  for (SuperAdminSidebarTile* tile : m_tiles) tile->setSelected(_isSelected(location, tile->item().route));
}

QString SuperAdminSidebar::headerLabel() const {
  return m_label->text();
}
QString SuperAdminSidebar::headerName() const {
  return m_name->text();
}
QString SuperAdminSidebar::headerEmoji() const {
  return m_emoji->text();
}

void SuperAdminSidebar::_refreshUser() {
  const AppUser& user = m_container.read(currentUserProvider);
  m_emoji->setText(BiText(UserRoleX::emoji(user.role)));
  // The role's English label in both languages.
  m_label->setText(BiText(UserRoleX::label(user.role)));
  m_name->setText(BiText(user.name));
}

void SuperAdminSidebar::_open(const QString& route) {
  // The router is looked up before the callback, which may close the drawer this sidebar stands
  // in. The guarded pointer skips the navigation if the router is gone by then.
  QPointer<kit::AppRouter> router = kit::AppRouter::of(this);
  if (m_onNavigate) m_onNavigate();
  if (router) router->go(route);
}

void SuperAdminSidebar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), AppColors::color(AppColors::consoleSurface));
}

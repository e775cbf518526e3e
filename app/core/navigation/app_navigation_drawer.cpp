/*
 * Turns a role into a menu and the menu into a column of widgets: a gradient header, a scrolling
 * list of leaf and group rows, and a logout box. menuFor takes groups from groupRules and leaves
 * from the declared screens through leavesOf; _build then drops the leaves that isShown refuses,
 * by way of _leafRow. User, role and location are read once, in _build, which runs from the
 * constructor, so a later change of user or page needs a new drawer. A click on a row goes to
 * _open, which announces the path first and navigates after.
 */
#include "core/navigation/app_navigation_drawer.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/navigation/common_logout_button.h"
#include "core/routing/presentation/app_screens.h"
#include "core/routing/route_guard.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "core/theme/app_tokens.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/plain_surface.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr QRgb kHeaderFrom = AppColors::drawerHeader;
constexpr QRgb kHeaderTo = AppColors::primary;
constexpr QRgb kGroupIconColor = AppColors::primary;
constexpr QRgb kTextColor = AppColors::onSurface;
constexpr QRgb kDividerColor = AppColors::outlineVariant;

// A label's text colour, through its palette.
void setTextColor(QLabel* label, QRgb color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, AppColors::color(color));
  label->setPalette(palette);
}

DrawerLeaf leaf(const char* english, const char* hindi, const char* path, AppIcon icon, bool go = false,
                QRgb color = DrawerLeaf::kDefaultColor) {
  return DrawerLeaf{BiText(QString::fromUtf8(english), QString::fromUtf8(hindi)), QString::fromUtf8(path),
                    icon, color, go};
}

using R = UserRole;

// A leaf row: a 32 px rounded box with the icon, then the label; filled and bold when selected.
class LeafRow : public QAbstractButton {
 public:
  LeafRow(DrawerLeaf leaf, bool selected, QWidget* parent)
      : QAbstractButton(parent), m_leaf(std::move(leaf)) {
    setObjectName(QStringLiteral("drawerLeaf"));
    setProperty("path", m_leaf.path);
    setCheckable(true);
    setChecked(selected);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the row when the pointer enters or leaves; the underMouse() tint in
    // paintEvent would otherwise go stale.
    setAttribute(Qt::WA_Hover);
    setText(m_leaf.label.text());
    setAccessibleName(m_leaf.label.text());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  const DrawerLeaf& leaf() const { return m_leaf; }

  QSize sizeHint() const override { return {240, 48}; }

 protected:
  // The selected state is the location's, not the user's to toggle.
  void nextCheckState() override {}

  // Draws back to front: the hover or press tint, the icon box, the icon, the label. A checked row
  // fills the box with the full colour and switches the icon to onDark; an unchecked one has a 12%
  // box with the icon in full colour.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = QColor::fromRgba(m_leaf.color);
    if (underMouse() || isDown()) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(BrandPaint::withOpacity(color, isDown() ? 0.12 : 0.06));
      painter.drawRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 10, 10);
    }
    const QRectF box(16, (height() - 32) / 2.0, 32, 32);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? color : BrandPaint::withOpacity(color, 0.12));
    painter.drawRoundedRect(box, 9, 9);
    m_leaf.icon.paint(painter, box, 18, isChecked() ? AppColors::color(AppColors::onDark) : color);
    // Starts 16 px after the box and ends 16 px before the row's edge: box.right() is 48, so a row
    // 304 px wide gives x = 64 and a width of 224, ending at 288.
    const QRectF label(box.right() + 16, 0, width() - box.right() - 32, height());
    BrandPaint::drawElided(
        painter, label, m_leaf.label.text(),
        AppFonts::font(this, AppTypeRole{13.5, isChecked() ? 700 : 500, AppTypeScaling::textOnly}),
        QColor::fromRgba(kTextColor));
  }

 private:
  DrawerLeaf m_leaf;
};

// An expandable group: a header row with its icon, title and chevron over its indented leaves.
class GroupRow : public QWidget {
 public:
  GroupRow(const DrawerGroup& group, QWidget* parent) : QWidget(parent), m_group(group) {
    setObjectName(QStringLiteral("drawerGroup"));
    setProperty("title", group.title.text());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Made before m_leaves is set. The header calls isExpanded(), which reads m_leaves, only when
    // painted or clicked, so its constructor must not ask for the expanded state.
    m_header = new Header(this);
    layout->addWidget(m_header);
    m_leaves = new QWidget(this);
    m_leaves->setObjectName(QStringLiteral("drawerGroupLeaves"));
    m_leavesLayout = new QVBoxLayout(m_leaves);
    m_leavesLayout->setContentsMargins(8, 0, 0, 4);
    m_leavesLayout->setSpacing(0);
    layout->addWidget(m_leaves);
    m_leaves->hide();
  }

  QVBoxLayout* leavesLayout() const { return m_leavesLayout; }
  // Asks isHidden(), not isVisible(): inside a drawer that is not on screen yet an expanded
  // container is not visible, but it counts as hidden only after its own hide().
  bool isExpanded() const { return !m_leaves->isHidden(); }
  // The header stores no expanded flag and picks its chevron from isExpanded() while painting, so
  // it must be told to repaint after the container changes.
  void setExpanded(bool on) {
    m_leaves->setVisible(on);
    m_header->update();
  }

 private:
  class Header : public QAbstractButton {
   public:
    explicit Header(GroupRow* row) : QAbstractButton(row), m_row(row) {
      setObjectName(QStringLiteral("drawerGroupHeader"));
      setCursor(Qt::PointingHandCursor);
      setAttribute(Qt::WA_Hover);
      setText(row->m_group.title.text());
      setAccessibleName(row->m_group.title.text());
      setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      connect(this, &QAbstractButton::clicked, this, [this] { m_row->setExpanded(!m_row->isExpanded()); });
    }
    QSize sizeHint() const override { return {240, 52}; }

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      const QColor accent = QColor::fromRgba(kGroupIconColor);
      if (underMouse()) painter.fillRect(rect(), BrandPaint::withOpacity(accent, 0.05));
      const QRectF icon(16, (height() - 24) / 2.0, 24, 24);
      m_row->m_group.icon.paint(painter, icon, 22, accent);
      const QRectF chevron(width() - 40, (height() - 24) / 2.0, 24, 24);
      (m_row->isExpanded() ? AppIcons::expandLess : AppIcons::expandMore)
          .paint(painter, chevron, 24, AppColors::color(AppColors::secondaryText));
      // With a width of 304 the icon ends at 40 and the chevron starts at 264, so the title gets x
      // = 56 and a width of 264 - 40 - 24 = 200. It ends at 256, 8 px short of the chevron.
      const QRectF title(icon.right() + 16, 0, chevron.left() - icon.right() - 24, height());
      BrandPaint::drawElided(painter, title, m_row->m_group.title.text(),
                             AppFonts::font(this, AppTypeRole{14, 700, AppTypeScaling::textOnly}),
                             QColor::fromRgba(kTextColor));
    }

   private:
    GroupRow* m_row;
  };

  // A copy, since the DrawerMenu it comes from is a local of _build and is gone before the first
  // paint.
  DrawerGroup m_group;
  Header* m_header;
  QWidget* m_leaves;
  QVBoxLayout* m_leavesLayout;
};

// The gradient header with the role's avatar, the user's name and the role's account line.
class Header : public QWidget {
 public:
  Header(const AppUser& user, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("drawerHeader"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 24, 16, 16);
    layout->setSpacing(6);
    // The role's emoji on a round, faint white disc.
    auto* avatar = new PlainSurface({.fill = AppColors::onDarkAvatar, .radius = 32}, this);
    avatar->setFixedSize(64, 64);
    auto* emoji = new QLabel(UserRoleX::emoji(user.role), avatar);
    emoji->setObjectName(QStringLiteral("drawerAvatar"));
    emoji->setTextFormat(Qt::PlainText);
    emoji->setAlignment(Qt::AlignCenter);
    emoji->setGeometry(0, 0, 64, 64);
    emoji->setFont(AppFonts::font(this, AppTypeRole{28, 400, AppTypeScaling::textOnly}));
    auto* name = new QLabel(user.name, this);
    name->setObjectName(QStringLiteral("drawerAccountName"));
    // QLabel guesses the format by default, so a name containing tags could be rendered as markup;
    // plain text shows it as typed.
    name->setTextFormat(Qt::PlainText);
    name->setFont(AppFonts::font(this, AppTypeRole{15, 700, AppTypeScaling::textOnly}));
    setTextColor(name, AppColors::onDark);
    auto* line = new QLabel(UserRoleX::displayName(user.role), this);
    line->setObjectName(QStringLiteral("drawerAccountLine"));
    line->setTextFormat(Qt::PlainText);
    line->setFont(AppFonts::font(this, AppTypeRole{13, 400, AppTypeScaling::textOnly}));
    setTextColor(line, AppColors::onDarkStrong);
    layout->addWidget(avatar);
    layout->addSpacing(6);
    layout->addWidget(name);
    layout->addWidget(line);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().topRight());
    gradient.setColorAt(0, QColor::fromRgba(kHeaderFrom));
    gradient.setColorAt(1, QColor::fromRgba(kHeaderTo));
    painter.fillRect(rect(), gradient);
  }
};

}  // namespace

namespace {

// One line of the role table. It holds no leaves: menuFor finds those by `id` through leavesOf, so
// a group can pass its role test and still come out empty.
struct GroupRule {
  DrawerGroupId id;
  BiText title;
  AppIcon icon;
  RoleSet roles;
};

// The drawer's groups in order, and the roles that get each.
const std::vector<GroupRule>& groupRules() {
  // Built on the first call and shared by later ones. Traced by role: a super admin gets all eight
  // groups, a principal seven (no Administration), a teacher the first four, a student only
  // Teaching, a parent none.
  static const std::vector<GroupRule> rules = [] {
    const RoleSet staff = RoleSet::of({R::superAdmin, R::ngoAdmin, R::principal, R::teacherAdmin, R::teacher});
    const RoleSet management = RoleSet::of({R::superAdmin, R::ngoAdmin, R::principal});
    const RoleSet notParent = RoleSet::where([](UserRole role) { return role != UserRole::parent; });
    return std::vector<GroupRule>{
        {DrawerGroupId::teaching, BiText(QStringLiteral("Teaching / Classroom"), QStringLiteral("पढ़ाई / कक्षा")),
         AppIcons::classIcon, notParent},
        {DrawerGroupId::people, BiText(QStringLiteral("People"), QStringLiteral("लोग")), AppIcons::groups, staff},
        {DrawerGroupId::academics, BiText(QStringLiteral("Academics"), QStringLiteral("शैक्षणिक")),
         AppIcons::menuBook, staff},
        {DrawerGroupId::documents,
         BiText(QStringLiteral("Documents & Branding"), QStringLiteral("दस्तावेज़ व ब्रांडिंग")), AppIcons::document,
         staff},
        {DrawerGroupId::finance, BiText(QStringLiteral("Finance"), QStringLiteral("वित्त")), AppIcons::wallet,
         management},
        {DrawerGroupId::campus, BiText(QStringLiteral("Campus"), QStringLiteral("परिसर")), AppIcons::apartment,
         management},
        {DrawerGroupId::reports, BiText(QStringLiteral("Reports & Analytics"), QStringLiteral("रिपोर्ट व विश्लेषण")),
         AppIcons::insights, management},
        {DrawerGroupId::administration, BiText(QStringLiteral("Administration"), QStringLiteral("प्रशासन")),
         AppIcons::adminPanelSettings, RoleSet::of({R::superAdmin, R::ngoAdmin})},
    };
  }();
  return rules;
}

// The leaves of one place for `role`, from the declared screens, in their order.
std::vector<DrawerLeaf> leavesOf(DrawerGroupId group, UserRole role) {
  // The slot's order travels beside its leaf for sorting and is dropped at the end. A screen with
  // several matching slots gives several leaves, and one with none gives nothing.
  std::vector<std::pair<int, DrawerLeaf>> found;
  for (const AppScreen& screen : AppScreens::all()) {
    for (const DrawerSlot& slot : screen.drawer) {
      if (slot.group != group || !slot.roles.contains(role)) continue;
      const QRgb color = slot.tone == DrawerTone::muted ? DrawerLeaf::kMutedColor : DrawerLeaf::kDefaultColor;
      found.push_back(
          {slot.order, DrawerLeaf{slot.label.isEmpty() ? screen.title : slot.label, screen.path, screen.icon, color,
                                  slot.go}});
    }
  }
  // Stable, so equal orders keep the order of declaration: slots declared as 20, 10, 10 come out
  // as the first 10, the second 10, then 20. The comparison looks at the number alone.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<DrawerLeaf> leaves;
  for (auto& entry : found) leaves.push_back(std::move(entry.second));
  return leaves;
}

}  // namespace

DrawerMenu AppNavigationDrawer::menuFor(UserRole role) {
  DrawerMenu menu;
  // Both administrators' dashboard is the console, although the NGO administrator's home is not.
  const bool admin = role == R::superAdmin || role == R::ngoAdmin;
  // The empty path is replaced on the next line. The last argument is go, so opening the dashboard
  // replaces the page stack instead of adding to it.
  menu.dashboard = leaf("Dashboard", "डैशबोर्ड", "", AppIcons::dashboard, true);
  menu.dashboard.path = RouteGuard::homeFor(admin ? R::superAdmin : role);
  for (const GroupRule& rule : groupRules()) {
    if (rule.roles.contains(role)) menu.groups.push_back({rule.title, rule.icon, leavesOf(rule.id, role)});
  }
  menu.common = leavesOf(DrawerGroupId::common, role);
  return menu;
}

bool AppNavigationDrawer::isShown(UserRole role, const QString& path) {
  return RouteGuard::canOpen(role, path) && ScreenEntries::showsDeclared(path);
}

// The slash keeps siblings apart: a leaf for /fees is selected on /fees and /fees/12 but not on
// /fees-report. Several leaves can match at once, since a leaf for /fees/12 would be selected on
// that location too.
bool AppNavigationDrawer::isSelected(const QString& location, const QString& path) {
  return location == path || location.startsWith(path + QLatin1Char('/'));
}

AppNavigationDrawer::AppNavigationDrawer(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("appNavigationDrawer"));
  setAttribute(Qt::WA_StyledBackground);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, AppColors::color(AppColors::surface));
  setPalette(palette);
  _build();
}

// Runs once, from the constructor: it installs the layout, and Qt refuses a second one on the same
// widget. m_role and m_location must be set before the first _leafRow call, which reads both.
void AppNavigationDrawer::_build() {
  const AppUser user = m_container.read(currentUserProvider);
  m_role = user.role;
  // Falls back in steps: the frame's location if the drawer sits in one, else the router's, else
  // "/". Taking the frame's keeps the marked leaf in line with the page frame around the drawer.
  m_location = resolveAppRouteLocation(this).value_or(QStringLiteral("/"));
  if (const AppPageScaffold* frame = AppPageScaffold::of(parentWidget())) m_location = frame->location();
  const DrawerMenu menu = menuFor(m_role);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new Header(user, this));

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("drawerList"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* list = new QWidget;
  list->setAutoFillBackground(true);
  list->setPalette(palette());
  auto* listLayout = new QVBoxLayout(list);
  listLayout->setContentsMargins(0, 8, 0, 8);
  listLayout->setSpacing(0);

  if (QWidget* row = _leafRow(menu.dashboard, list)) listLayout->addWidget(row);
  for (const DrawerGroup& group : menu.groups) {
    auto* groupRow = new GroupRow(group, list);
    int shown = 0;
    for (const DrawerLeaf& item : group.leaves) {
      if (QWidget* row = _leafRow(item, groupRow)) {
        // Created under groupRow but moved into its leaf container by the layout, so collapsing
        // the group hides it.
        groupRow->leavesLayout()->addWidget(row);
        ++shown;
      }
    }
    // A group none of whose leaves shows would open onto nothing: it takes no space either.
    if (shown == 0) {
      // Deleted at once, not just skipped: it is already a child of `list` and would stay there
      // outside the layout.
      delete groupRow;
      continue;
    }
    listLayout->addWidget(groupRow);
  }
  auto* divider = new PlainSurface({.fill = kDividerColor, .name = QStringLiteral("drawerDivider")}, list);
  divider->setFixedHeight(1);
  listLayout->addSpacing(8);
  listLayout->addWidget(divider);
  listLayout->addSpacing(8);
  for (const DrawerLeaf& item : menu.common) {
    if (QWidget* row = _leafRow(item, list)) listLayout->addWidget(row);
  }
  listLayout->addStretch(1);
  // Called last because QScrollArea needs the widget's layout in place beforehand. It also takes
  // ownership of `list`, which was created without a parent.
  scroll->setWidget(list);
  layout->addWidget(scroll, 1);

  auto* logoutBox = new QWidget(this);
  logoutBox->setObjectName(QStringLiteral("drawerLogout"));
  auto* logoutLayout = new QVBoxLayout(logoutBox);
  logoutLayout->setContentsMargins(16, 16, 16, 16);
  auto* logout = new CommonLogoutButton(m_container, logoutBox);
  logout->setSurface(CommonLogoutButton::Surface::light);
  logoutLayout->addWidget(logout);
  layout->addWidget(logoutBox);
}

QWidget* AppNavigationDrawer::_leafRow(const DrawerLeaf& item, QWidget* parent) {
  // A refused leaf, or one whose page does not exist yet, takes no space at all.
  if (!isShown(m_role, item.path)) return nullptr;
  auto* row = new LeafRow(item, isSelected(m_location, item.path), parent);
  // The leaf is captured by value because `item` refers into the menu local to _build, which is
  // gone when the click comes.
  connect(row, &QAbstractButton::clicked, this, [this, item] { _open(item); });
  return row;
}

void AppNavigationDrawer::_open(const DrawerLeaf& item) {
  // The router is looked up before the drawer closes: closing takes the drawer out of the page.
  QPointer<kit::AppRouter> router = kit::AppRouter::of(this);
  // The signal makes the overlay close, which hides it and deletes it later, so this drawer is
  // still alive for the lines below. The QPointer covers a router destroyed while the signal runs;
  // without a router the tap only closes the drawer.
  emit leafActivated(item.path);
  if (!router) return;
  if (item.go) {
    router->go(item.path);
  } else {
    router->push(item.path);
  }
}

void AppNavigationDrawer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), AppColors::color(AppColors::surface));
}

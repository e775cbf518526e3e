#include "core/navigation/app_navigation_drawer.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/navigation/common_logout_button.h"
#include "core/routing/presentation/app_router.h"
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

constexpr QRgb kHeaderFrom = AppColors::deepBlue;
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

bool isOneOf(UserRole role, std::initializer_list<UserRole> roles) {
  return std::find(roles.begin(), roles.end(), role) != roles.end();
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
  bool isExpanded() const { return !m_leaves->isHidden(); }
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
      const QRectF title(icon.right() + 16, 0, chevron.left() - icon.right() - 24, height());
      BrandPaint::drawElided(painter, title, m_row->m_group.title.text(),
                             AppFonts::font(this, AppTypeRole{14, 700, AppTypeScaling::textOnly}),
                             QColor::fromRgba(kTextColor));
    }

   private:
    GroupRow* m_row;
  };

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

DrawerMenu AppNavigationDrawer::menuFor(UserRole role) {
  DrawerMenu menu;
  const bool admin = isOneOf(role, {R::superAdmin, R::ngoAdmin});
  menu.dashboard = leaf("Dashboard", "डैशबोर्ड", "", AppIcons::dashboard, true);
  menu.dashboard.path = admin ? QStringLiteral("/admin") : RouteGuard::homeFor(role);

  const bool staff = isOneOf(role, {R::superAdmin, R::ngoAdmin, R::principal, R::teacherAdmin, R::teacher});
  const bool management = isOneOf(role, {R::superAdmin, R::ngoAdmin, R::principal});

  if (role != R::parent) {
    menu.groups.push_back(
        {BiText(QStringLiteral("Teaching / Classroom"), QStringLiteral("पढ़ाई / कक्षा")),
         AppIcons::classIcon,
         {leaf("Smart Board", "स्मार्ट बोर्ड", "/smart_board", AppIcons::smartDisplay),
          leaf("Content Library", "सामग्री पुस्तकालय", "/content_library", AppIcons::videoLibrary),
          leaf("Online Class Links", "ऑनलाइन क्लास लिंक", "/online_class_links", AppIcons::playlistAdd),
          leaf("Chapter Register", "अध्याय रजिस्टर", "/chapter_register", AppIcons::menuBook),
          leaf("Whiteboard", "व्हाइटबोर्ड", "/whiteboard", AppIcons::drawingPen),
          leaf("English Lab", "इंग्लिश लैब", "/english_lab", AppIcons::speakingHead),
          leaf("Oral Exam", "मौखिक परीक्षा", "/oral_exam", AppIcons::hearing),
          leaf("Morning Assembly", "प्रार्थना सभा", "/assembly", AppIcons::campaign)}});
  }
  if (staff) {
    DrawerGroup people{BiText(QStringLiteral("People"), QStringLiteral("लोग")), AppIcons::groups, {}};
    people.leaves.push_back(leaf("Students", "छात्र", "/students", AppIcons::groups));
    people.leaves.push_back(leaf("Staff", "कर्मचारी", "/staff", AppIcons::badge));
    if (role != R::teacher) {
      people.leaves.push_back(leaf("Users", "उपयोगकर्ता", "/user_management", AppIcons::manageAccounts));
    }
    people.leaves.push_back(leaf("Face Attendance", "फेस उपस्थिति", "/face_attendance", AppIcons::face));
    people.leaves.push_back(
        leaf("Bulk Import Students", "बल्क छात्र", "/student_bulk_import", AppIcons::uploadFile));
    menu.groups.push_back(std::move(people));

    menu.groups.push_back(
        {BiText(QStringLiteral("Academics"), QStringLiteral("शैक्षणिक")),
         AppIcons::menuBook,
         {leaf("Attendance", "उपस्थिति", "/attendance", AppIcons::personCheck),
          leaf("Attendance Register", "हाज़िरी रजिस्टर", "/attendance_register", AppIcons::calendarMonth),
          leaf("Exams", "परीक्षा", "/exams", AppIcons::quiz),
          leaf("Exam Marks", "परीक्षा अंक", "/exam_marks", AppIcons::grading),
          leaf("Homework", "गृहकार्य", "/homework", AppIcons::assignment),
          leaf("Assessment", "मूल्यांकन", "/assessment", AppIcons::factCheck),
          leaf("Timetable", "समय-सारणी", "/timetable", AppIcons::schedule),
          leaf("Today Timeline", "आज की समय-रेखा", "/today_timeline", AppIcons::today),
          leaf("Calendar", "कैलेंडर", "/calendar", AppIcons::event)}});
    menu.groups.push_back(
        {BiText(QStringLiteral("Documents & Branding"), QStringLiteral("दस्तावेज़ व ब्रांडिंग")),
         AppIcons::document,
         {leaf("Certificates & Templates", "प्रमाणपत्र व टेम्पलेट", "/certificates_templates",
               AppIcons::premiumBadge),
          leaf("Branding & Print", "ब्रांडिंग व प्रिंट", "/branding", AppIcons::brandingWatermark),
          leaf("Bulk ID / Documents", "बल्क आईडी/दस्तावेज़", "/bulk_documents", AppIcons::badgeOutline),
          leaf("Template Designer", "टेम्पलेट डिज़ाइनर", "/template_designer", AppIcons::designServices)}});
  }
  if (management) {
    menu.groups.push_back(
        {BiText(QStringLiteral("Finance"), QStringLiteral("वित्त")),
         AppIcons::wallet,
         {leaf("Fees", "शुल्क", "/fees", AppIcons::payments),
          leaf("Accounts", "लेखा", "/accounts", AppIcons::accountBalance),
          leaf("Payroll", "वेतन", "/payroll", AppIcons::badge),
          leaf("Payment Verification", "भुगतान सत्यापन", "/payment_verification", AppIcons::verified)}});
    menu.groups.push_back({BiText(QStringLiteral("Campus"), QStringLiteral("परिसर")),
                           AppIcons::apartment,
                           {leaf("Campus Hub", "परिसर हब", "/campus", AppIcons::hub),
                            leaf("Smart Campus", "स्मार्ट परिसर", "/smart_campus", AppIcons::sensors),
                            leaf("CCTV", "सीसीटीवी", "/cctv", AppIcons::videoCamera),
                            leaf("Canteen", "कैंटीन", "/canteen", AppIcons::restaurant),
                            leaf("Transport", "परिवहन", "/transport", AppIcons::bus),
                            leaf("Hostel", "छात्रावास", "/hostel", AppIcons::bed),
                            leaf("Inventory", "इन्वेंटरी", "/inventory", AppIcons::inventory),
                            leaf("Lost & Found", "खोया-पाया", "/lost_found", AppIcons::search),
                            leaf("School Bell", "स्कूल घंटी", "/bell_announcements", AppIcons::ringingBell)}});
    menu.groups.push_back({BiText(QStringLiteral("Reports & Analytics"), QStringLiteral("रिपोर्ट व विश्लेषण")),
                           AppIcons::insights,
                           {leaf("ERP Dashboard", "ERP डैशबोर्ड", "/erp", AppIcons::customDashboard),
                            leaf("ERP Reports", "ERP रिपोर्ट", "/erp_reports", AppIcons::summary),
                            leaf("Analytics", "विश्लेषण", "/analytics", AppIcons::analytics),
                            leaf("Storage Monitor", "स्टोरेज मॉनिटर", "/storage_monitor", AppIcons::storage)}});
  }
  if (admin) {
    menu.groups.push_back(
        {BiText(QStringLiteral("Administration"), QStringLiteral("प्रशासन")),
         AppIcons::adminPanelSettings,
         {leaf("Super Admin Panel", "सुपर एडमिन", "/admin", AppIcons::dashboard, true),
          leaf("School Management", "स्कूल प्रबंधन", "/schools", AppIcons::school),
          leaf("Add School", "स्कूल जोड़ें", "/schools/add", AppIcons::addBusiness),
          leaf("User Management", "उपयोगकर्ता", "/user_management", AppIcons::manageAccounts),
          leaf("Hierarchical Admin", "पदानुक्रम", "/hierarchical_admin", AppIcons::accountTree),
          leaf("Permissions", "अनुमतियाँ", "/permission_management", AppIcons::personLock),
          leaf("Offline & Sync", "ऑफ़लाइन व सिंक", "/offline_control", AppIcons::sync)}});
  }

  if (!isOneOf(role, {R::student, R::publicUser})) {
    menu.common.push_back(leaf("School Gallery", "स्कूल गैलरी", "/school_gallery", AppIcons::photoLibrary));
  }
  menu.common.push_back(
      leaf("Settings", "सेटिंग्स", "/settings", AppIcons::settings, false, DrawerLeaf::kMutedColor));
  menu.common.push_back(
      leaf("Help", "सहायता", "/public", AppIcons::helpOutline, false, DrawerLeaf::kMutedColor));
  if (role == R::parent)
    menu.common.push_back(leaf("Parent Home", "अभिभावक होम", "/parent", AppIcons::family));
  return menu;
}

namespace {
AppNavigationDrawer::RouteCheck& routeCheck() {
  static AppNavigationDrawer::RouteCheck check;
  return check;
}
}  // namespace

void AppNavigationDrawer::setRouteCheck(RouteCheck check) {
  routeCheck() = std::move(check);
}

bool AppNavigationDrawer::hasRoute(const QString& path) {
  const RouteCheck& check = routeCheck();
  return check ? check(path) : hasAppRoute(path);
}

bool AppNavigationDrawer::isShown(UserRole role, const QString& path) {
  return RouteGuard::canOpen(role, path) && hasRoute(path);
}

bool AppNavigationDrawer::isSelected(const QString& location, const QString& path) {
  return location == path || location.startsWith(path + QLatin1Char('/'));
}

AppNavigationDrawer::AppNavigationDrawer(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("appNavigationDrawer"));
  setAttribute(Qt::WA_StyledBackground);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, AppColors::color(AppColors::surface));
  setPalette(palette);
  _build();
}

void AppNavigationDrawer::_build() {
  kit::ProviderContainer* container = kit::ProviderContainer::current();
  const AppUser user = container ? container->read(currentUserProvider) : demoTeacherProfile();
  m_role = user.role;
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
    // A group whose leaves are all refused is still shown, and opens onto nothing.
    auto* groupRow = new GroupRow(group, list);
    for (const DrawerLeaf& item : group.leaves) {
      if (QWidget* row = _leafRow(item, groupRow)) groupRow->leavesLayout()->addWidget(row);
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
  scroll->setWidget(list);
  layout->addWidget(scroll, 1);

  auto* logoutBox = new QWidget(this);
  logoutBox->setObjectName(QStringLiteral("drawerLogout"));
  auto* logoutLayout = new QVBoxLayout(logoutBox);
  logoutLayout->setContentsMargins(16, 16, 16, 16);
  logoutLayout->addWidget(new CommonLogoutButton(false, std::nullopt, logoutBox));
  layout->addWidget(logoutBox);
}

QWidget* AppNavigationDrawer::_leafRow(const DrawerLeaf& item, QWidget* parent) {
  // A refused leaf, or one whose page does not exist yet, takes no space at all.
  if (!isShown(m_role, item.path)) return nullptr;
  auto* row = new LeafRow(item, isSelected(m_location, item.path), parent);
  connect(row, &QAbstractButton::clicked, this, [this, item] { _open(item); });
  return row;
}

void AppNavigationDrawer::_open(const DrawerLeaf& item) {
  // The router is looked up before the drawer closes: closing takes the drawer out of the page.
  QPointer<kit::AppRouter> router = kit::AppRouter::of(this);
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

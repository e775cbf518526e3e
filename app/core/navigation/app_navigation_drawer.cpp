#include "core/navigation/app_navigation_drawer.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/navigation/common_logout_button.h"
#include "core/routing/presentation/app_router.h"
#include "core/routing/route_guard.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/brand_paint.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr QRgb kHeaderFrom = 0xFF0D47A1;
constexpr QRgb kHeaderTo = 0xFF1565C0;
constexpr QRgb kGroupIconColor = 0xFF1565C0;
constexpr QRgb kTextColor = 0xFF15233D;
constexpr QRgb kDividerColor = 0xFFCFD9E6;

// The pictures the leaves and groups name, from the Material icon font.
namespace Icon {
constexpr AppIcon dashboard{0xe871};
constexpr AppIcon smartDisplay{0xf06a};
constexpr AppIcon videoCollection{0xe04a};
constexpr AppIcon playlistAdd{0xe03b};
constexpr AppIcon openBook{0xea19};
constexpr AppIcon drawingPen{0xe746};
constexpr AppIcon speakingHead{0xe91f};
constexpr AppIcon hearing{0xe023};
constexpr AppIcon megaphone{0xef49};
constexpr AppIcon groups{0xf233};
constexpr AppIcon badge{0xea67};
constexpr AppIcon manageAccounts{0xf02e};
constexpr AppIcon face{0xe87c};
constexpr AppIcon uploadFile{0xe9fc};
constexpr AppIcon personCheck{0xe174};
constexpr AppIcon calendarMonth{0xebcc};
constexpr AppIcon quiz{0xf04c};
constexpr AppIcon grading{0xea4f};
constexpr AppIcon assignment{0xe85d};
constexpr AppIcon factCheck{0xf0c5};
constexpr AppIcon schedule{0xe8b5};
constexpr AppIcon today{0xe8df};
constexpr AppIcon event{0xe878};
constexpr AppIcon premiumBadge{0xe7af};
constexpr AppIcon watermark{0xe06b};
constexpr AppIcon badgeOutline{0xe85e};
constexpr AppIcon designServices{0xf10a};
constexpr AppIcon payments{0xef63};
constexpr AppIcon bank{0xe84f};
constexpr AppIcon verified{0xef76};
constexpr AppIcon hub{0xe9f4};
constexpr AppIcon sensors{0xe51e};
constexpr AppIcon videoCamera{0xe04b};
constexpr AppIcon restaurant{0xe56c};
constexpr AppIcon bus{0xe530};
constexpr AppIcon bed{0xefdf};
constexpr AppIcon inventory{0xe1a1};
constexpr AppIcon search{0xe8b6};
constexpr AppIcon ringingBell{0xe7f7};
constexpr AppIcon customDashboard{0xe99b};
constexpr AppIcon summary{0xf071};
constexpr AppIcon analytics{0xef3e};
constexpr AppIcon storage{0xe1db};
constexpr AppIcon school{0xe80c};
constexpr AppIcon addBusiness{0xe729};
constexpr AppIcon accountTree{0xe97a};
constexpr AppIcon personLock{0xf8f3};
constexpr AppIcon sync{0xe627};
constexpr AppIcon photoLibrary{0xe413};
constexpr AppIcon settings{0xe8b8};
constexpr AppIcon helpOutline{0xe8fd};
constexpr AppIcon family{0xeb41};
constexpr AppIcon classroom{0xe86e};
constexpr AppIcon document{0xe873};
constexpr AppIcon wallet{0xe850};
constexpr AppIcon apartment{0xea40};
constexpr AppIcon insights{0xf092};
constexpr AppIcon adminShield{0xef3d};
constexpr AppIcon expandMore{0xe5cf};
constexpr AppIcon expandLess{0xe5ce};
}  // namespace Icon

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
    m_leaf.icon.paint(painter, box, 18, isChecked() ? QColor(Qt::white) : color);
    const QRectF label(box.right() + 16, 0, width() - box.right() - 32, height());
    BrandPaint::drawElided(painter, label, m_leaf.label.text(),
                           BrandPaint::font(this, 13.5, isChecked() ? 700 : 500),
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
      (m_row->isExpanded() ? Icon::expandLess : Icon::expandMore)
          .paint(painter, chevron, 24, QColor::fromRgba(0xFF44536D));
      const QRectF title(icon.right() + 16, 0, chevron.left() - icon.right() - 24, height());
      BrandPaint::drawElided(painter, title, m_row->m_group.title.text(), BrandPaint::font(this, 14, 700),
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
    auto* avatar = new QLabel(UserRoleX::emoji(user.role), this);
    avatar->setObjectName(QStringLiteral("drawerAvatar"));
    avatar->setTextFormat(Qt::PlainText);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(64, 64);
    avatar->setFont(BrandPaint::font(this, 28, 400));
    avatar->setStyleSheet(QStringLiteral("background: rgba(255,255,255,56); border-radius: 32px;"));
    auto* name = new QLabel(user.name, this);
    name->setObjectName(QStringLiteral("drawerAccountName"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(BrandPaint::font(this, 15, 700));
    name->setStyleSheet(QStringLiteral("color: white;"));
    auto* line = new QLabel(UserRoleX::displayName(user.role), this);
    line->setObjectName(QStringLiteral("drawerAccountLine"));
    line->setTextFormat(Qt::PlainText);
    line->setFont(BrandPaint::font(this, 13, 400));
    line->setStyleSheet(QStringLiteral("color: rgba(255,255,255,230);"));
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
  menu.dashboard = leaf("Dashboard", "डैशबोर्ड", "", Icon::dashboard, true);
  menu.dashboard.path = admin ? QStringLiteral("/admin") : RouteGuard::homeFor(role);

  const bool staff = isOneOf(role, {R::superAdmin, R::ngoAdmin, R::principal, R::teacherAdmin, R::teacher});
  const bool management = isOneOf(role, {R::superAdmin, R::ngoAdmin, R::principal});

  if (role != R::parent) {
    menu.groups.push_back(
        {BiText(QStringLiteral("Teaching / Classroom"), QStringLiteral("पढ़ाई / कक्षा")),
         Icon::classroom,
         {leaf("Smart Board", "स्मार्ट बोर्ड", "/smart_board", Icon::smartDisplay),
          leaf("Content Library", "सामग्री पुस्तकालय", "/content_library", Icon::videoCollection),
          leaf("Online Class Links", "ऑनलाइन क्लास लिंक", "/online_class_links", Icon::playlistAdd),
          leaf("Chapter Register", "अध्याय रजिस्टर", "/chapter_register", Icon::openBook),
          leaf("Whiteboard", "व्हाइटबोर्ड", "/whiteboard", Icon::drawingPen),
          leaf("English Lab", "इंग्लिश लैब", "/english_lab", Icon::speakingHead),
          leaf("Oral Exam", "मौखिक परीक्षा", "/oral_exam", Icon::hearing),
          leaf("Morning Assembly", "प्रार्थना सभा", "/assembly", Icon::megaphone)}});
  }
  if (staff) {
    DrawerGroup people{BiText(QStringLiteral("People"), QStringLiteral("लोग")), Icon::groups, {}};
    people.leaves.push_back(leaf("Students", "छात्र", "/students", Icon::groups));
    people.leaves.push_back(leaf("Staff", "कर्मचारी", "/staff", Icon::badge));
    if (role != R::teacher) {
      people.leaves.push_back(leaf("Users", "उपयोगकर्ता", "/user_management", Icon::manageAccounts));
    }
    people.leaves.push_back(leaf("Face Attendance", "फेस उपस्थिति", "/face_attendance", Icon::face));
    people.leaves.push_back(
        leaf("Bulk Import Students", "बल्क छात्र", "/student_bulk_import", Icon::uploadFile));
    menu.groups.push_back(std::move(people));

    menu.groups.push_back(
        {BiText(QStringLiteral("Academics"), QStringLiteral("शैक्षणिक")),
         Icon::openBook,
         {leaf("Attendance", "उपस्थिति", "/attendance", Icon::personCheck),
          leaf("Attendance Register", "हाज़िरी रजिस्टर", "/attendance_register", Icon::calendarMonth),
          leaf("Exams", "परीक्षा", "/exams", Icon::quiz),
          leaf("Exam Marks", "परीक्षा अंक", "/exam_marks", Icon::grading),
          leaf("Homework", "गृहकार्य", "/homework", Icon::assignment),
          leaf("Assessment", "मूल्यांकन", "/assessment", Icon::factCheck),
          leaf("Timetable", "समय-सारणी", "/timetable", Icon::schedule),
          leaf("Today Timeline", "आज की समय-रेखा", "/today_timeline", Icon::today),
          leaf("Calendar", "कैलेंडर", "/calendar", Icon::event)}});
    menu.groups.push_back(
        {BiText(QStringLiteral("Documents & Branding"), QStringLiteral("दस्तावेज़ व ब्रांडिंग")),
         Icon::document,
         {leaf("Certificates & Templates", "प्रमाणपत्र व टेम्पलेट", "/certificates_templates", Icon::premiumBadge),
          leaf("Branding & Print", "ब्रांडिंग व प्रिंट", "/branding", Icon::watermark),
          leaf("Bulk ID / Documents", "बल्क आईडी/दस्तावेज़", "/bulk_documents", Icon::badgeOutline),
          leaf("Template Designer", "टेम्पलेट डिज़ाइनर", "/template_designer", Icon::designServices)}});
  }
  if (management) {
    menu.groups.push_back(
        {BiText(QStringLiteral("Finance"), QStringLiteral("वित्त")),
         Icon::wallet,
         {leaf("Fees", "शुल्क", "/fees", Icon::payments), leaf("Accounts", "लेखा", "/accounts", Icon::bank),
          leaf("Payroll", "वेतन", "/payroll", Icon::badge),
          leaf("Payment Verification", "भुगतान सत्यापन", "/payment_verification", Icon::verified)}});
    menu.groups.push_back({BiText(QStringLiteral("Campus"), QStringLiteral("परिसर")),
                           Icon::apartment,
                           {leaf("Campus Hub", "परिसर हब", "/campus", Icon::hub),
                            leaf("Smart Campus", "स्मार्ट परिसर", "/smart_campus", Icon::sensors),
                            leaf("CCTV", "सीसीटीवी", "/cctv", Icon::videoCamera),
                            leaf("Canteen", "कैंटीन", "/canteen", Icon::restaurant),
                            leaf("Transport", "परिवहन", "/transport", Icon::bus),
                            leaf("Hostel", "छात्रावास", "/hostel", Icon::bed),
                            leaf("Inventory", "इन्वेंटरी", "/inventory", Icon::inventory),
                            leaf("Lost & Found", "खोया-पाया", "/lost_found", Icon::search),
                            leaf("School Bell", "स्कूल घंटी", "/bell_announcements", Icon::ringingBell)}});
    menu.groups.push_back({BiText(QStringLiteral("Reports & Analytics"), QStringLiteral("रिपोर्ट व विश्लेषण")),
                           Icon::insights,
                           {leaf("ERP Dashboard", "ERP डैशबोर्ड", "/erp", Icon::customDashboard),
                            leaf("ERP Reports", "ERP रिपोर्ट", "/erp_reports", Icon::summary),
                            leaf("Analytics", "विश्लेषण", "/analytics", Icon::analytics),
                            leaf("Storage Monitor", "स्टोरेज मॉनिटर", "/storage_monitor", Icon::storage)}});
  }
  if (admin) {
    menu.groups.push_back({BiText(QStringLiteral("Administration"), QStringLiteral("प्रशासन")),
                           Icon::adminShield,
                           {leaf("Super Admin Panel", "सुपर एडमिन", "/admin", Icon::dashboard, true),
                            leaf("School Management", "स्कूल प्रबंधन", "/schools", Icon::school),
                            leaf("Add School", "स्कूल जोड़ें", "/schools/add", Icon::addBusiness),
                            leaf("User Management", "उपयोगकर्ता", "/user_management", Icon::manageAccounts),
                            leaf("Hierarchical Admin", "पदानुक्रम", "/hierarchical_admin", Icon::accountTree),
                            leaf("Permissions", "अनुमतियाँ", "/permission_management", Icon::personLock),
                            leaf("Offline & Sync", "ऑफ़लाइन व सिंक", "/offline_control", Icon::sync)}});
  }

  if (!isOneOf(role, {R::student, R::publicUser})) {
    menu.common.push_back(leaf("School Gallery", "स्कूल गैलरी", "/school_gallery", Icon::photoLibrary));
  }
  menu.common.push_back(
      leaf("Settings", "सेटिंग्स", "/settings", Icon::settings, false, DrawerLeaf::kMutedColor));
  menu.common.push_back(leaf("Help", "सहायता", "/public", Icon::helpOutline, false, DrawerLeaf::kMutedColor));
  if (role == R::parent) menu.common.push_back(leaf("Parent Home", "अभिभावक होम", "/parent", Icon::family));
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

bool AppNavigationDrawer::isShown(UserRole role, const QString& path) {
  if (!RouteGuard::canOpen(role, path)) return false;
  const RouteCheck& check = routeCheck();
  return check ? check(path) : hasAppRoute(path);
}

bool AppNavigationDrawer::isSelected(const QString& location, const QString& path) {
  return location == path || location.startsWith(path + QLatin1Char('/'));
}

AppNavigationDrawer::AppNavigationDrawer(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("appNavigationDrawer"));
  setAttribute(Qt::WA_StyledBackground);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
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
  auto* divider = new QFrame(list);
  divider->setObjectName(QStringLiteral("drawerDivider"));
  divider->setFixedHeight(1);
  divider->setStyleSheet(
      QStringLiteral("background: #%1;").arg(kDividerColor & 0xFFFFFF, 6, 16, QLatin1Char('0')));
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
  painter.fillRect(rect(), Qt::white);
}

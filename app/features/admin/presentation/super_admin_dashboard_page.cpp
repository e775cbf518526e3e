/*
 * Builds the console's start page: a welcome card for the current user, a grid of counts and a
 * grid of module cards. The constructor lays out the fixed parts once and leaves the welcome texts
 * and the count area empty; _showUser and _showCounts fill them, first by direct calls and then
 * whenever the session, the language or the counts change. Taps on cards and tiles navigate
 * through goTo. A route that AdminNavConfig does not show gets no card or tile.
 */
#include "features/admin/presentation/super_admin_dashboard_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_tokens.h"
#include "features/admin/presentation/admin_action_card.h"
#include "shared/widgets/admin_card_grid.h"
#include "features/admin/presentation/admin_nav_config.h"
#include "shared/widgets/brand_text.h"
#include "features/admin/presentation/super_admin_analytics_provider.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/brand_backdrop.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/page_column.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

BrandText* heading(BiText text) {
  auto* label =
      new BrandText(std::move(text), AppType::title.textScaleOnly(), AppColors::color(AppColors::onSurface));
  label->setObjectName(QStringLiteral("dashboardHeading"));
  return label;
}

// Looks the router up from the widget at the moment of the tap, and does nothing when there is
// none.
void goTo(QWidget* from, const QString& route) {
  if (auto* router = kit::AppRouter::of(from)) router->go(route);
}

// value points to a member of the record, so that one loop can read a different count for each
// tile.
struct CountTileSpec {
  qint64 SuperAdminAnalytics::*value;
  BiText label;
  AppIcon icon;
  ScreenTarget route;
};

}  // namespace


SuperAdminDashboardPage::SuperAdminDashboardPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("SuperAdminDashboardPage"));
  auto* column = new PageColumn(
      {.width = PageColumn::Width::full, .spacing = AppSpace::l, .name = QStringLiteral("dashboardContent")});

  auto* welcome = new BrandBackdrop(BackdropStyle::console);
  welcome->setRadius(AppRadius::xl);
  welcome->setObjectName(QStringLiteral("welcomeCard"));
  auto* welcomeRow = new QHBoxLayout;
  // The cast is unchecked: it holds only while the backdrop's layout is a QVBoxLayout.
  static_cast<QVBoxLayout*>(welcome->layout())->addLayout(welcomeRow);
  welcomeRow->setContentsMargins(AppSpace::xl, AppSpace::l_xl, AppSpace::xl, AppSpace::l_xl);
  welcomeRow->setSpacing(AppSpace::l);
  m_emoji = new BrandText(BiText(), AppTypeRole{40, 400, AppTypeScaling::textOnly},
                          AppColors::color(AppColors::onDark));
  welcomeRow->addWidget(m_emoji, 0, Qt::AlignVCenter);
  auto* welcomeTexts = new QVBoxLayout;
  welcomeTexts->setSpacing(AppSpace::xs);
  m_greeting = new BrandText(BiText(), AppType::pageTitle, AppColors::color(AppColors::onDark), 2);
  m_greeting->setObjectName(QStringLiteral("greeting"));
  m_roleLine = new BrandText(BiText(), AppTypeRole{14, 400, AppTypeScaling::textOnly},
                             AppColors::color(AppColors::onDarkMuted), 2);
  m_roleLine->setObjectName(QStringLiteral("roleLine"));
  welcomeTexts->addWidget(m_greeting);
  welcomeTexts->addWidget(m_roleLine);
  welcomeRow->addLayout(welcomeTexts, 1);
  column->add(welcome);

  column->add(heading(BiText("System Analytics", "सिस्टम विश्लेषण")));
  // The heading above stays in place; _showCounts exchanges only what is in this layout.
  m_countArea = new QVBoxLayout;
  m_countArea->setContentsMargins(0, 0, 0, 0);
  column->addLayout(m_countArea);

  column->add(heading(BiText("Master Modules", "मुख्य मास्टर मॉड्यूल")));
  m_moduleGrid = new AdminCardGrid(&SuperAdminDashboardPage::moduleColumnsForWidth, 1.1, 12);
  m_moduleGrid->setObjectName(QStringLiteral("moduleGrid"));
  for (const AdminNavItem& item : AdminNavConfig::masterModules()) {
    if (!AdminNavConfig::shows(item.route)) continue;
    QPointer<QWidget> self(this);
    // The route is copied because the tap comes after the loop has ended, and the page is held by
    // QPointer.
    auto* card = new AdminActionCard(item.icon, BiText(item.title, item.titleHi),
                                     [self, route = item.route] {
                                       if (self) goTo(self, route);
                                     },
                                     {.footer = BiText("Manage →", "प्रबंधित करें →"), .footerIsLink = true});
    card->setObjectName(QStringLiteral("moduleCard_") + item.id);
    m_moduleGrid->addCard(card);
  }
  column->add(m_moduleGrid);
  column->addStretch(1);
  AppPageScaffold::fill(this, container, BiText("Dashboard", "डैशबोर्ड"), column, {.embedded = true});

  // Both calls fill the page from the present state; the subscriptions below then report changes.
  // They use the labels and m_countArea, so they cannot move above the layout code.
  _showUser();
  _showCounts();
  kit::subscribe(this, &m_container.read(authSessionProvider), [this] { _showUser(); });
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { _showUser(); });
  m_container.listen(superAdminAnalyticsProvider, this, [this] { _showCounts(); });
}

// Each limit belongs to the wider layout: 900 gives 4 columns, 899 gives 3 and 599 gives 2.
int SuperAdminDashboardPage::countColumnsForWidth(int width) {
  return width >= 900 ? 4 : width >= 600 ? 3 : 2;
}
// The limits lie higher than for the counts: a width of 950 gives 3 columns here but 4 for the
// count tiles.
int SuperAdminDashboardPage::moduleColumnsForWidth(int width) {
  return width >= 1000 ? 4 : width >= 700 ? 3 : 2;
}

QString SuperAdminDashboardPage::greeting() const {
  return m_greeting->text();
}
QString SuperAdminDashboardPage::roleLine() const {
  return m_roleLine->text();
}

void SuperAdminDashboardPage::_showUser() {
  const AppUser& user = m_container.read(currentUserProvider);
  m_emoji->setText(BiText(UserRoleX::emoji(user.role)));
  m_greeting->setText(BiText("Welcome, " + user.name, "स्वागत है, " + user.name));
  m_roleLine->setText(BiText(UserRoleX::label(user.role) + " — System Owner (no school-level ops)",
                             UserRoleX::labelHindi(user.role) + " — सिस्टम स्वामी (स्कूल स्तर संचालन नहीं)"));
}

void SuperAdminDashboardPage::_showCounts() {
  // The old content is hidden at once but deleted later, from the event loop. This matters for
  // Retry: its button lies inside that content, and its press may lead here while the button is
  // still in use.
  if (m_countContent) {
    m_countArea->removeWidget(m_countContent);
    m_countContent->hide();
    m_countContent->deleteLater();
  }
  // Cleared together, because with counts on show both point to the same widget; loading and error
  // then leave m_countGrid null instead of dangling.
  m_countContent = nullptr;
  m_countGrid = nullptr;
  const kit::AsyncValue<SuperAdminAnalytics>& state = m_container.read(superAdminAnalyticsProvider).state();

  // The order matters: value() is dereferenced only in the last branch, after loading and error
  // have been ruled out.
  if (state.isLoading()) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("countsLoading"));
    auto* l = new QHBoxLayout(box);
    l->addWidget(new CircularProgress(AppColors::color(AppColors::primary), 36, 4), 0, Qt::AlignCenter);
    m_countContent = box;
  } else if (state.hasError()) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("countsError"));
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    auto* message =
        new BrandText(BiText(state.errorMessage()), AppTypeRole{12.5, 400, AppTypeScaling::textOnly},
                      AppColors::color(AppColors::danger), 4);
    message->setObjectName(QStringLiteral("countsErrorText"));
    l->addWidget(message);
    // The container is captured instead of the page, so it must outlive the button. Invalidating
    // the provider has the counts computed again, and the listener set up in the constructor
    // brings the new state here.
    kit::ProviderContainer* c = &m_container;
    auto* retry =
        new AppButton(BiText("Retry", "फिर लोड करें"), [c] { c->invalidate(superAdminAnalyticsProvider); },
                      {.icon = AppIcons::refresh, .variant = AppButtonVariant::outlined});
    retry->setObjectName(QStringLiteral("countsRetry"));
    l->addWidget(retry, 0, Qt::AlignLeft);
    m_countContent = box;
  } else {
    const SuperAdminAnalytics& counts = *state.value();
    // The order here is the order of the tiles. Total and active schools are separate counts that
    // open the same list.
    const CountTileSpec specs[] = {
        {&SuperAdminAnalytics::totalSchools, BiText("Total Schools", "कुल स्कूल"), AppIcons::school,
         "/admin/schools/list"_screen},
        {&SuperAdminAnalytics::totalHostels, BiText("Hostels", "हॉस्टल"), AppIcons::homeWork,
         "/admin/hostels"_screen},
        {&SuperAdminAnalytics::totalLibraries, BiText("Libraries", "पुस्तकालय"), AppIcons::localLibrary,
         "/admin/libraries"_screen},
        {&SuperAdminAnalytics::totalAdmins, BiText("Principal Admins", "प्रिंसिपल एडमिन"),
         AppIcons::adminPanelSettings, "/admin/principal-admins/list"_screen},
        {&SuperAdminAnalytics::activeSchools, BiText("Active Schools", "सक्रिय स्कूल"), AppIcons::checkCircle,
         "/admin/schools/list"_screen},
    };
    m_countGrid = new AdminCardGrid(&SuperAdminDashboardPage::countColumnsForWidth, 1.6, 10);
    m_countGrid->setObjectName(QStringLiteral("countGrid"));
    for (const CountTileSpec& spec : specs) {
      if (!AdminNavConfig::shows(spec.route)) continue;
      QPointer<QWidget> self(this);
      // The route is captured by value, since specs is gone by the time of a tap. Numbers are not
      // updated in place: new counts build new tiles.
      auto* tile = new AdminCountTile(spec.icon, spec.label, counts.*spec.value, [self, route = spec.route] {
        if (self) goTo(self, route);
      });
      m_countGrid->addCard(tile);
    }
    m_countContent = m_countGrid;
  }
  m_countArea->addWidget(m_countContent);
}

#include "features/admin/presentation/admin_module_hub_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_tokens.h"
#include "features/admin/presentation/admin_action_card.h"
#include "core/routing/presentation/app_screens.h"
#include "shared/widgets/admin_card_grid.h"
#include "kit/router.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/page_column.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr qreal kCardRatio = 1.45;
constexpr int kGap = 12;

}  // namespace

bool AdminModuleHub::showsAnyAction() const {
  return std::any_of(actions.begin(), actions.end(),
                     [](const AdminModuleAction& action) { return ScreenEntries::shows(action.route); });
}

int AdminModuleHubPage::columnsForWidth(int width) {
  return width >= 900 ? 3 : width >= 600 ? 2 : 1;
}

AdminModuleHubPage::AdminModuleHubPage(kit::ProviderContainer& container, AdminModuleHub hub, QWidget* parent)
    : QWidget(parent), m_hub(std::move(hub)) {
  setObjectName(QStringLiteral("adminModuleHubPage"));
  auto* column =
      new PageColumn({.width = PageColumn::Width::full, .spacing = 18, .name = QStringLiteral("hubContent")});

  auto* header = new QHBoxLayout;
  header->setSpacing(AppSpace::m_l);
  header->addWidget(new AppIconView(m_hub.icon, m_hub.accentColor, {.size = 30, .badge = 56}), 0,
                    Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xs);
  auto* title = new BrandText(BiText(m_hub.title, m_hub.titleHi), AppType::pageTitle,
                              AppColors::color(AppColors::onSurface), 2);
  title->setObjectName(QStringLiteral("hubTitle"));
  auto* subtitle =
      new BrandText(BiText(m_hub.subtitle, m_hub.subtitleHi), AppTypeRole{14, 400, AppTypeScaling::textOnly},
                    AppColors::color(AppColors::secondaryText), 3);
  subtitle->setObjectName(QStringLiteral("hubSubtitle"));
  texts->addWidget(title);
  texts->addWidget(subtitle);
  header->addLayout(texts, 1);
  column->addLayout(header);

  m_grid = new AdminCardGrid(&AdminModuleHubPage::columnsForWidth, kCardRatio, kGap);
  m_grid->setObjectName(QStringLiteral("hubGrid"));
  for (const AdminModuleAction& action : m_hub.actions) {
    if (!ScreenEntries::shows(action.route)) continue;  // its screen is not built yet
    std::optional<BiText> footer;
    if (action.description) footer = BiText(*action.description, action.descriptionHi.value_or(QString()));
    QPointer<QWidget> self(this);
    auto* card = new AdminActionCard(action.icon, BiText(action.title, action.titleHi),
                                     [self, route = action.route] {
                                       if (auto* router = self ? kit::AppRouter::of(self) : nullptr)
                                         router->go(route);
                                     },
                                     {.accent = m_hub.accentColor, .footer = footer, .accentBorder = true});
    card->setObjectName(QStringLiteral("hubCard"));
    m_grid->addCard(card);
  }
  column->add(m_grid);
  column->addStretch(1);
  AppPageScaffold::fill(this, container, BiText(m_hub.title, m_hub.titleHi), column, {.embedded = true});
}

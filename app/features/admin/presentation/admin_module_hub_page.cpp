#include "features/admin/presentation/admin_module_hub_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_tokens.h"
#include "features/admin/presentation/admin_action_card.h"
#include "features/admin/presentation/admin_card_grid.h"
#include "features/admin/presentation/admin_text.h"
#include "kit/router.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/brand_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr qreal kCardRatio = 1.45;
constexpr int kGap = 12;

// The hub's icon in its accent colour on a lightly tinted square.
class HubBadge : public QWidget {
 public:
  HubBadge(AppIcon icon, QColor accent) : m_icon(icon), m_accent(accent) { setFixedSize(56, 56); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(BrandPaint::withOpacity(m_accent, 0.12));
    p.drawRoundedRect(QRectF(rect()), 14, 14);
    m_icon.paint(p, QRectF(rect()), 30, m_accent);
  }

 private:
  AppIcon m_icon;
  QColor m_accent;
};

}  // namespace

int AdminModuleHubPage::columnsForWidth(int width) {
  return width >= 900 ? 3 : width >= 600 ? 2 : 1;
}

AdminModuleHubPage::AdminModuleHubPage(AdminModuleHub hub, QWidget* parent)
    : QWidget(parent), m_hub(std::move(hub)) {
  setObjectName(QStringLiteral("adminModuleHubPage"));
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("hubContent"));
  content->setStyleSheet(QStringLiteral("QWidget#hubContent { background: transparent; }"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(18);

  auto* header = new QHBoxLayout;
  header->setSpacing(14);
  header->addWidget(new HubBadge(m_hub.icon, m_hub.accentColor), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto* title = new BrandText(BiText(m_hub.title, m_hub.titleHi), adminFont(22, 700),
                              AppColors::color(AppColors::onSurface), 2);
  title->setObjectName(QStringLiteral("hubTitle"));
  auto* subtitle = new BrandText(BiText(m_hub.subtitle, m_hub.subtitleHi), adminFont(14, 400),
                                 AppColors::color(AppColors::secondaryText), 3);
  subtitle->setObjectName(QStringLiteral("hubSubtitle"));
  texts->addWidget(title);
  texts->addWidget(subtitle);
  header->addLayout(texts, 1);
  column->addLayout(header);

  m_grid = new AdminCardGrid(&AdminModuleHubPage::columnsForWidth, kCardRatio, kGap);
  m_grid->setObjectName(QStringLiteral("hubGrid"));
  for (const AdminModuleAction& action : m_hub.actions) {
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
  column->addWidget(m_grid);
  column->addStretch(1);

  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  AppPageScaffold::fill(this, BiText(m_hub.title, m_hub.titleHi), scroll, {.embedded = true});
}

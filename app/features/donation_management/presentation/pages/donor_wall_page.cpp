/*
 * Keeps a live list of public donations on screen. The constructor builds the page with the
 * spinner in front and then listens to the donor wall stream; each feed without an error goes
 * through _show, which clears the old cards and builds one per donation in the feed's order. Two
 * buttons, one in the app bar and one floating over the list, both lead to the donation page
 * through _donate.
 */
#include "features/donation_management/presentation/pages/donor_wall_page.h"

#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_screens.h"
#include "core/theme/app_tokens.h"
#include "features/donation_management/presentation/donation_management_look.h"
#include "features/donation_management/presentation/presenters/donation_screen_presenters.h"
#include "features/donation_management/presentation/widgets/donation_line_card.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_states.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QWidget* wallCard(const PublicDonation& donation) {
  // The initial and the name line both come from displayName(), so the chip cannot give away a
  // name that the text hides.
  const QString name = donation.displayName();
  auto* initial = new AppChip(
      BiText(donation_screens::wallInitial(name)),
      {.accent = DonationLook::wallCircle, .filled = true, .name = QStringLiteral("wallInitial")});
  const DonationLineCard line =
      donationLineCard(QStringLiteral("wallDonation"), initial, donation_screens::rupees(donation.amount),
                       QStringLiteral("wallAmount"), true);
  line.texts->addWidget(new AppText(
      BiText(name), {.role = AppType::bodyLarge.weighted(600), .name = QStringLiteral("wallName")}));
  line.texts->addWidget(new AppText(
      BiText(donation_screens::wallDetails(donation)),
      {.role = AppType::caption, .color = AppColors::secondaryText, .name = QStringLiteral("wallDetails")}));
  return line.card;
}

}  // namespace

DonorWallPage::DonorWallPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("DonorWallPage"));
  auto* body = new QWidget;
  m_views = new QStackedLayout(body);
  const PageStates states = addPageStates(m_views, QStringLiteral("wall"));
  auto* column = new PageColumn({.width = PageColumn::Width::wide});
  auto* list = new QWidget;
  m_list = new QVBoxLayout(list);
  m_list->setContentsMargins(0, 0, 0, 0);
  m_list->setSpacing(AppSpace::s);
  column->add(list);
  column->addStretch();
  // Room below the last card, so that the floating button never covers its amount.
  column->addSpacing(DonationLook::donateButtonHeight + AppSpace::xxl);
  m_content = column;
  m_views->addWidget(m_content);
  m_views->setCurrentWidget(states.loading);

  auto* donate = AppBarActions::text(BiText("Donate"), [this] { _donate(); });
  donate->setObjectName(QStringLiteral("wallDonateAction"));
  auto* floating = new AppButton(BiText("Donate"), [this] { _donate(); }, {.icon = AppIcons::favorite});
  floating->setObjectName(QStringLiteral("wallDonateButton"));
  AppPageScaffold::fill(this, m_container, BiText("Donor Wall", "दाता दीवार"), body,
                        {.actions = {donate}, .floatingActionButton = floating});

  // Listening starts after the widgets are built, because _show writes to m_list, m_views and
  // m_content and the first feed could arrive at once.
  m_wallStream = m_container.read(donationFirestoreServiceProvider).watchDonorWall();
  m_wallStream.listen(this, [this](const DonationFeed<PublicDonation>& feed) { _show(feed); });
}

void DonorWallPage::_show(const DonationFeed<PublicDonation>& feed) {
  // A failed read keeps what is shown (before the first list, the spinner).
  if (feed.error) return;
  // A feed is drawn as the whole wall and not as a list of changes, so the old cards go before the
  // new ones are added; otherwise each update would repeat the donors already shown.
  LayoutTools::clearLater(m_list->parentWidget());
  if (feed.items.isEmpty()) {
    m_list->addWidget(new AppText(
        BiText("Be the first donor!", "पहले दाता बनें!"),
        {.color = AppColors::secondaryText, .align = Qt::AlignCenter, .name = QStringLiteral("wallEmpty")}));
  }
  for (const PublicDonation& d : feed.items) m_list->addWidget(wallCard(d));
  // Reached for an empty feed too, so an empty wall shows its invitation instead of the spinner.
  m_views->setCurrentWidget(m_content);
}

// The router is looked up at each press; when none is found for the page, the press does nothing.
void DonorWallPage::_donate() {
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push("/donate"_screen);
}

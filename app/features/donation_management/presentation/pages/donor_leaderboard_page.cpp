/*
 * Shows the donor ranking as one list that three segments switch between. Each refresh starts
 * _load, which builds the all-time and monthly lists through the badge service, takes the CSR list
 * out of the all-time one and stores all three in the page together. _showList then draws the list
 * that m_segment names, so changing the segment costs no new read. The spinner stays up until a
 * load has succeeded once; later loads replace the cards in place.
 */
#include "features/donation_management/presentation/pages/donor_leaderboard_page.h"

#include "core/auth/domain/app_user.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_tokens.h"
#include "features/donation_management/presentation/donation_management_look.h"
#include "features/donation_management/presentation/presenters/donation_screen_presenters.h"
#include "features/donation_management/presentation/widgets/donation_line_card.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_states.h"
#include "shared/widgets/segmented_choice.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

const QString kLeaderboardTag = QStringLiteral("DonorLeaderboardPage");
// The keys name the segments both in m_segment and in the segmented control. _showList compares
// against the month and CSR keys and takes any other value as the all-time list.
const QString kTopDonors = QStringLiteral("top");
const QString kThisMonth = QStringLiteral("month");
const QString kCsr = QStringLiteral("csr");

// Builds one row from the entry and its place in the shown list; the rank is not part of the
// entry. The card is made without a parent here, and the layout it is added to takes it over.
QWidget* entryCard(const LeaderboardEntry& entry, int rank) {
  auto* mark = new AppChip(BiText(QString::number(rank)),
                           {.accent = donation_screens::rankColor(rank), .filled = true});
  mark->setObjectName(QStringLiteral("leaderboardRank"));
  const DonationLineCard line =
      donationLineCard(QStringLiteral("leaderboardEntry"), mark, donation_screens::rupees(entry.total),
                       QStringLiteral("leaderboardTotal"));
  line.texts->addWidget(new AppText(BiText(entry.name), {.role = AppType::bodyLarge.weighted(600),
                                                         .name = QStringLiteral("leaderboardName")}));
  if (!entry.earnedBadges.isEmpty()) {
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, AppSpace::xs, AppSpace::xs);
    for (DonorBadge badge : entry.earnedBadges) {
      auto* chip = new AppChip(BiText(DonorBadgeX::label(badge)), {.tone = ChipTone::success});
      chip->setObjectName(QStringLiteral("leaderboardBadge"));
      flow->addWidget(chip);
    }
    line.texts->addWidget(chips);
  }
  return line.card;
}

}  // namespace

DonorLeaderboardPage::DonorLeaderboardPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_segment(kTopDonors) {
  setObjectName(QStringLiteral("DonorLeaderboardPage"));
  auto* body = new QWidget;
  m_views = new QStackedLayout(body);
  const PageStates states = addPageStates(m_views, QStringLiteral("leaderboard"));

  auto* column = new PageColumn({.width = PageColumn::Width::wide});
  m_segments = new SegmentedChoice(
      {{kTopDonors, BiText("Top Donors")}, {kThisMonth, BiText("This Month")}, {kCsr, BiText("CSR")}},
      m_segment, [this](const QString& value) { _choose(value); });
  m_segments->setObjectName(QStringLiteral("leaderboardSegments"));
  column->add(m_segments);
  auto* list = new QWidget;
  m_list = new QVBoxLayout(list);
  m_list->setContentsMargins(0, 0, 0, 0);
  m_list->setSpacing(AppSpace::s);
  column->add(list);
  // This text is fixed here and not read from the badge service, so it must be edited by hand when
  // the badge rules change.
  column->add(
      new AppText(BiText("Badges: Bronze ₹500+ · Silver ₹2,500+ · Gold ₹10,000+ · Platinum ₹50,000+ · "
                         "Education Hero 3+ education donations"),
                  {.role = AppType::caption,
                   .color = AppColors::secondaryText,
                   .name = QStringLiteral("leaderboardRules")}));
  column->addStretch();
  m_content = column;
  m_views->addWidget(m_content);
  m_views->setCurrentWidget(states.loading);

  auto* reload = AppBarActions::icon(
      AppIcons::refresh, [this] { refresh(); }, BiText("Refresh"));
  reload->setObjectName(QStringLiteral("leaderboardRefresh"));
  AppPageScaffold::fill(this, m_container, BiText("Donor Leaderboard", "दाता लीडरबोर्ड"), body,
                        {.actions = {reload}});
  // Comes last because a QCoro task runs at once up to its first suspension, and _load ends by
  // using m_list, m_views and m_content.
  refresh();
}

void DonorLeaderboardPage::refresh() {
  kit::detached(_load(QPointer<DonorLeaderboardPage>(this)), kLeaderboardTag);
}

void DonorLeaderboardPage::_choose(const QString& segment) {
  m_segment = segment;
  _showList();
}

void DonorLeaderboardPage::_showList() {
  LayoutTools::clearLater(m_list->parentWidget());
  const QList<LeaderboardEntry>& entries = m_segment == kThisMonth ? m_monthly
                                           : m_segment == kCsr     ? m_csr
                                                                   : m_all;
  if (entries.isEmpty()) {
    m_list->addWidget(
        new AppText(BiText("No donors yet — be the first!"),
                    {.color = AppColors::secondaryText, .name = QStringLiteral("leaderboardEmpty")}));
    return;
  }
  // The rank is the place in the list being shown, counted from 1. A company that is fourth of all
  // donors but first among the companies reads 4 under Top Donors and 1 under CSR.
  for (qsizetype i = 0; i < entries.size(); ++i) m_list->addWidget(entryCard(entries[i], int(i) + 1));
}

// Static, with a QPointer instead of this, since the page can be destroyed while a read is
// awaited; the pointer then turns null and is tested before the page is touched again.
QCoro::Task<> DonorLeaderboardPage::_load(QPointer<DonorLeaderboardPage> page) {
  if (!page) co_return;
  NgoBadgeService& badges = page->m_container.read(ngoBadgeServiceProvider);
  // Only the NGO's administrators may read the donors' contacts and the companies' records.
  const bool whole = donation_screens::readsWholeLeaderboard(page->m_container.read(currentUserProvider));
  // Both lists are gathered in locals first, so a failure in the second read cannot leave a new
  // all-time list beside an old monthly one.
  QList<LeaderboardEntry> all;
  QList<LeaderboardEntry> monthly;
  try {
    if (whole) {
      all = co_await badges.buildLeaderboard();
      monthly = co_await badges.buildLeaderboard(true);
    } else {
      all = co_await badges.buildPublicLeaderboard();
      monthly = co_await badges.buildPublicLeaderboard(true);
    }
  } catch (const std::exception& e) {
    // The lists shown stay (on the first load, the spinner).
    AppLogger::debug(QStringLiteral("The leaderboard was not read: ") + QString::fromUtf8(e.what()),
                     kLeaderboardTag);
    co_return;
  }
  if (!page) co_return;
  page->m_all = std::move(all);
  page->m_monthly = std::move(monthly);
  // Cleared first because a refresh would otherwise append the companies a second time. They are
  // picked from the all-time list, so their totals are all-time too and they keep its order.
  page->m_csr.clear();
  for (const LeaderboardEntry& e : page->m_all)
    if (e.isCsr) page->m_csr.append(e);
  page->_showList();
  page->m_views->setCurrentWidget(page->m_content);
}

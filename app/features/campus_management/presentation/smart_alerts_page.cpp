/*
 * Shows a school's alerts as cards that follow a live feed, and sends two requests to the store:
 * raise a test alert and resolve an open one. Neither request edits the cards itself; a change
 * becomes visible when the feed delivers a new list, which replaces m_shown and redraws the board.
 * Card buttons pass an index into m_shown, which resolve() checks before use. With no school the
 * page shows a message, disables the test button and opens no feed.
 */
#include "features/campus_management/presentation/smart_alerts_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_tokens.h"
#include "features/campus_management/presentation/campus_board.h"
#include "features/campus_management/presentation/campus_page_task.h"
#include "kit/async.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/page_column.h"

#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>

namespace {

const QString kAlertsPageTag = QStringLiteral("SmartAlertsPage");

// Gives the request a value, so that a finished call can be told from one without a result. If
// createAlert() throws, the exception leaves before true is returned. The id is taken by value and
// so lives in the coroutine's own frame across the wait; the store is a reference and must outlive
// it.
QCoro::Task<bool> alertTestRaised(CampusFirestoreService& store, QString schoolId) {
  co_await store.createAlert(std::move(schoolId));
  co_return true;
}

QCoro::Task<bool> alertResolved(CampusFirestoreService& store, QString schoolId, QString alertId) {
  co_await store.resolveAlert(std::move(schoolId), std::move(alertId));
  co_return true;
}

}  // namespace

// The switch has no default, which lets the compiler warn when an enumerator is added without an
// icon. The return after it covers values outside the enumeration and reuses the security icon.
AppIcon SmartAlertsPage::iconOf(CampusAlertType type) {
  switch (type) {
    case CampusAlertType::cctvOffline: return AppIcons::videocamOff;
    case CampusAlertType::unauthorizedAccess: return AppIcons::personOff;
    case CampusAlertType::backupFailure: return AppIcons::backup;
    case CampusAlertType::deviceFailure: return AppIcons::devices;
    case CampusAlertType::securityIncident: return AppIcons::security;
    case CampusAlertType::suspiciousActivity: return AppIcons::warning;
  }
  return AppIcons::security;
}

// The channel names keep the order of the alert's list. With no channels the second line is still
// there and reads just "Channels: ".
QString SmartAlertsPage::detailText(const CampusAlert& alert) {
  QStringList channels;
  for (AlertChannel channel : alert.channels) channels << nameOf(channel);
  return alert.message + u'\n' + QStringLiteral("Channels: ") + channels.join(QStringLiteral(", "));
}

SmartAlertsPage::SmartAlertsPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("smartAlertsPage"));
  m_schoolId = container.read(effectiveSchoolIdProvider).value_or(QString());

  auto* column =
      new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("alertsColumn")});
  m_board = std::make_unique<CampusBoard>(column, BiText("No alerts — system monitoring active"),
                                          QStringLiteral("alertsBoard"));
  column->addStretch();

  // Created before the school check below, because the scaffold takes it as the floating button in
  // either case and the check then disables it.
  m_test = new CommonPrimaryButton(BiText("Test Alert"), [this] { raiseTestAlert(); },
                                   {.icon = AppIcons::notifications});
  m_test->setObjectName(QStringLiteral("alertsTest"));
  AppPageScaffold::fill(this, container, BiText("Smart Alerts", "स्मार्ट अलर्ट"), column,
                        {.floatingActionButton = m_test});

  // Nothing is asked of the cloud without a school to ask about.
  if (m_schoolId.isEmpty()) {
    m_board->setMessage(BiText("No school selected.", "कोई स्कूल चुना नहीं गया।"));
    m_test->setEnabled(false);
    return;
  }
  m_feed = container.read(campusFirestoreServiceProvider).watchAlerts(m_schoolId);
  m_feed->listen(this, [this](const CampusFeed<CampusAlert>& feed) {
    // Stored before the board is drawn: both the row count and the card builder read m_shown.
    m_shown = feed.items;
    m_board->show(feed.error, static_cast<int>(m_shown.size()),
                  [this](int i) { return _card(m_shown[i], i); });
  });
}

// Defaulted here because deleting the board through unique_ptr needs the complete CampusBoard
// type, which the header only declares.
SmartAlertsPage::~SmartAlertsPage() = default;

QString SmartAlertsPage::messageText() const {
  return m_board->messageText();
}

QWidget* SmartAlertsPage::_card(const CampusAlert& alert, int index) {
  // This one flag decides the fill, the icon colour and whether the card ends in a resolve button
  // or a check mark, so the three cannot disagree.
  const bool open = !alert.isResolved;
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .fill = open ? AppColors::dangerFill : AppColors::mutedFill,
                            .padding = {AppSpace::m, AppSpace::s, AppSpace::s, AppSpace::s},
                            .name = QStringLiteral("alertCard:%1").arg(index)});
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::m);
  row->addWidget(new AppIconView(iconOf(alert.type),
                                 {.size = 28, .color = open ? AppColors::danger : AppColors::mutedText}),
                 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  texts->addWidget(new AppText(BiText(alert.title), {.role = AppType::bodyLarge.weighted(600),
                                                     .name = QStringLiteral("alertTitle:%1").arg(index)}));
  texts->addWidget(
      new AppText(BiText(detailText(alert)), {.role = AppType::body,
                                              .color = AppColors::secondaryText,
                                              .name = QStringLiteral("alertDetail:%1").arg(index)}));
  row->addLayout(texts, 1);
  if (open) {
    row->addWidget(
        new IconButton(AppIcons::done, BiText("Resolve", "हल करें"), [this, index] { resolve(index); },
                       {.color = AppColors::primary, .name = QStringLiteral("alertResolve:%1").arg(index)}),
        0, Qt::AlignVCenter);
  } else {
    auto* mark = new AppIconView(AppIcons::checkCircle, {.size = 24, .color = AppColors::success});
    mark->setObjectName(QStringLiteral("alertResolved:%1").arg(index));
    row->addWidget(mark, 0, Qt::AlignVCenter);
  }
  card->column()->addLayout(row);
  return card;
}

// Repeats the school check although the button is disabled without a school, since the method is
// public and can be called directly.
void SmartAlertsPage::raiseTestAlert() {
  if (m_schoolId.isEmpty()) return;
  CampusFirestoreService& store = m_container.read(campusFirestoreServiceProvider);
  // The board follows by its stream; only a failure is shown.
  kit::detached(campusPageStep(QPointer<SmartAlertsPage>(this), alertTestRaised(store, m_schoolId)),
                kAlertsPageTag);
}

// Refuses a negative index, one past the list and an alert already resolved. True means the
// request was started; isResolved is left untouched here, so a second call before the feed updates
// starts another request.
bool SmartAlertsPage::resolve(int index) {
  if (index < 0 || index >= m_shown.size() || m_shown[index].isResolved) return false;
  CampusFirestoreService& store = m_container.read(campusFirestoreServiceProvider);
  // The alert's id is copied into the coroutine now, so a later feed update that reorders m_shown
  // cannot redirect the request to another alert.
  kit::detached(
      campusPageStep(QPointer<SmartAlertsPage>(this), alertResolved(store, m_schoolId, m_shown[index].id)),
      kAlertsPageTag);
  return true;
}

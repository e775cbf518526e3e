/*
 * Measures the app's local and Firebase storage and shows the result as a column of cards with a
 * pie chart. A stack holds progress, failure and list views, and the state left by the last load
 * decides which one is on top. The first show, a pull on either column and a finished sync all go
 * through load(), whose coroutine fetches a snapshot, rebuilds the cards and then switches the
 * view. The app bar button first flushes the upload queue, then syncs data, then reloads. Both
 * coroutines hold the page through a QPointer, because it can be destroyed while they wait.
 */
#include "features/storage_monitor/presentation/storage_monitoring_dashboard_page.h"

#include "features/storage_monitor/presentation/storage_monitor_look.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/storage/offline_upload_queue_service.h"
#include "core/storage/storage_monitor_service.h"
#include "core/storage/storage_policy_service.h"
#include "core/sync/connectivity_sync_listener.h"
#include "core/sync/firestore_sync_service.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_icon.h"
#include "kit/async.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/page_states.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/overscroll_refresh.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/pie_chart.h"
#include "shared/widgets/section_heading.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kStorageMonitorTag = QStringLiteral("StorageMonitoringDashboardPage");

// Maps an alert's severity to its card colour. A severity other than the two exact, case-sensitive
// words, the empty one included, gets the info colour.
QRgb alertFill(const QString& severity) {
  if (severity == u"critical") return AppColors::dangerFill;
  if (severity == u"warning") return AppColors::warningFill;
  return AppColors::infoFill;
}

AppCard* storageCard(QRgb fill = AppColors::surface, const QString& name = {}) {
  // A tinted card takes its fill as its border colour too, so an outline stands out only on the
  // plain surface cards.
  auto* card = new AppCard({.fill = fill, .borderColor = fill == AppColors::surface ? AppColors::outlineVariant : fill,
                            .name = name});
  card->column()->setSpacing(AppSpace::s);
  return card;
}

AppText* cardTitle(const QString& text) {
  return new AppText(BiText(text), {.role = AppType::title});
}

// A label with its value at the end of the row; the value is named after the label for tests.
QWidget* valueRow(const QString& label, const QString& value) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, AppSpace::xxs, 0, AppSpace::xxs);
  // The stretch of 1 gives the label the spare width and pushes the value to the end of the row.
  layout->addWidget(new AppText(BiText(label), {.color = AppColors::secondaryText}), 1);
  layout->addWidget(new AppText(BiText(value), {.role = AppType::label,
                                                .align = Qt::AlignRight | Qt::AlignVCenter,
                                                .wrap = false,
                                                .selectable = true,
                                                .name = QStringLiteral("value_") + label}));
  return row;
}

// A label with a path in small type under it.
QWidget* pathRow(const QString& label, const QString& path) {
  auto* row = new QWidget;
  auto* layout = new QVBoxLayout(row);
  layout->setContentsMargins(0, AppSpace::xxs, 0, AppSpace::xxs);
  layout->setSpacing(AppSpace::xxs);
  layout->addWidget(new AppText(BiText(label), {.role = AppType::label}));
  layout->addWidget(new AppText(BiText(path), {.role = AppType::caption,
                                               .color = AppColors::secondaryText,
                                               .selectable = true,
                                               .name = QStringLiteral("path_") + label}));
  return row;
}

// Unlike the value and path rows, this one has no object name, so its text can't be looked up. The
// icon is aligned to the top so that it stays beside the first line when the text wraps.
QWidget* iconLine(AppIcon icon, QRgb color, const QString& text) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, AppSpace::xxs, 0, AppSpace::xxs);
  layout->setSpacing(AppSpace::s);
  layout->addWidget(new AppIconView(icon, {.size = 20, .color = color}), 0, Qt::AlignTop);
  layout->addWidget(new AppText(BiText(text)), 1);
  return row;
}

// Two decimals are kept even for whole amounts: 12.5 becomes "₹12.50".
QString rupees(double amount) {
  return QStringLiteral("₹") + kit::fixed(amount, 2);
}

}  // namespace


StorageMonitoringDashboardPage::StorageMonitoringDashboardPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("StorageMonitoringDashboardPage"));
  // The views must exist before _render(), which switches the stack between them.
  _build();
  _render();
}

StorageMonitoringDashboardPage::~StorageMonitoringDashboardPage() = default;

QString StorageMonitoringDashboardPage::formatSize(qint64 bytes) {
  // Megabytes start at exactly 1,048,576 bytes, shown as "1.00 MB"; one byte less still goes to
  // the KB branch. There 1,536 bytes gives "1.5 KB" and 0 gives "0.0 KB".
  if (bytes > 1'048'575) return kit::fixed(static_cast<double>(bytes) / 1'048'576, 2) + QStringLiteral(" MB");
  return kit::fixed(static_cast<double>(bytes) / 1'024, 1) + QStringLiteral(" KB");
}

void StorageMonitoringDashboardPage::_build() {
  auto* body = new QWidget;
  // The stack is the body's layout, so one view at a time fills the page under the app bar.
  m_stack = new QStackedLayout(body);

  // A failed measurement is told in a column of its own, which a pull refreshes.
  m_loadingView = addPageStates(m_stack, QStringLiteral("storage")).loading;

  m_list = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("storageList")});
  m_stack->addWidget(m_list);
  new OverscrollRefresh(m_list, [this] { load(); });

  // A separate column keeps the cards of an earlier load intact while an error is on screen.
  m_failure = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("storageFailure")});
  m_failureText = m_failure->add(new Notice({.tone = NoticeTone::error, .name = QStringLiteral("storageError")}));
  m_failure->addStretch();
  m_stack->addWidget(m_failure);
  new OverscrollRefresh(m_failure, [this] { load(); });

  m_syncButton = AppBarActions::icon(AppIcons::sync, [this] { syncNow(); },
                                     BiText(QStringLiteral("Upload & Sync"), QStringLiteral("अपलोड और सिंक")));
  m_syncButton->setObjectName(QStringLiteral("storageSync"));
  AppPageScaffold::fill(this, m_container, BiText(QStringLiteral("Storage Monitor"), QStringLiteral("स्टोरेज")), body,
                        {.actions = {m_syncButton}});
}

bool StorageMonitoringDashboardPage::showsProgress() const {
  return m_stack->currentWidget() == m_loadingView;
}

void StorageMonitoringDashboardPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first show starts a measurement. Coming back to a page that is still alive shows the
  // cards it had; a pull or a sync refreshes them.
  if (m_loadedOnce) return;
  m_loadedOnce = true;
  // After the first frame: the page shows at once, the measurement behind it.
  QTimer::singleShot(0, this, [this] { load(); });
}

void StorageMonitoringDashboardPage::_render() {
  // Loading is tested first: a retry after a failure shows progress at once, although the old
  // error stays stored until the new load ends.
  if (m_loading) {
    m_stack->setCurrentWidget(m_loadingView);
  } else if (m_error) {
    m_failureText->setMessage(BiText(*m_error));
    m_stack->setCurrentWidget(m_failure);
  } else {
    m_stack->setCurrentWidget(m_list);
  }
}

QString StorageMonitoringDashboardPage::rowValue(const QString& label) const {
  // The search starts at the current content, so rows of replaced cards that still await deletion
  // are not found. Before the first successful load, or for an unknown label, the result is an
  // empty string. The label must match the one given to valueRow exactly.
  const auto* value = m_content ? m_content->findChild<AppText*>(QStringLiteral("value_") + label) : nullptr;
  return value ? value->text() : QString();
}

// Works as rowValue does, but on the "path_" names set by pathRow. The prefixes keep the two kinds
// apart: "Documents" is the label of both a size row and a path row.
QString StorageMonitoringDashboardPage::pathText(const QString& label) const {
  const auto* value = m_content ? m_content->findChild<AppText*>(QStringLiteral("path_") + label) : nullptr;
  return value ? value->text() : QString();
}

void StorageMonitoringDashboardPage::load() {
  // Set before the coroutine starts, so the progress view is up while the snapshot is being taken.
  m_loading = true;
  _render();
  // The container is passed by itself, so the coroutine can read providers without going through
  // the page. It must outlive the running task.
  kit::detached(_load(QPointer<StorageMonitoringDashboardPage>(this), &m_container), kStorageMonitorTag);
}

QCoro::Task<> StorageMonitoringDashboardPage::_load(QPointer<StorageMonitoringDashboardPage> page,
                                                    kit::ProviderContainer* container) {
  // Exactly one of the two is set after the try block: the snapshot on success, the error text on
  // failure.
  std::optional<StorageMonitorSnapshot> snapshot;
  std::optional<QString> error;
  try {
    snapshot = co_await container->read(storageMonitorServiceProvider).snapshot();
  } catch (...) {
    error = kit::describeException(std::current_exception());
    AppLogger::error(QStringLiteral("Storage snapshot failed"), kStorageMonitorTag, *error);
  }
  // The page may have been destroyed during the wait; the QPointer is then null and the result is
  // dropped.
  if (!page) co_return;
  // Assigned in both cases, so a successful load also clears the error of an earlier one.
  page->m_error = error;
  if (snapshot) {
    page->m_snapshot = std::move(snapshot);
    // The cards are built before loading is switched off, so the list is never brought to the
    // front with the old figures. After a failure this step is skipped, and the earlier snapshot
    // and cards remain.
    page->_fillList(*page->m_snapshot);
  }
  page->m_loading = false;
  // Counts failed loads as well as successful ones, but not those whose page has gone.
  ++page->m_completedLoads;
  page->_render();
}

// Rebuilds all cards from the snapshot rather than updating them in place. They hang under one
// content widget, so the whole set can be swapped at once.
void StorageMonitoringDashboardPage::_fillList(const StorageMonitorSnapshot& snapshot) {
  if (m_content) {
    // Deletion waits for the event loop, so the old cards are hidden first; otherwise they would
    // take up space below the new ones until then.
    m_content->hide();
    m_content->deleteLater();
  }
  m_content = new QWidget;
  auto* column = new QVBoxLayout(m_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::m);

  // Alerts keep the snapshot's order and stand above the cost card; without alerts the cost card
  // comes first.
  for (const StorageAlert& alert : snapshot.alerts) {
    AppCard* card = storageCard(alertFill(alert.severity), QStringLiteral("alert_") + alert.severity);
    card->add(new AppText(BiText(alert.message), {.role = AppType::bodyLarge.weighted(600)}));
    card->add(new AppText(alert.localized, {.role = AppType::caption, .color = AppColors::secondaryText}));
    column->addWidget(card);
  }

  // Only the card's colour depends on the budget flag; its texts are the same on either side,
  // apart from the amount.
  AppCard* cost = storageCard(snapshot.overBudget ? AppColors::dangerFill : AppColors::successFill,
                              QStringLiteral("costCard"));
  cost->add(new AppText(BiText(QStringLiteral("Cost Optimization Active")), {.role = AppType::label}));
  cost->add(new AppText(
      BiText(QStringLiteral("Est. Firebase: ") + rupees(snapshot.estimatedMonthlyCostInr) + QStringLiteral("/month")),
      {.role = AppType::headline, .name = QStringLiteral("costLine")}));
  cost->add(new AppText(BiText(QStringLiteral("Videos, CCTV recordings & chapter content stay local.")),
                        {.role = AppType::caption, .color = AppColors::secondaryText}));
  column->addWidget(cost);

  const LocalStorageUsage& usage = snapshot.localUsage;
  AppCard* chartCard = storageCard(AppColors::surface, QStringLiteral("chartCard"));
  chartCard->add(cardTitle(QStringLiteral("Local Storage Breakdown")));
  const struct {
    const char* title;
    qint64 bytes;
    QRgb color;
  } parts[] = {{"CCTV", usage.cctvBytes, AppColors::primary},
               {"Chapters", usage.chapterContentBytes, AppColors::success},
               {"Face", usage.faceEmbeddingsBytes, StorageMonitorLook::faces},
               {"Docs", usage.documentsBytes, AppColors::warning}};
  // Parts of zero bytes get no slice, so their titles don't crowd the pie. With 3,000 bytes of
  // CCTV, 1,000 of documents and nothing else, there are two slices, 3,000 and 1,000.
  QList<PieChartSlice> slices;
  for (const auto& part : parts) {
    if (part.bytes > 0) {
      slices.append({QString::fromLatin1(part.title), static_cast<double>(part.bytes), AppColors::color(part.color)});
    }
  }
  // With nothing stored, one neutral slice stands in. Its value of 1 is only a non-zero weight
  // that gives the chart something to draw, not a size.
  if (slices.isEmpty()) slices.append({QStringLiteral("Empty"), 1, AppColors::color(AppColors::outline)});
  m_chart = new PieChart;
  m_chart->setObjectName(QStringLiteral("storagePie"));
  m_chart->setFixedHeight(180);
  // Titles sit on their sections, so that the pie takes the card's whole height; the chart stands on the
  // card's white.
  m_chart->setSlices(slices, {.background = AppColors::color(AppColors::surface),
                              .border = AppColors::color(AppColors::surface),
                              .labelColor = AppColors::color(AppColors::onDark),
                              .labelFont = AppFonts::font(this, AppType::caption.weighted(700)),
                              .size = 0.95});
  chartCard->add(m_chart);
  column->addWidget(chartCard);

  AppCard* firebase = storageCard(AppColors::surface, QStringLiteral("firebaseCard"));
  firebase->add(cardTitle(QStringLiteral("Firebase Storage (Essential Only)")));
  firebase->add(valueRow(QStringLiteral("Tracked Uploads"), formatSize(snapshot.trackedFirebaseBytes)));
  firebase->add(valueRow(QStringLiteral("Est. Monthly Cost"), rupees(snapshot.estimatedMonthlyCostInr)));
  // The budget is a number of bytes, so it is shown as a size, unlike the rupee cost in the row
  // above.
  firebase->add(valueRow(QStringLiteral("Budget"), formatSize(StoragePolicyService::kMonthlyBudgetBytes)));
  firebase->add(valueRow(QStringLiteral("Pending Queue"), QString::number(snapshot.pendingUploads)));
  // The first 19 characters of an ISO time run to the seconds: "yyyy-MM-ddTHH:mm:ss" with the T
  // turned into a space. Fractions and a zone suffix are cut off.
  firebase->add(valueRow(QStringLiteral("Last Data Sync"),
                         snapshot.lastSync ? snapshot.lastSync->toIso8601().replace(u'T', u' ').left(19)
                                           : QStringLiteral("Never")));
  column->addWidget(firebase);

  AppCard* local = storageCard(AppColors::surface, QStringLiteral("localCard"));
  local->add(cardTitle(QStringLiteral("Local Storage (Primary)")));
  local->add(valueRow(QStringLiteral("CCTV (NVR/Local)"), formatSize(usage.cctvBytes)));
  local->add(valueRow(QStringLiteral("Chapter Videos (SSD)"), formatSize(usage.chapterContentBytes)));
  local->add(valueRow(QStringLiteral("Face Embeddings"), formatSize(usage.faceEmbeddingsBytes)));
  local->add(valueRow(QStringLiteral("Documents"), formatSize(usage.documentsBytes)));
  // The total is taken from the usage record, not added up here, and goes through that type's own
  // formatter instead of formatSize.
  local->add(valueRow(QStringLiteral("Total Local"), LocalStorageUsage::formatBytes(usage.totalBytes)));
  column->addWidget(local);

  AppCard* paths = storageCard(AppColors::surface, QStringLiteral("pathsCard"));
  paths->add(cardTitle(QStringLiteral("Local Paths")));
  paths->add(pathRow(QStringLiteral("CCTV"), usage.cctvPath));
  paths->add(pathRow(QStringLiteral("Chapters"), usage.chapterContentPath));
  paths->add(pathRow(QStringLiteral("Face"), usage.faceEmbeddingsPath));
  paths->add(pathRow(QStringLiteral("Documents"), usage.documentsPath));
  column->addWidget(paths);

  // Both lists in this card are fixed text that doesn't come from the snapshot, so a change in
  // what is stored where must be made here by hand.
  AppCard* split = storageCard(AppColors::surface, QStringLiteral("splitCard"));
  split->add(new SectionHeading(BiText(QStringLiteral("Firebase Stores Only"), QStringLiteral("केवल Firebase में"))));
  for (const char* line : {"Users & Auth profiles", "Schools, Students, Attendance, Marks",
                           "Timetables, Notifications, Settings", "Reports, Certificates, Payment & Donation data",
                           "Audit logs, Event logs (metadata)", "CCTV alert snapshots only (≤500 KB)",
                           "Student photos, Payment QR, Compressed face thumbs"}) {
    // Decoded as UTF-8 because some lines hold characters outside Latin-1, such as "≤" and the en
    // dash; the chart's titles are plain ASCII.
    split->add(iconLine(AppIcons::cloudUpload, AppColors::primary, QString::fromUtf8(line)));
  }
  split->add(new AppDivider);
  split->add(new SectionHeading(BiText(QStringLiteral("Local Only (Never Firebase)"), QStringLiteral("केवल स्थानीय"))));
  for (const char* line : {"CCTV continuous recordings (NVR/DVR/NAS/PC)", "Chapter educational videos (Pen Drive/SSD)",
                           "Large PDFs, PPTs, training videos", "Face embeddings (primary storage)",
                           "CCTV alert clips (10–30 sec on local disk)"}) {
    split->add(iconLine(AppIcons::storage, AppColors::success, QString::fromUtf8(line)));
  }
  column->addWidget(split);

  // Inserted at the top, so the new cards stand above the old content, if it is still in the
  // layout, and above the stretch.
  m_list->columnLayout()->insertWidget(0, m_content);
  // The count is 1 only on the first fill. Later fills find the stretch already there, so it is
  // added once.
  if (m_list->columnLayout()->count() == 1) m_list->addStretch();
}

void StorageMonitoringDashboardPage::syncNow() {
  kit::detached(_syncNow(QPointer<StorageMonitoringDashboardPage>(this), &m_container), kStorageMonitorTag);
}

QCoro::Task<> StorageMonitoringDashboardPage::_syncNow(QPointer<StorageMonitoringDashboardPage> page,
                                                       kit::ProviderContainer* container) {
  int sent = 0;
  try {
    // The queue is flushed before the data sync, and the number it returns is kept for the closing
    // message.
    sent = co_await container->read(offlineUploadQueueServiceProvider).flush();
  } catch (...) {
    // The action ends here: no sync, no message, no reload.
    AppLogger::error(QStringLiteral("Upload queue flush failed"), kStorageMonitorTag,
                     kit::describeException(std::current_exception()));
    // Failed runs are counted too, so a wait on this counter also ends when the flush throws.
    if (page) ++page->m_completedSyncs;
    co_return;
  }
  // Through the listener, so that it never runs beside an automatic run, for the session's school and
  // user (the default school and nobody when signed out).
  const AuthSessionState& session = container->read(authSessionProvider).state();
  std::optional<QString> userId;
  // The user id is set only when the phase is authenticated and a user is present; otherwise it
  // stays empty. The session reference is not used after the wait below.
  if (session.phase == AuthPhase::authenticated && session.user) userId = session.user->uid;
  const std::optional<QString> school = FirestoreSyncService::sessionSchoolId(*container);
  ConnectivitySyncListener& listener = container->read(connectivitySyncListenerProvider);
  co_await listener.syncNow(school, userId);
  // Read after the sync has ended, so the text is the listener's latest rather than the one from
  // before this run.
  const QString message = listener.progress().state().message;
  // Closing the page doesn't stop the upload or the sync; only the message, the count and the
  // reload are left out.
  if (!page) co_return;
  AppSnackBar::show(page, QStringLiteral("Uploaded ") + QString::number(sent) + QStringLiteral(" files. ") + message);
  ++page->m_completedSyncs;
  // Measures again, so that the pending queue and last sync rows reflect the run just made.
  page->load();
}

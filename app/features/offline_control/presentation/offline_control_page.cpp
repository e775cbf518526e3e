/*
 * Shows the state of offline work and lets the user act on it: sync counts, a day's sync events,
 * offline settings, school backups, lesson package downloads and learning packs. The constructor
 * builds the widgets once; after that a change in a watched provider runs _pullState, which copies
 * provider results into members, and _render, which writes those members into the widgets. Slider
 * numbers take their own path: three members follow the handle, and a value is saved when the
 * movement ends. Long actions are static coroutines that hold a guarded page pointer and the
 * container, so they can finish after the page is gone. Two counters record how many actions were
 * started and ended.
 */
#include "features/offline_control/presentation/offline_control_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/database/presentation/damaged_database_card.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/network/network_quality_service.h"
#include "core/offline/backup/school_backup_service.h"
#include "core/offline/dao/lesson_package_dao.h"
#include "core/offline/learning_packs/offline_learning_pack.h"
#include "core/offline/learning_packs/offline_learning_pack_service.h"
#include "core/platform/app_plugins.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/sync/connectivity_sync_listener.h"
#include "core/sync/firestore_sync_service.h"
#include "core/sync/offline_settings_service.h"
#include "core/sync/sync_dashboard_providers.h"
#include "core/theme/app_icon.h"
#include "engine/plugins/file_selector.h"
#include "engine/plugins/sharing.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/section_heading.h"
#include "shared/widgets/wheel_guard.h"

#include <QHBoxLayout>
#include <QScopeGuard>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <set>

namespace {

// Marks the log lines of the page's actions (sync, export, restore, pack install); loads and
// settings saves use the tag below.
const QString kOfflinePageTag = QStringLiteral("OfflineControlPage");
// The page's failures are logged under the dashboard's tag, as the sync status banner's are.
const QString kDashboardTag = QStringLiteral("SyncDashboard");

// A count in a small round badge of `color` before its label (12 points).
QWidget* counterChip(const QString& label, QRgb color, AppText** count) {
  // The badge goes back through `count` so that the caller can change its number later; it reads 0
  // until the first render.
  auto* chip = new QWidget;
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(0, 0, AppSpace::s, 0);
  row->setSpacing(AppSpace::xs);
  *count = new AppChip(BiText(QStringLiteral("0")), {.accent = color, .filled = true});
  row->addWidget(*count);
  row->addWidget(new AppText(BiText(label), {.role = AppType::caption, .wrap = false}));
  return chip;
}

// Appends one label and badge pair to `counts` per chip, in the order given. _render fills the
// badges by position, so that order is a contract with the arrays there. The list is not cleared
// first, so it should be empty on entry.
QWidget* chipRow(QList<QPair<QString, AppText*>>& counts, const QList<QPair<QString, QRgb>>& chips) {
  auto* row = new QWidget;
  auto* flow = new FlowLayout(row, AppSpace::s, AppSpace::s);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const auto& [label, color] : chips) {
    AppText* count = nullptr;
    flow->addWidget(counterChip(label, color, &count));
    counts << qMakePair(label, count);
  }
  return row;
}

// Gives the label and the number now on the badge, for example "🟢 Synced=3".
QStringList chipTexts(const QList<QPair<QString, AppText*>>& counts) {
  QStringList texts;
  for (const auto& [label, count] : counts) texts << label + u'=' + count->text();
  return texts;
}

// The last enumerator shares the return after the switch, which also catches a value outside the
// enum. With no default branch, the compiler can warn when a new transport is added without a
// label; the two functions below work the same way.
QString transportLabel(NetworkTransport transport) {
  switch (transport) {
    case NetworkTransport::wifi: return QStringLiteral("WiFi");
    case NetworkTransport::ethernet: return QStringLiteral("Ethernet");
    case NetworkTransport::mobile: return QStringLiteral("Mobile");
    case NetworkTransport::none: break;
  }
  return QStringLiteral("Offline");
}

QString qualityLabel(NetworkQualityTier tier) {
  switch (tier) {
    case NetworkQualityTier::excellent: return QStringLiteral("Excellent");
    case NetworkQualityTier::good: return QStringLiteral("Good");
    case NetworkQualityTier::poor: return QStringLiteral("Poor");
    case NetworkQualityTier::veryPoor: return QStringLiteral("Very Poor");
    case NetworkQualityTier::offline: break;
  }
  return QStringLiteral("Offline");
}

QString packageStatusLabel(LessonPackageStatus status) {
  switch (status) {
    case LessonPackageStatus::downloading: return QStringLiteral("Downloading");
    case LessonPackageStatus::paused: return QStringLiteral("Paused");
    case LessonPackageStatus::completed: return QStringLiteral("Completed");
    case LessonPackageStatus::failed: return QStringLiteral("Failed");
    case LessonPackageStatus::pending: break;
  }
  return QStringLiteral("Pending");
}

// A title over an optional subtitle, with the control at the end of the row.
QWidget* settingRow(BiText title, AppText* subtitle, QWidget* control) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, AppSpace::xs, 0, AppSpace::xs);
  layout->setSpacing(AppSpace::m);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  texts->addWidget(new AppText(std::move(title), {.role = AppType::bodyLarge}));
  // A null subtitle leaves the title alone in the row, as for the Auto Sync switch.
  if (subtitle) texts->addWidget(subtitle);
  // The stretch gives the texts all the spare width, which pushes the controls to the same right
  // edge in each row.
  layout->addLayout(texts, 1);
  layout->addWidget(control, 0, Qt::AlignVCenter);
  return row;
}

// The empty default serves the slider rows, whose text depends on the current number and is set by
// _renderSliders.
AppText* subtitleText(BiText text = {}) {
  return new AppText(std::move(text), {.role = AppType::caption, .color = AppColors::secondaryText});
}

QString whenText(const kit::LocalDateTime& at) {
  // Year-month-day and the time with its fraction, as the system writes a local time for people.
  return at.toIso8601().replace(u'T', u' ');
}

}  // namespace


OfflineControlPage::OfflineControlPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("OfflineControlPage"));
  const OfflineSettings& settings = m_container.read(offlineSettingsServiceProvider).current();
  // These three must be set before _build, because _renderSliders runs inside it and puts them on
  // the sliders. From then on the sliders' valueChanged handler is what changes them.
  m_maxRetries = settings.maxRetries;
  m_archiveAfterDays = settings.failedArchiveAfterDays;
  m_deleteAfterDays = settings.failedDeleteAfterDays;
  _build();
  // The signal names a provider by its address, so the set holds addresses. The user and the
  // school are in it because they decide which package queue is read and whether the backup
  // section shows.
  const std::set<const void*> watched{&syncCountsProvider,   &syncEventSummaryProvider,   &networkQualitySnapshotProvider,
                                      &currentUserProvider,  &effectiveSchoolIdProvider, &lessonPackageQueueProvider};
  // With `this` as the context object, Qt drops the connection when the page is destroyed, so the
  // lambda cannot run on a dead page.
  connect(&m_container, &kit::ProviderContainer::providerChanged, this,
          [this, watched](const void* provider, const QString&) {
            if (watched.count(provider) > 0) _pullState();
          });
  // The signal alone would leave the widgets blank until something changed. Connecting first means
  // that a change set off by these first reads is not missed.
  _pullState();
}

OfflineControlPage::~OfflineControlPage() = default;

// The effective school wins, and the current user's own school is used only when there is none.
// The test is for presence, so an effective id that is set but empty still wins.
QString OfflineControlPage::schoolId() const {
  const std::optional<QString> effective = m_container.read(effectiveSchoolIdProvider);
  if (effective) return *effective;
  return m_container.read(currentUserProvider).schoolId;
}

// Runs once, from the constructor. The order of the add calls is the order on the page; sections
// that come and go are built here anyway and later shown or hidden by _render, so no widget
// pointer has to be checked for null there.
void OfflineControlPage::_build() {
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("offlineControlList")});
  column->add(new DamagedDatabaseCard(m_container));  // only while the local data file cannot be read
  column->add(_buildStatusCard());
  column->add(_buildAnalyticsCard());
  column->add(_buildSettingsCard());
  m_backupSection = column->add(_buildBackupSection());

  m_packageSection = new QWidget;
  m_packageSection->setObjectName(QStringLiteral("lessonPackages"));
  auto* packages = new QVBoxLayout(m_packageSection);
  packages->setContentsMargins(0, 0, 0, 0);
  packages->setSpacing(AppSpace::s);
  packages->addWidget(new SectionHeading(BiText(QStringLiteral("Lesson Packages"), QStringLiteral("लेसन पैकेज"))));
  auto* card = new AppCard({.name = QStringLiteral("lessonPackageCard")});
  auto* rows = new QWidget;
  // The layout is kept because _renderPackages puts new rows into it on each render, while the
  // card around it stays.
  m_packageRows = new QVBoxLayout(rows);
  m_packageRows->setContentsMargins(0, 0, 0, 0);
  m_packageRows->setSpacing(AppSpace::m);
  card->add(rows);
  packages->addWidget(card);
  column->add(m_packageSection);

  column->add(_buildPackSection());
  column->addStretch();
  AppPageScaffold::fill(this, m_container, BiText(QStringLiteral("Offline & Sync"), QStringLiteral("ऑफ़लाइन और सिंक")), column);
}

// Builds the card with empty texts and zero counts; _render fills them in and decides which parts
// are visible.
QWidget* OfflineControlPage::_buildStatusCard() {
  auto* card = new AppCard({.name = QStringLiteral("syncStatusCard")});
  card->column()->setSpacing(AppSpace::m);
  card->add(new AppText(BiText(QStringLiteral("Sync Status")), {.role = AppType::title}));
  // The spinner, the error text and the chip row stand for loading, failed and loaded. _pullState
  // sets either the counts or the error and clears the other, so after a render exactly one of the
  // three is visible.
  m_countsSpinner = card->add(new CircularProgress(AppColors::color(AppColors::primary), 28, 3), 0, Qt::AlignLeft);
  m_countsErrorText = card->add(new AppText({}, {.color = AppColors::danger, .name = QStringLiteral("countsError")}));
  // The order here must match shownCounts in _render, which fills the badges by index. Swapping
  // two entries in one place only would put numbers under the wrong labels.
  m_statusChipRow = card->add(chipRow(m_statusCounts, {{QStringLiteral("🟢 Synced"), AppColors::success},
                                                       {QStringLiteral("🟡 Pending"), AppColors::warning},
                                                       {QStringLiteral("🔴 Failed"), AppColors::danger},
                                                       {QStringLiteral("🔵 Running"), AppColors::primary},
                                                       {QStringLiteral("🟣 Needs Approval"), AppColors::review}}));

  m_reviewBox = new AppCard({.elevation = AppCard::Elevation::flat,
                             .radius = AppRadius::s,
                             .fill = AppColors::reviewFill,
                             .borderColor = AppColors::reviewFill,
                             .padding = {AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s},
                             .name = QStringLiteral("needsReviewBox")});
  auto* review = new QWidget;
  auto* reviewRow = new QHBoxLayout(review);
  reviewRow->setContentsMargins(0, 0, 0, 0);
  reviewRow->setSpacing(AppSpace::s);
  reviewRow->addWidget(new AppIconView(AppIcons::flag, {.size = 20, .color = AppColors::review}));
  m_reviewText = new AppText({}, {.color = AppColors::review});
  reviewRow->addWidget(m_reviewText, 1);
  // The member's type is wider than AppCard, so the cast is needed to reach add(). It holds
  // because the box was created as an AppCard just above.
  static_cast<AppCard*>(m_reviewBox)->add(review);
  card->add(m_reviewBox);

  m_lastSync = card->add(new AppText({}, {.role = AppType::caption, .color = AppColors::secondaryText,
                                          .name = QStringLiteral("lastSyncLine")}));
  m_network = card->add(new AppText({}, {.role = AppType::caption, .color = AppColors::secondaryText,
                                         .name = QStringLiteral("networkLine")}));
  // The label stays visible while the button is loading, which lets _render swap it for "Syncing…"
  // during a run.
  m_syncButton = card->add(new AppButton(BiText(QStringLiteral("Sync Now"), QStringLiteral("अभी सिंक करें")),
                                         [this] { syncNow(); }, {.labelWhileLoading = true, .icon = AppIcons::sync}),
                           0, Qt::AlignLeft);
  m_syncButton->setObjectName(QStringLiteral("syncNowButton"));
  return card;
}

QWidget* OfflineControlPage::_buildAnalyticsCard() {
  auto* card = new AppCard({.name = QStringLiteral("syncAnalyticsCard")});
  card->column()->setSpacing(AppSpace::m);
  card->add(new AppText(BiText(QStringLiteral("Sync Analytics (24h)"), QStringLiteral("सिंक विश्लेषण (24 घंटे)")),
                        {.role = AppType::title}));
  m_summarySpinner = card->add(new CircularProgress(AppColors::color(AppColors::primary), 28, 3), 0, Qt::AlignLeft);
  // The order must match the types array in _render: retry, conflict, failure.
  m_summaryChipRow = card->add(chipRow(m_summaryCounts, {{QStringLiteral("🔁 Retries"), AppColors::retrying},
                                                         {QStringLiteral("⚠️ Conflicts"), AppColors::conflict},
                                                         {QStringLiteral("🔴 Failures"), AppColors::danger}}));
  return card;
}

QWidget* OfflineControlPage::_buildSettingsCard() {
  auto* card = new AppCard({.name = QStringLiteral("offlineSettingsCard")});
  card->column()->setSpacing(AppSpace::xs);
  struct SwitchSpec {
    BiText title;
    QString subtitle;
  };
  // The position in this list is the switch's identity: 0 data saver, 1 slow internet, 2 auto
  // sync, 3 emergency. _setSwitch chooses the setter by it and _render the state to show, so a new
  // or moved entry needs a change in both.
  const QList<SwitchSpec> switches{
      {BiText(QStringLiteral("Data Saver Mode"), QStringLiteral("डेटा सेवर")),
       QStringLiteral("Smaller sync batches on slow networks")},
      {BiText(QStringLiteral("Slow Internet Mode"), QStringLiteral("धीमा इंटरनेट")),
       QStringLiteral("2G/3G — incremental sync, auto retry")},
      {BiText(QStringLiteral("Auto Sync"), QStringLiteral("स्वतः सिंक")), QString()},
      {BiText(QStringLiteral("Emergency Offline"), QStringLiteral("आपात ऑफ़लाइन")),
       QStringLiteral("30+ days offline — full local operation")},
  };
  for (int i = 0; i < switches.size(); ++i) {
    auto* toggle = new AppSwitch;
    toggle->setObjectName(QStringLiteral("offlineSwitch%1").arg(i));
    // Qt emits clicked for a user's press but not for setChecked, so the states written by _render
    // do not come back here as changes to save.
    connect(toggle, &QAbstractButton::clicked, this, [this, i](bool on) { _setSwitch(i, on); });
    m_switches << toggle;
    AppText* subtitle = switches[i].subtitle.isEmpty() ? nullptr : subtitleText(BiText(switches[i].subtitle));
    card->add(settingRow(switches[i].title, subtitle, toggle));
  }

  struct SliderSpec {
    BiText title;
    int min;
    int max;
  };
  // The position again picks the setting: 0 retries, 1 archive days, 2 delete days. The handlers
  // below, _renderSliders and _commitSlider all depend on this order.
  const QList<SliderSpec> sliders{
      {BiText(QStringLiteral("Maximum Retries"), QStringLiteral("अधिकतम पुनः प्रयास")), 1, 20},
      {BiText(QStringLiteral("Archive Failed After (days)"), QStringLiteral("असफल को आर्काइव करें (दिन)")), 1, 90},
      {BiText(QStringLiteral("Delete Archived After (days)"), QStringLiteral("आर्काइव को डिलीट करें (दिन)")), 7, 365},
  };
  for (int i = 0; i < sliders.size(); ++i) {
    SliderRow row;
    row.slider = new QSlider(Qt::Horizontal);
    row.slider->setObjectName(QStringLiteral("offlineSlider%1").arg(i));
    guardWheel(row.slider);
    row.slider->setRange(sliders[i].min, sliders[i].max);
    row.slider->setFixedWidth(170);
    row.slider->setCursor(Qt::PointingHandCursor);
    row.value = new AppText({}, {.role = AppType::label, .align = Qt::AlignRight | Qt::AlignVCenter, .wrap = false});
    // Reserves room for the number, so that going from 9 to 10 need not shift the slider beside
    // it.
    row.value->setMinimumWidth(32);
    row.subtitle = subtitleText();
    auto* control = new QWidget;
    auto* controlRow = new QHBoxLayout(control);
    controlRow->setContentsMargins(0, 0, 0, 0);
    controlRow->setSpacing(AppSpace::s);
    controlRow->addWidget(row.slider);
    controlRow->addWidget(row.value);
    card->add(settingRow(sliders[i].title, row.subtitle, control));
    m_sliders << row.slider;
    m_sliderRows << row;
  }
  // Ranges and first values are in place before any handler is connected. setRange can itself move
  // a slider: the third starts at 0 and jumps to 7, its minimum. With the handler already
  // connected, that 7 would replace the stored number and be saved.
  _renderSliders();
  for (int i = 0; i < m_sliderRows.size(); ++i) {
    QSlider* slider = m_sliderRows[i].slider;
    // Runs for each step. The number and its text follow the handle at once, but saving waits for
    // the end of a drag: pulling the retries from 5 to 9 may render several times and saves once,
    // on release.
    connect(slider, &QSlider::valueChanged, this, [this, i, slider](int value) {
      int* number = i == 0 ? &m_maxRetries : i == 1 ? &m_archiveAfterDays : &m_deleteAfterDays;
      if (*number == value) return;
      *number = value;
      _renderSliders();
      // A step by key or by a click beside the handle ends at once; a drag ends when released.
      if (!slider->isSliderDown()) _commitSlider(i, value);
    });
    // A drag's steps are not saved while the handle is down, so this is where its final value is
    // stored. Pressing and releasing without moving also saves, with the same value as before.
    connect(slider, &QSlider::sliderReleased, this, [this, i, slider] { _commitSlider(i, slider->value()); });
  }
  return card;
}

// Built for every role; _render hides it from those who may not see it.
QWidget* OfflineControlPage::_buildBackupSection() {
  auto* section = new QWidget;
  section->setObjectName(QStringLiteral("schoolBackup"));
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::s);
  layout->addWidget(new SectionHeading(BiText(QStringLiteral("School Backup"), QStringLiteral("स्कूल बैकअप"))));
  auto* buttons = new QWidget;
  auto* flow = new FlowLayout(buttons, AppSpace::s, AppSpace::s);
  flow->setContentsMargins(0, 0, 0, 0);
  // Name and label go through fromLatin1, so only Latin-1 text fits this helper; a Hindi label
  // would come out garbled.
  const auto add = [flow](const char* name, const char* label, AppIcon icon, std::function<void()> action) {
    auto* button = new AppButton(BiText(QString::fromLatin1(label)), std::move(action),
                                 {.icon = icon, .variant = AppButtonVariant::outlined});
    button->setObjectName(QString::fromLatin1(name));
    flow->addWidget(button);
  };
  add("backupExcel", "Excel", AppIcons::download, [this] { exportBackup(BackupKind::excel); });
  add("backupZip", "ZIP", AppIcons::download, [this] { exportBackup(BackupKind::zip); });
  add("backupPdf", "PDF", AppIcons::download, [this] { exportBackup(BackupKind::pdf); });
  add("backupRestore", "Restore", AppIcons::folderOpen, [this] { restore(); });
  layout->addWidget(buttons);
  return section;
}

QWidget* OfflineControlPage::_buildPackSection() {
  auto* section = new QWidget;
  section->setObjectName(QStringLiteral("learningPacks"));
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::s);
  layout->addWidget(new SectionHeading(BiText(QStringLiteral("Offline Learning Packs (Class 1–5)"))));
  for (const OfflineLearningPack& pack : OfflineLearningPack::builtIn()) {
    // The id is copied because the click handler runs long after the loop's reference has ended.
    const QString id = pack.id;
    auto* tile = new AppListTile(BiText(pack.title, pack.titleHi), [this, id] { installPack(id); },
                                 {.icon = AppIcons::school,
                                  .lines = {BiText(QStringLiteral("Class ") + pack.classRange)},
                                  .trailingIcon = AppIcons::download,
                                  .name = QStringLiteral("pack_") + id});
    layout->addWidget(tile);
  }
  return section;
}

// Copies each provider's state into members by one pattern. A value is stored; an error drops the
// old value; a state with neither, as during a load, changes nothing, so numbers already on screen
// stay instead of giving way to a spinner. The value is tested first and so wins if a state holds
// both.
void OfflineControlPage::_pullState() {
  const kit::AsyncValue<SyncCounts>& counts = m_container.read(syncCountsProvider).state();
  if (counts.hasValue()) {
    m_counts = *counts.value();
    m_countsError.reset();
  } else if (counts.hasError()) {
    m_counts.reset();
    m_countsError = counts.errorMessage();
  }

  const auto& summary = m_container.read(syncEventSummaryProvider).state();
  if (summary.hasValue()) {
    m_summary = *summary.value();
    m_summaryFailed = false;
  } else if (summary.hasError()) {
    // This method runs for a change in any watched provider, so the same error can be met many
    // times. The flag lets only the first be logged, and the next good summary clears it.
    if (!m_summaryFailed)
      AppLogger::error(QStringLiteral("Sync event summary failed"), kDashboardTag, summary.errorMessage());
    m_summaryFailed = true;
    m_summary.reset();
  }

  const auto& snapshot = m_container.read(networkQualitySnapshotProvider).state();
  if (snapshot.hasValue()) {
    m_snapshot = *snapshot.value();
    m_snapshotFailed = false;
  } else if (snapshot.hasError()) {
    if (!m_snapshotFailed)
      AppLogger::error(QStringLiteral("Network quality snapshot failed"), kDashboardTag, snapshot.errorMessage());
    m_snapshotFailed = true;
    // Without a snapshot _render hides the network line; the failure shows up only in the log.
    m_snapshot.reset();
  }

  const std::optional<QString> school = schoolId();
  // On a change of school the old rows are dropped before the new queue is read. Otherwise, while
  // that queue loads, the page would go on showing the former school's packages.
  if (school != m_packagesSchool) {
    m_packagesSchool = school;
    m_packages.reset();
    m_packagesFailed = false;
  }
  const auto& packages = m_container.read(lessonPackageQueueProvider, m_packagesSchool).state();
  if (packages.hasValue()) {
    m_packages = *packages.value();
  } else if (packages.hasError()) {
    if (!m_packagesFailed)
      AppLogger::error(QStringLiteral("Lesson package queue load failed"), kDashboardTag, packages.errorMessage());
    m_packagesFailed = true;
    m_packages.reset();
  }
  // One render after all four reads, so the widgets do not pass through a mix of old and new
  // members.
  _render();
}

// Writes the whole page state into the widgets and can be called at any time after _build. Besides
// the members it reads the last sync time, the settings and the user's role afresh, which is why
// _setSwitch and syncNow can call it without a pull.
void OfflineControlPage::_render() {
  const bool countsLoading = !m_counts && !m_countsError;
  m_countsSpinner->setVisible(countsLoading);
  m_countsErrorText->setVisible(m_countsError.has_value());
  m_countsErrorText->setText(BiText(m_countsError.value_or(QString())));
  m_statusChipRow->setVisible(m_counts.has_value());
  // Stands in for missing counts so that the lines below need no branches; the chip row and the
  // review box are hidden then.
  const SyncCounts counts = m_counts.value_or(SyncCounts{});
  const int shownCounts[] = {counts.synced, counts.pending, counts.failed, counts.running, counts.needsApproval};
  for (int i = 0; i < m_statusCounts.size(); ++i) m_statusCounts[i].second->setText(BiText(QString::number(shownCounts[i])));
  m_reviewBox->setVisible(m_counts && counts.needsApproval > 0);
  const QString n = QString::number(counts.needsApproval);
  m_reviewText->setText(BiText(n + QStringLiteral(" item(s) need manual review before syncing"),
                               n + QStringLiteral(" आइटम को सिंक करने से पहले जांच की आवश्यकता है")));

  // Read again on each render, so the render at the end of _syncNow picks up the time of a run
  // that has just finished.
  const std::optional<kit::LocalDateTime> lastSync = FirestoreSyncService::lastSyncTime();
  m_lastSync->setVisible(lastSync.has_value());
  m_lastSync->setText(BiText(lastSync ? QStringLiteral("Last sync: ") + whenText(*lastSync) : QString()));
  m_network->setVisible(m_snapshot.has_value());
  m_network->setText(BiText(m_snapshot ? networkText(*m_snapshot) : QString()));

  m_syncButton->setLoading(m_syncing);
  m_syncButton->setLabel(m_syncing ? BiText(QStringLiteral("Syncing…"))
                                   : BiText(QStringLiteral("Sync Now"), QStringLiteral("अभी सिंक करें")));

  // A failed summary is not loading, so both the spinner and the chips are hidden and the card
  // keeps only its title.
  const bool summaryLoading = !m_summary && !m_summaryFailed;
  m_summarySpinner->setVisible(summaryLoading);
  m_summaryChipRow->setVisible(m_summary.has_value());
  if (m_summary) {
    const SyncEventType types[] = {SyncEventType::retry, SyncEventType::conflict, SyncEventType::failure};
    for (int i = 0; i < m_summaryCounts.size(); ++i) {
      // An event type that did not occur may be absent from the map and counts as 0: a summary
      // with just four retries gives 4, 0, 0.
      const auto found = m_summary->find(types[i]);
      m_summaryCounts[i].second->setText(BiText(QString::number(found == m_summary->end() ? 0 : found->second)));
    }
  }

  const OfflineSettings& settings = m_container.read(offlineSettingsServiceProvider).current();
  const bool shown[] = {settings.dataSaverMode, settings.slowInternetMode, settings.autoSyncEnabled,
                        settings.isEmergencyMode()};
  for (int i = 0; i < m_switches.size(); ++i) {
    // Keeps a state set from code from reaching the switch's listeners as if the user had changed
    // it.
    const QSignalBlocker quiet(m_switches[i]);
    m_switches[i]->setChecked(shown[i]);
  }

  // Every other role has the section hidden. Since the current user is a watched provider, signing
  // in as someone else updates this while the page is open.
  const UserRole role = m_container.read(currentUserProvider).role;
  m_backupSection->setVisible(role == UserRole::superAdmin || role == UserRole::ngoAdmin ||
                              role == UserRole::principal);
  _renderPackages();
}

// Called when the card is built and after a slider step, not from _render, so a sync or provider
// change leaves the sliders alone.
void OfflineControlPage::_renderSliders() {
  const int numbers[] = {m_maxRetries, m_archiveAfterDays, m_deleteAfterDays};
  for (int i = 0; i < m_sliderRows.size(); ++i) {
    const SliderRow& row = m_sliderRows[i];
    {
      // Values set here must not count as user steps. With 30 retries stored, the slider stops at
      // its maximum of 20 while the text still says 30, and the blocked signal keeps that 20 from
      // becoming the setting.
      const QSignalBlocker quiet(row.slider);
      // During a drag the handle belongs to the user, so just the texts are updated.
      if (!row.slider->isSliderDown()) row.slider->setValue(numbers[i]);
    }
    const QString n = QString::number(numbers[i]);
    row.value->setText(BiText(n));
    row.subtitle->setText(BiText(i == 0 ? n + QStringLiteral(" attempts before a record is marked Failed")
                                        : n + QStringLiteral(" days")));
  }
}

// Rebuilds all rows instead of matching old ones to new entries. The section is hidden when the
// queue is empty, still loading or failed.
void OfflineControlPage::_renderPackages() {
  const bool any = m_packages && !m_packages->isEmpty();
  m_packageSection->setVisible(any);
  // deleteLater acts only once control is back in the event loop, so hiding first takes the old
  // rows off the page and out of the layout at once. Until then they still exist beside the new
  // ones, which is why m_packageRowWidgets, and not a search of the children, tells which rows
  // count.
  for (QWidget* row : std::as_const(m_packageRowWidgets)) {
    row->hide();
    row->deleteLater();
  }
  m_packageRowWidgets.clear();
  if (!any) return;
  for (const LessonPackageEntry& entry : std::as_const(*m_packages)) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("packageRow"));
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpace::xs);
    auto* line = new QHBoxLayout;
    line->setSpacing(AppSpace::m);
    // A package without a title is listed under its id.
    auto* title = new BrandText(BiText(entry.title.value_or(entry.packageId)), AppType::bodyLarge,
                                AppColors::color(AppColors::onSurface));
    // packageTitles, packagePercents and packageFractions find the parts of a row by these object
    // names and use the result without a null check, so names and lookups must change together.
    title->setObjectName(QStringLiteral("packageTitle"));
    line->addWidget(title, 1);
    auto* percent = new AppText(BiText(progressText(entry)),
                                {.role = AppType::label, .color = AppColors::secondaryText, .wrap = false,
                                 .name = QStringLiteral("packagePercent")});
    line->addWidget(percent);
    layout->addLayout(line);
    auto* bar = new ProgressLine(AppColors::fieldFill, AppColors::primary, 6);
    bar->setObjectName(QStringLiteral("packageBar"));
    bar->setFraction(progressFraction(entry));
    layout->addWidget(bar);
    m_packageRows->addWidget(row);
    m_packageRowWidgets << row;
  }
}

// With 512 of 2048 bytes of a running download this gives "25% · Downloading". Rounding can reach
// 100% early: 999 of 1000 bytes is 99.9 and shows as 100%, so the status word is what tells that a
// package is complete.
QString OfflineControlPage::progressText(const LessonPackageEntry& entry) {
  return QString::number(qRound(progressFraction(entry) * 100)) + QStringLiteral("% · ") +
         packageStatusLabel(entry.status);
}

qreal OfflineControlPage::progressFraction(const LessonPackageEntry& entry) {
  // An unknown or zero total would mean dividing by zero, so it counts as no progress.
  if (entry.totalBytes < 1) return 0;
  // Both numbers become floating point first, as whole-number division would give 0 until the end.
  // The clamp keeps the bar within its track: 1200 of 1000 bytes gives 1.0.
  return std::clamp(static_cast<qreal>(entry.downloadedBytes) / static_cast<qreal>(entry.totalBytes), 0.0, 1.0);
}

// Gives, for example, "Network: WiFi · Good (42ms)"; the brackets are left out when no latency was
// measured.
QString OfflineControlPage::networkText(const NetworkQualitySnapshot& snapshot) {
  QString text = QStringLiteral("Network: ") + transportLabel(snapshot.transport) + QStringLiteral(" · ") +
                 qualityLabel(snapshot.qualityTier);
  if (snapshot.latencyMs) text += QStringLiteral(" (") + QString::number(*snapshot.latencyMs) + QStringLiteral("ms)");
  return text;
}

// Reads the widgets and not m_packages, so this and the next two methods report what the page
// shows, from top to bottom.
QStringList OfflineControlPage::packageTitles() const {
  QStringList titles;
  for (QWidget* row : m_packageRowWidgets) titles << row->findChild<BrandText*>(QStringLiteral("packageTitle"))->text();
  return titles;
}

QStringList OfflineControlPage::packagePercents() const {
  QStringList texts;
  for (QWidget* row : m_packageRowWidgets) texts << row->findChild<AppText*>(QStringLiteral("packagePercent"))->text();
  return texts;
}

QList<qreal> OfflineControlPage::packageFractions() const {
  QList<qreal> fractions;
  for (QWidget* row : m_packageRowWidgets)
    fractions << row->findChild<ProgressLine*>(QStringLiteral("packageBar"))->fraction();
  return fractions;
}

QStringList OfflineControlPage::statusChips() const {
  return chipTexts(m_statusCounts);
}

// While no summary is held, _render leaves these badges alone, so they keep the last numbers; the
// status badges go back to 0 when their counts are lost.
QStringList OfflineControlPage::analyticsChips() const {
  return chipTexts(m_summaryCounts);
}

// `index` is the position in the list of _buildSettingsCard, with emergency mode as the default
// branch. The setters return an error text on failure and nothing on success.
void OfflineControlPage::_setSwitch(int index, bool on) {
  OfflineSettingsService& settings = m_container.read(offlineSettingsServiceProvider);
  std::optional<QString> failed;
  switch (index) {
    case 0: failed = settings.setDataSaver(on); break;
    case 1: failed = settings.setSlowInternet(on); break;
    case 2: failed = settings.setAutoSync(on); break;
    default: failed = settings.setEmergency(on); break;
  }
  if (failed) AppLogger::error(QStringLiteral("Failed to save the offline settings"), kDashboardTag, *failed);
  // The switch shows what holds now: emergency mode stays on by age while the network is long gone.
  _render();
}

// Saves one number; `index` follows the slider order. There is no render here, because the
// valueChanged handler has already updated the texts. After a failed save the slider keeps the
// user's number and the log names the setting.
void OfflineControlPage::_commitSlider(int index, int value) {
  OfflineSettingsService& settings = m_container.read(offlineSettingsServiceProvider);
  std::optional<QString> failed;
  QString what;
  switch (index) {
    case 0:
      failed = settings.setMaxRetries(value);
      what = QStringLiteral("Failed to save maxRetries");
      break;
    case 1:
      failed = settings.setFailedArchiveAfterDays(value);
      what = QStringLiteral("Failed to save failedArchiveAfterDays");
      break;
    default:
      failed = settings.setFailedDeleteAfterDays(value);
      what = QStringLiteral("Failed to save failedDeleteAfterDays");
      break;
  }
  if (failed) AppLogger::error(what, kDashboardTag, *failed);
}

// Must come before the coroutine is started, as a short one may end at once. Comparing this count
// with m_endedActions tells whether work begun here is still running.
void OfflineControlPage::_startAction() {
  ++m_startedActions;
}

void OfflineControlPage::syncNow() {
  // A second press during a run is ignored, so this page has one sync under way at most.
  if (m_syncing) return;
  // Set before the coroutine starts, because it runs straight away up to its first suspension. If
  // it finished there, setting the flag afterwards would leave the button loading for good.
  m_syncing = true;
  _render();
  _startAction();
  kit::detached(_syncNow(QPointer<OfflineControlPage>(this), &m_container), kOfflinePageTag);
}

// Static, with its own copies of the arguments, because the page can be destroyed while the sync
// is awaited; `page` then reads as null. The container is a plain pointer and has to outlive the
// run.
QCoro::Task<> OfflineControlPage::_syncNow(QPointer<OfflineControlPage> page, kit::ProviderContainer* container) {
  // The ids of a signed-in session only: a run without them works on the default school and marks no user.
  const AuthSessionState& session = container->read(authSessionProvider).state();
  std::optional<QString> userId;
  if (session.phase == AuthPhase::authenticated && session.user) userId = session.user->uid;
  // This school comes from the session, whereas packages and backups use the page's schoolId().
  const std::optional<QString> school = FirestoreSyncService::sessionSchoolId(*container);
  // Everything thrown by the sync is caught here, so that the steps after it still run; otherwise
  // m_syncing would stay set and the button would never be usable again.
  try {
    co_await container->read(connectivitySyncListenerProvider).syncNow(school, userId);
  } catch (...) {
    AppLogger::error(QStringLiteral("Sync Now failed"), kOfflinePageTag, kit::describeException(std::current_exception()));
  }
  // This page and the sync status banner count the queue again.
  container->invalidate(syncCountsProvider);
  // What follows touches the page only. The counts were invalidated before this check, so other
  // places that show them are refreshed even when the page has been closed.
  if (!page) co_return;
  page->m_syncing = false;
  ++page->m_endedActions;
  page->_render();
}

// The school is fixed at the moment of the press; switching schools during the export does not
// change what is exported.
void OfflineControlPage::exportBackup(BackupKind kind) {
  _startAction();
  kit::detached(_export(QPointer<OfflineControlPage>(this), &m_container, kind, schoolId()), kOfflinePageTag);
}

QCoro::Task<> OfflineControlPage::_export(QPointer<OfflineControlPage> page, kit::ProviderContainer* container,
                                          BackupKind kind, QString schoolId) {
  // A failed export shares nothing and says nothing here: the failure is logged where it escapes.
  const auto ended = qScopeGuard([page] {
    // The guard runs on each way out, whether the end, the early co_return or an exception, so the
    // action is counted as ended in all of them. Its QPointer copy is null once the page is gone.
    if (page) ++page->m_endedActions;
  });
  SchoolBackupService& backups = container->read(schoolBackupServiceProvider);
  QString path;
  QString text;
  // Each kind has its own export call and its own text to go with the shared file.
  switch (kind) {
    case BackupKind::excel:
      path = co_await backups.exportExcel(schoolId);
      text = QStringLiteral("School backup Excel");
      break;
    case BackupKind::zip:
      path = co_await backups.exportZip(schoolId);
      text = QStringLiteral("School backup ZIP");
      break;
    case BackupKind::pdf:
      path = co_await backups.exportPdfSummary(schoolId);
      text = QStringLiteral("School backup PDF");
      break;
  }
  // Looked up after the export, so without a sharing plugin the file has been made but is not
  // offered to the user. The page is not needed for sharing, which goes ahead even if it was
  // closed meanwhile.
  auto* sharing = container->read(appPluginsProvider).find<engine::Sharing>();
  if (!sharing) {
    AppLogger::warning(QStringLiteral("no sharing plugin registered"), kOfflinePageTag);
    co_return;
  }
  sharing->shareFiles({path}, text);
}

// Only opens the file dialog; the work starts in the callback once a file is chosen.
void OfflineControlPage::restore() {
  auto* picker = m_container.read(appPluginsProvider).find<engine::FileSelector>();
  if (!picker) {
    AppLogger::warning(QStringLiteral("no file selection plugin registered"), kOfflinePageTag);
    return;
  }
  engine::OpenFileOptions options;
  options.title = ::tr("Choose a school backup", "स्कूल बैकअप चुनें");
  // Only ZIP is offered because _restore reads the file with restoreFromZip; the Excel and PDF
  // exports cannot be loaded back here.
  options.filters = {{QStringLiteral("ZIP"), {QStringLiteral("zip")}}};
  // The answer may arrive after the page is closed, so the callback holds a guarded pointer
  // instead of `this`.
  QPointer<OfflineControlPage> page(this);
  kit::ProviderContainer* container = &m_container;
  // Taken when the dialog opens, so the backup goes into the school that was current at the press,
  // even if another is selected while the dialog is up.
  const QString school = schoolId();
  picker->openFile(options, [page, container, school](std::optional<QString> path) {
    // A cancelled dialog gives no path or an empty one; nothing starts then, and no action is
    // counted.
    if (!page || !path || path->isEmpty()) return;
    page->_startAction();
    kit::detached(_restore(page, container, *path, school), kOfflinePageTag);
  });
}

QCoro::Task<> OfflineControlPage::_restore(QPointer<OfflineControlPage> page, kit::ProviderContainer* container,
                                           QString path, QString schoolId) {
  const auto ended = qScopeGuard([page] {
    if (page) ++page->m_endedActions;
  });
  // The message in the result is shown as it comes, with no other field looked at. An exception
  // skips it and leaves through kit::detached, with the guard above still counting the end.
  const RestoreResult result = co_await container->read(schoolBackupServiceProvider).restoreFromZip(path, schoolId);
  if (!page) co_return;
  AppSnackBar::show(page, result.message);
  // A restore may change what waits to be synced, so the counts are loaded again.
  container->invalidate(syncCountsProvider);
}

// The coroutine takes the id by value, so the caller's string need not live until the installation
// ends.
void OfflineControlPage::installPack(const QString& packId) {
  _startAction();
  kit::detached(_installPack(QPointer<OfflineControlPage>(this), &m_container, packId), kOfflinePageTag);
}

QCoro::Task<> OfflineControlPage::_installPack(QPointer<OfflineControlPage> page, kit::ProviderContainer* container,
                                               QString packId) {
  const auto ended = qScopeGuard([page] {
    if (page) ++page->m_endedActions;
  });
  // If this throws, the lines below are skipped, so the "installed" message appears only after the
  // call has returned normally.
  co_await container->read(offlineLearningPackServiceProvider).installPack(packId);
  if (!page) co_return;
  // The pack is looked up again for its title. For an id that is not found the id itself is shown,
  // as in "x1 installed offline".
  const OfflineLearningPack* pack = OfflineLearningPack::find(packId);
  AppSnackBar::show(page, (pack ? pack->title : packId) + QStringLiteral(" installed offline"));
}

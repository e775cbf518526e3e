/*
 * Shows the detected drives as cards and runs scans and installs as coroutines. scan() and
 * installActionable() change the page's state, call _render() and start a static coroutine, which
 * changes the state again when it ends and renders once more. _render() copies the state into the
 * widgets, so a new state field has to be shown from there. The coroutines hold the page through a
 * QPointer and test it after a wait before touching it, since the page may have been closed
 * meanwhile.
 */
#include "features/school_mode/presentation/school_mode_page.h"

#include "core/content_distribution/content_library_service.h"
#include "core/content_distribution/package_installer_service.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_icon.h"
#include "features/school_mode/presentation/drive_card.h"
#include "shared/widgets/overscroll_refresh.h"
#include "features/school_mode/presentation/school_mode_details_dialog.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/settled_value.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/page_states.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/page_column.h"

#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kSchoolModeTag = QStringLiteral("SchoolModePage");

}  // namespace


SchoolModePage::SchoolModePage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("SchoolModePage"));
  // The order matters: _render() uses the widgets that _build() creates.
  _build();
  _render();
}

SchoolModePage::~SchoolModePage() = default;

void SchoolModePage::_build() {
  auto* body = new QWidget;
  m_stack = new QStackedLayout(body);

  // No drive and a failed scan are told inside the list, which a pull refreshes.
  m_loadingView = addPageStates(m_stack, QStringLiteral("scan")).loading;

  m_list = new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("driveList")});
  m_errorCard = m_list->add(new Notice({.tone = NoticeTone::error, .name = QStringLiteral("schoolModeError")}));

  m_empty = new QWidget;
  m_empty->setObjectName(QStringLiteral("noDrives"));
  auto* emptyLayout = new QVBoxLayout(m_empty);
  emptyLayout->setContentsMargins(0, AppSpace::xxxl, 0, AppSpace::xxxl);
  emptyLayout->setSpacing(AppSpace::s);
  emptyLayout->addWidget(new AppText(BiText(QStringLiteral("No USB / Pen Drive detected."),
                                            QStringLiteral("कोई USB / Pen Drive नहीं मिला।")),
                                     {.role = AppType::title, .align = Qt::AlignCenter, .name = QStringLiteral("noDrivesTitle")}));
  emptyLayout->addWidget(
      new AppText(BiText(QStringLiteral("Plug in a drive prepared by the AI Ondrako and tap refresh."),
                         QStringLiteral("AI Ondrako से तैयार Drive लगाएँ और रीफ़्रेश दबाएँ।")),
                  {.role = AppType::body, .color = AppColors::secondaryText, .align = Qt::AlignCenter,
                   .name = QStringLiteral("noDrivesHint")}));
  m_list->add(m_empty);

  auto* cards = new QWidget;
  m_cardColumn = new QVBoxLayout(cards);
  m_cardColumn->setContentsMargins(0, 0, 0, 0);
  m_cardColumn->setSpacing(AppSpace::m);
  m_list->add(cards);
  m_list->addStretch();
  m_stack->addWidget(m_list);
  // Pulling the list down starts a scan at any time, even while one runs.
  new OverscrollRefresh(m_list, [this] { scan(); });

  m_refresh = AppBarActions::icon(AppIcons::refresh, [this] { scan(); },
                                  BiText(QStringLiteral("Scan Again"), QStringLiteral("फिर से स्कैन करें")));
  m_refresh->setObjectName(QStringLiteral("scanAgain"));
  AppPageScaffold::fill(this, m_container, BiText(QStringLiteral("School Mode — Content Import"), QStringLiteral("स्कूल मोड — सामग्री इम्पोर्ट")),
                        body, {.actions = {m_refresh}});
}

bool SchoolModePage::showsProgress() const {
  return m_stack->currentWidget() == m_loadingView;
}

std::optional<QList<InstallResult>> SchoolModePage::lastResults(const QString& root) const {
  const auto found = m_lastResults.constFind(root);
  if (found == m_lastResults.cend()) return std::nullopt;
  return *found;
}

void SchoolModePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (m_scannedOnce) return;
  // Set before the timer fires, so a second show event in between does not queue another scan.
  m_scannedOnce = true;
  // After the first frame: the page shows at once, the scan's wait behind it.
  QTimer::singleShot(0, this, [this] { scan(); });
}

void SchoolModePage::_render() {
  // The loading view appears only while there is nothing to list yet. With two drives listed, a
  // new scan leaves their cards in place.
  m_stack->setCurrentWidget(m_scanning && m_reports.isEmpty() ? m_loadingView : m_list);
  m_refresh->setAction(m_scanning ? std::function<void()>() : [this] { scan(); });
  m_errorCard->setMessage(m_error ? std::optional<BiText>(BiText(*m_error)) : std::nullopt);
  m_empty->setVisible(m_reports.isEmpty());

  // Cards are added and removed at the end alone, so card i stands for report i. Going from three
  // reports to one drops cards 2 and 1 and reuses card 0.
  while (m_cards.size() > m_reports.size()) {
    // Later: the card's own button may be what called here.
    DriveCard* card = m_cards.takeLast();
    // deleteLater() waits for the event loop, so hiding takes the card off the screen at once.
    card->hide();
    card->deleteLater();
  }
  while (m_cards.size() < m_reports.size()) {
    const qsizetype index = m_cards.size();
    // The callbacks keep the position, not the report, because a scan may replace the reports
    // while the card lives on. value(index) copies the report that is current at the moment of the
    // press.
    auto* card = new DriveCard([this, index] { installActionable(m_reports.value(index)); },
                               [this, index] { showDetails(m_reports.value(index)); });
    m_cardColumn->addWidget(card);
    m_cards << card;
  }
  for (qsizetype i = 0; i < m_reports.size(); ++i) {
    const QString& root = m_reports[i].drive.rootPath;
    // Install state and results are looked up by drive root, so they follow a drive whose position
    // changes after a scan.
    m_cards[i]->setState({m_reports[i], m_installing.contains(root), lastResults(root)});
  }
}

void SchoolModePage::scan() {
  m_scanning = true;
  m_error.reset();
  _render();
  kit::detached(_scan(QPointer<SchoolModePage>(this), &m_container), kSchoolModeTag);
}

QCoro::Task<> SchoolModePage::_scan(QPointer<SchoolModePage> page, kit::ProviderContainer* container) {
  std::optional<QList<AutoImportReport>> reports;
  std::optional<QString> error;
  try {
    reports = co_await container->read(autoImportServiceProvider).scanAllDrives();
  } catch (...) {
    error = kit::describeException(std::current_exception());
    AppLogger::error(QStringLiteral("School Mode scan failed"), kSchoolModeTag, *error);
  }
  if (!page) co_return;
  // Reports are replaced only on success; after a failed scan the former cards stay under the
  // error message.
  if (reports) page->m_reports = std::move(*reports);
  if (error) page->m_error = error;
  page->m_scanning = false;
  ++page->m_completedScans;
  page->_render();
}

void SchoolModePage::installActionable(const AutoImportReport& report) {
  QList<PlannedInstall> plans;
  for (const PlannedInstall& plan : report.plans) {
    // A report with one new, one unchanged and one corrupted package gives a single plan here.
    if (plan.action == PlannedAction::installNew || plan.action == PlannedAction::update) plans << plan;
  }
  // Returns before the root is marked as installing, since no coroutine would follow to take the
  // mark off again.
  if (plans.isEmpty()) return;
  m_installing.insert(report.drive.rootPath);
  _render();
  kit::detached(_installActionable(QPointer<SchoolModePage>(this), &m_container, report.drive, std::move(plans)),
                kSchoolModeTag);
}

// Drive and plans are taken by value, as the caller's report may be a temporary that is gone after
// the first wait. The container is read after a wait without looking at the page, so it must
// outlive this task.
QCoro::Task<> SchoolModePage::_installActionable(QPointer<SchoolModePage> page, kit::ProviderContainer* container,
                                                 DetectedDrive drive, QList<PlannedInstall> plans) {
  const QString driveRoot = drive.rootPath;
  try {
    const QString libraryRoot = co_await kit::settledValue(container->read(contentLibraryRootProvider));
    const QString schoolId = container->read(effectiveSchoolIdProvider).value_or(QString());
    PackageInstallerService& installer = container->read(packageInstallerServiceProvider, libraryRoot);
    // A label "DATA" with root "E:/" gives "DATA (E:/)".
    const QString deviceLabel = drive.label + QStringLiteral(" (") + driveRoot + u')';
    QList<InstallResult> results = co_await installer.installAll(plans, deviceLabel, libraryRoot, schoolId);
    // The installation has already ended here; with the page closed, only keeping its results and
    // the rescan are left out.
    if (!page) co_return;
    // Stored before the rescan, so that a rescan that throws still leaves the results for the
    // card.
    page->m_lastResults.insert(driveRoot, std::move(results));
    // Installing changes what the drive's packages would do next, so its plans are worked out
    // again; the other drives keep their reports.
    AutoImportReport again = co_await container->read(autoImportServiceProvider).scanDrive(drive);
    if (!page) co_return;
    // Matched by root, since a scan may have replaced the list during the wait. If the drive is no
    // longer listed, nothing matches and the new report is dropped.
    for (AutoImportReport& report : page->m_reports) {
      if (report.drive.rootPath == driveRoot) report = again;
    }
  } catch (...) {
    const QString error = kit::describeException(std::current_exception());
    AppLogger::error(QStringLiteral("Install failed for ") + driveRoot, kSchoolModeTag, error);
    if (page) page->m_error = error;
  }
  if (!page) co_return;
  // Reached after success and failure alike; otherwise the drive would stay marked as installing.
  page->m_installing.remove(driveRoot);
  page->_render();
}

AppDialog* SchoolModePage::showDetails(const AutoImportReport& report) {
  return SchoolModeDetailsDialog::open(this, report);
}

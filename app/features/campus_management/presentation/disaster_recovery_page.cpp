/*
 * Shows the recorded backups of one school as a live list and lets the user ask the server for a
 * new one. The school id is read once, in the constructor; without it no feed is opened and no
 * backup is requested. A request runs in a detached coroutine whose answer becomes a snack bar and
 * nothing more, while the rows come from the feed alone, so a new run appears in the history when
 * the feed delivers it.
 */
#include "features/campus_management/presentation/disaster_recovery_page.h"

#include "core/functions/cloud_functions_service.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_tokens.h"
#include "features/campus_management/presentation/campus_board.h"
#include "features/campus_management/presentation/campus_look.h"
#include "kit/async.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/page_column.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString kRecoveryPageTag = QStringLiteral("DisasterRecoveryPage");

// A card with an icon, a title over a subtitle and one button at its end.
AppCard* recoveryActionCard(AppIcon icon, QRgb fill, const char* title, const char* subtitle,
                            CommonPrimaryButton* button, const QString& name) {
  // The caller creates the button and passes it in, so that the page can keep its pointer and
  // object name while the card only places it.
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat, .fill = fill, .name = name});
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::m);
  row->addWidget(new AppIconView(icon, {.size = 32, .color = AppColors::primary}), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  texts->addWidget(new AppText(BiText(title), {.role = AppType::bodyLarge.weighted(600)}));
  texts->addWidget(new AppText(BiText(subtitle), {.role = AppType::body, .color = AppColors::secondaryText}));
  // The stretch of 1 gives the texts the spare width, which pushes the button to the end of the
  // row.
  row->addLayout(texts, 1);
  row->addWidget(button, 0, Qt::AlignVCenter);
  // The row has no parent widget until this call; attaching it is what gives the icon, the texts
  // and the button their parent, and with it their owner.
  card->column()->addLayout(row);
  return card;
}

// The gateway answers {"success": false, "demo": true} when the call did not reach the server: that is a
// backup that did not start, never one that was queued.
bool backupFailed(const std::optional<QVariantMap>& answer) {
  // A missing "success" key counts as success because of the default true. So an empty map is no
  // failure, while no answer at all or {"success": false, "demo": true} is one.
  return !answer || !answer->value(QStringLiteral("success"), true).toBool();
}

}  // namespace

BiText DisasterRecoveryPage::backupOutcome(const std::optional<QVariantMap>& answer) {
  // This return also covers the missing answer, so the dereferences below rely on it coming first.
  if (backupFailed(answer))
    return BiText("Backup could not be started (check connection)", "बैकअप शुरू नहीं हुआ (कनेक्शन जाँचें)");
  // Here "success" has no default, so the key must be present and true: {"success": true, "demo":
  // true} gives the demo text, while an empty map falls through to "Backup triggered".
  if (answer->value(QStringLiteral("success")).toBool() && answer->value(QStringLiteral("demo")).toBool())
    return BiText("Backup queued (demo)");
  return BiText("Backup triggered");
}

QString DisasterRecoveryPage::titleOf(const BackupRecord& record) {
  return nameOf(record.type).toUpper() + QStringLiteral(" — ") + record.status;
}

QString DisasterRecoveryPage::subtitleOf(const BackupRecord& record) {
  return CampusLook::timeText(record.completedAt) + QStringLiteral(" · ") +
         QString::number(record.recordCount) + QStringLiteral(" records");
}

DisasterRecoveryPage::DisasterRecoveryPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("disasterRecoveryPage"));
  // A missing school becomes an empty string, so one isEmpty() test covers both cases here and in
  // backUp(). A later change of school does not reach a page that is already open.
  m_schoolId = container.read(effectiveSchoolIdProvider).value_or(QString());

  auto* column =
      new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("recoveryColumn")});
  column->add(new AppText(BiText("Enterprise Backup System"), {.role = AppType::headline}));
  column->add(new AppText(BiText("Automatic Daily · Incremental · Cloud · Firestore + Storage + Documents"),
                          {.role = AppType::body, .color = AppColors::secondaryText}));
  m_backup = new CommonPrimaryButton(BiText("Backup"), [this] { backUp(); });
  m_backup->setObjectName(QStringLiteral("recoveryBackup"));
  column->add(recoveryActionCard(AppIcons::cloudUpload, AppColors::surface, "Run Backup Now",
                                 "Full cloud backup of school data", m_backup,
                                 QStringLiteral("recoveryBackupCard")));
  m_restore =
      new CommonPrimaryButton(BiText("Restore"), [this] { restore(); }, {.tone = ButtonTone::warning});
  m_restore->setObjectName(QStringLiteral("recoveryRestore"));
  column->add(recoveryActionCard(AppIcons::restore, AppColors::warningFill, "One-Click Restore",
                                 "Restore from latest backup snapshot", m_restore,
                                 QStringLiteral("recoveryRestoreCard")));
  column->add(new AppDivider);
  column->add(new AppText(BiText("Backup History"), {.role = AppType::sectionTitle}));
  // The board is made before the school check because it also shows the message for a missing
  // school.
  m_board = std::make_unique<CampusBoard>(column, BiText("No backups yet — daily backup runs at 2 AM IST"),
                                          QStringLiteral("recoveryHistory"), AppSpace::xs);
  column->addStretch();

  AppPageScaffold::fill(this, container, BiText("Disaster Recovery", "आपदा पुनर्प्राप्ति"), column);

  // Nothing is asked of the cloud or the server without a school to ask about.
  if (m_schoolId.isEmpty()) {
    m_board->setMessage(BiText("No school selected.", "कोई स्कूल चुना नहीं गया।"));
    m_backup->setEnabled(false);
    // Returning here leaves m_feed empty, so no feed callback ever runs for this page.
    return;
  }
  m_feed = container.read(campusFirestoreServiceProvider).watchBackups(m_schoolId);
  m_feed->listen(this, [this](const CampusFeed<BackupRecord>& feed) {
    // The list is stored before the board builds its rows, since the row builder reads m_shown by
    // index.
    m_shown = feed.items;
    m_board->show(feed.error, static_cast<int>(m_shown.size()),
                  [this](int i) { return _row(m_shown[i], i); });
  });
}

// Defined here because deleting the board through its unique_ptr needs the full CampusBoard type,
// which the header only declares.
DisasterRecoveryPage::~DisasterRecoveryPage() = default;

bool DisasterRecoveryPage::showsRestorable(int index) const {
  // Looks for the mark's widget instead of reading canRestore, so it answers for what is really
  // drawn. The name must stay the same as the one set in _row(); an index without a row finds
  // nothing and gives false.
  return m_board->list()->findChild<QWidget*>(QStringLiteral("recoveryRestorable:%1").arg(index)) != nullptr;
}

QString DisasterRecoveryPage::messageText() const {
  return m_board->messageText();
}

QWidget* DisasterRecoveryPage::_row(const BackupRecord& record, int index) {
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .padding = {AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s},
                            .name = QStringLiteral("recoveryRecord:%1").arg(index)});
  auto* row = new QHBoxLayout;
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  texts->addWidget(new AppText(
      BiText(titleOf(record)),
      {.role = AppType::bodyLarge.weighted(600), .name = QStringLiteral("recoveryTitle:%1").arg(index)}));
  texts->addWidget(
      new AppText(BiText(subtitleOf(record)), {.role = AppType::caption,
                                               .color = AppColors::secondaryText,
                                               .name = QStringLiteral("recoverySubtitle:%1").arg(index)}));
  row->addLayout(texts, 1);
  // The mark is created only for a restorable record, not created and hidden, because
  // showsRestorable() takes its mere presence as the answer.
  if (record.canRestore) {
    auto* mark = new AppIconView(AppIcons::checkCircle, {.size = 24, .color = AppColors::success});
    mark->setObjectName(QStringLiteral("recoveryRestorable:%1").arg(index));
    row->addWidget(mark, 0, Qt::AlignVCenter);
  }
  card->column()->addLayout(row);
  return card;
}

void DisasterRecoveryPage::backUp() {
  // The button is disabled without a school, but this method is public and can be called without
  // it, so the check is repeated.
  if (m_schoolId.isEmpty()) return;
  kit::detached(_backUp(QPointer<DisasterRecoveryPage>(this), m_schoolId), kRecoveryPageTag);
}

void DisasterRecoveryPage::restore() {
  AppSnackBar::show(this, QStringLiteral("Restore initiated — admin confirmation required"));
}

// The page comes as a QPointer and the id as a copy, so both stay usable in the coroutine's frame
// after backUp() has returned.
QCoro::Task<> DisasterRecoveryPage::_backUp(QPointer<DisasterRecoveryPage> page, QString schoolId) {
  if (!page) co_return;
  CloudFunctionsService& functions = page->m_container.read(cloudFunctionsServiceProvider);
  // Declared outside the try so that it is still there, and empty, when the call throws;
  // backupOutcome() then reports a backup that did not start.
  std::optional<QVariantMap> answer;
  try {
    answer = co_await functions.triggerSchoolBackup(schoolId);
  } catch (...) {
    // Shown as a backup that did not start.
  }
  // The page can be closed while the server works. Only the message is dropped then; the request
  // has already been made.
  if (!page) co_return;
  const BiText outcome = backupOutcome(answer);
  // The colour depends on the same backupFailed() test as the text, so the danger background
  // appears exactly with the "could not be started" message.
  AppSnackBar::show(page, outcome.text(),
                    backupFailed(answer) ? SnackBarOptions{.background = AppColors::color(AppColors::danger)}
                                         : SnackBarOptions{});
}

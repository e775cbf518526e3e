/*
 * Shows one drive and what an install from it would do. The constructor builds the widgets once,
 * with empty texts and zero counts; setState then writes each new state into the same widgets. The
 * install button's label, action and loading mark are all worked out from that state, while the
 * details action is set once and stays.
 */
#include "features/school_mode/presentation/drive_card.h"

#include "core/theme/app_icon.h"
#include "features/school_mode/presentation/count_badge.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// `onInstall` is stored because setState gives it to the button and takes it away again;
// `onDetails` moves straight into its button.
DriveCard::DriveCard(std::function<void()> onInstall, std::function<void()> onDetails, QWidget* parent)
    : AppCard({.name = QStringLiteral("driveCard")}, parent), m_onInstall(std::move(onInstall)) {
  column()->setSpacing(AppSpace::s);

  auto* heading = new QHBoxLayout;
  heading->setSpacing(AppSpace::s);
  heading->addWidget(new AppIconView(AppIcons::usb, {.color = AppColors::primary}));
  m_label = new AppText({}, {.role = AppType::title, .wrap = false, .name = QStringLiteral("driveLabel")});
  heading->addWidget(m_label);
  m_newDevice = new AppChip(BiText(QStringLiteral("New Device"), QStringLiteral("नई डिवाइस")),
                            {.tone = ChipTone::brand, .name = QStringLiteral("newDeviceChip")});
  heading->addWidget(m_newDevice);
  heading->addStretch();
  column()->addLayout(heading);

  m_root = add(new AppText({}, {.role = AppType::caption.textScaleOnly(), .color = AppColors::secondaryText, .name = QStringLiteral("driveRoot")}));

  auto* badgeRow = new QWidget;
  auto* flow = new FlowLayout(badgeRow, AppSpace::s, AppSpace::s);
  flow->setContentsMargins(0, AppSpace::xs, 0, AppSpace::xs);
  // setState fills these by position, so a badge added or moved here needs the same change in its
  // counts array.
  m_badges = {new CountBadge(QStringLiteral("New"), QStringLiteral("नया"), 0, AppColors::primary),
              new CountBadge(QStringLiteral("Updates"), QStringLiteral("अपडेट"), 0, AppColors::warning),
              new CountBadge(QStringLiteral("Already Installed"), QStringLiteral("पहले से इंस्टॉल"), 0, AppColors::success),
              new CountBadge(QStringLiteral("Corrupted"), QStringLiteral("खराब"), 0, AppColors::danger),
              new CountBadge(QStringLiteral("Older (Ignored)"), QStringLiteral("पुराना (नज़रअंदाज़)"), 0, AppColors::ignoredImport)};
  for (CountBadge* badge : m_badges) flow->addWidget(badge);
  add(badgeRow);

  m_lastInstall = add(new AppText({}, {.role = AppType::body.weighted(600), .name = QStringLiteral("lastInstall")}));

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(AppSpace::s);
  m_install = new AppButton({}, {}, {.fullWidth = true, .variant = AppButtonVariant::filled});
  m_install->setObjectName(QStringLiteral("installButton"));
  buttons->addWidget(m_install, 1);
  m_details = new AppButton(BiText(QStringLiteral("Details"), QStringLiteral("विवरण")), std::move(onDetails),
                            {.variant = AppButtonVariant::outlined});
  m_details->setObjectName(QStringLiteral("detailsButton"));
  buttons->addWidget(m_details);
  column()->addLayout(buttons);

  // Brings the widgets in line with a default state, so the card is consistent before its first
  // real one.
  setState({});
}

// An outcome outside the four named here is in neither count, so the two need not add up to the
// number of results. One installed, one updated and one rolled back give 2 succeeded, 1 failed; an
// empty list gives 0 and 0.
BiText DriveCard::lastInstallLine(const QList<InstallResult>& results) {
  int succeeded = 0;
  int failed = 0;
  for (const InstallResult& r : results) {
    if (r.outcome == InstallOutcome::installed || r.outcome == InstallOutcome::updated) ++succeeded;
    if (r.outcome == InstallOutcome::failed || r.outcome == InstallOutcome::rolledBack) ++failed;
  }
  const QString s = QString::number(succeeded);
  const QString f = QString::number(failed);
  return BiText(QStringLiteral("Last install: ") + s + QStringLiteral(" succeeded, ") + f + QStringLiteral(" failed"),
                QStringLiteral("पिछला इंस्टॉल: ") + s + QStringLiteral(" सफल, ") + f + QStringLiteral(" विफल"));
}

void DriveCard::setState(State state) {
  // Stored first, because `drive` and `s` below refer into m_state; the parameter is moved from
  // after this line.
  m_state = std::move(state);
  const DetectedDrive& drive = m_state.report.drive;
  // Drive names come from outside: AppText shows them as plain text.
  m_label->setText(drive.label.isEmpty() ? drive.rootPath : drive.label);
  m_newDevice->setVisible(m_state.report.isNewDevice);
  m_root->setText(drive.rootPath);

  const InstallSummary& s = m_state.report.summary;
  // In the order of m_badges. The loop reads counts[i] without a check, so there must be a count
  // for each badge.
  const int counts[] = {s.newCount, s.updateCount, s.sameCount, s.corruptedCount, s.olderCount};
  for (qsizetype i = 0; i < m_badges.size(); ++i) m_badges[i]->setCount(counts[i]);

  // Hidden only while there are no results at all; an empty list still shows the line, with two
  // zeros.
  m_lastInstall->setVisible(m_state.lastResults.has_value());
  if (m_state.lastResults) m_lastInstall->setText(lastInstallLine(*m_state.lastResults));

  const int actionable = s.installable();
  const QString n = QString::number(actionable);
  m_install->setLabel(actionable > 0 ? BiText(QStringLiteral("Install / Update All (") + n + u')',
                                              QStringLiteral("सभी इंस्टॉल/अपडेट करें (") + n + u')')
                                     : BiText(QStringLiteral("Nothing to Install"), QStringLiteral("इंस्टॉल करने के लिए कुछ नहीं")));
  // An empty function takes the action away while an install runs or when nothing can be
  // installed. The label keeps its number during the install, and a later state can give the
  // action back.
  m_install->setAction(actionable > 0 && !m_state.installing ? m_onInstall : std::function<void()>());
  m_install->setLoading(m_state.installing);
}

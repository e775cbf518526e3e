/*
 * Shows audit entries as a column of flat cards that follows a live feed. The constructor lays out
 * a note and a board, then listens to the feed for the signed-in user. Each delivery replaces
 * m_shown and has the board rebuild its rows through _row, which takes its two texts from titleOf
 * and subtitleOf. The board has to exist before the listening starts, because the callback draws
 * on it.
 */
#include "features/campus_management/presentation/audit_trail_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_tokens.h"
#include "features/campus_management/presentation/campus_board.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/page_column.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QString AuditTrailPage::titleOf(const ExtendedAuditEntry& entry) {
  return entry.action + QStringLiteral(" — ") + entry.entityType;
}

QString AuditTrailPage::subtitleOf(const ExtendedAuditEntry& entry) {
  // Without a creation time the separator stays and nothing follows it.
  const QString time =
      entry.createdAt ? entry.createdAt->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                      : QString();
  // A missing value and an empty one read the same, here and for the address, so the second line
  // has no blank gaps.
  const QString device =
      entry.deviceInfo && !entry.deviceInfo->isEmpty() ? *entry.deviceInfo : QStringLiteral("unknown");
  const QString address =
      entry.ipAddress && !entry.ipAddress->isEmpty() ? *entry.ipAddress : QStringLiteral("N/A");
  // With the actor "Admin" and neither device nor address, the second line is "Device: unknown ·
  // IP: N/A".
  return entry.actorName + QStringLiteral(" · ") + time + u'\n' + QStringLiteral("Device: ") + device +
         QStringLiteral(" · IP: ") + address;
}

AuditTrailPage::AuditTrailPage(kit::ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("auditTrailPage"));
  auto* column =
      new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("auditColumn")});
  column->add(new AppText(
      BiText("Immutable audit log — soft delete only. Tracks user, action, date, time, device."),
      {.role = AppType::caption, .color = AppColors::secondaryText, .name = QStringLiteral("auditNote")}));
  m_board = std::make_unique<CampusBoard>(column, BiText("No audit entries yet"),
                                          QStringLiteral("auditEntries"), AppSpace::xs);
  column->addStretch();

  AppPageScaffold::fill(this, container, BiText("Audit Trail", "ऑडिट ट्रेल"), column,
                        {.embedded = options.embedded});

  // Only the entries this user may read: a school's principal never sees another school's.
  m_feed = container.read(auditLogServiceProvider).watchExtendedFor(container.read(currentUserProvider));
  m_feed->listen(this, [this](const AuditFeed<ExtendedAuditEntry>& feed) {
    // Stored before the board is asked to show them, since the row callback below picks its entry
    // out of m_shown by index.
    m_shown = feed.entries;
    // An error that arrives along with entries stays hidden behind the rows; the board shows its
    // text when the count is 0.
    m_board->show(feed.error, static_cast<int>(m_shown.size()),
                  [this](int i) { return _row(m_shown[static_cast<size_t>(i)], i); });
  });
}

// Defined here, where CampusBoard is a complete type, because the unique_ptr has to delete it; the
// header has just a forward declaration.
AuditTrailPage::~AuditTrailPage() = default;

QString AuditTrailPage::messageText() const {
  return m_board->messageText();
}

QWidget* AuditTrailPage::_row(const ExtendedAuditEntry& entry, int i) {
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .padding = {AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s},
                            .name = QStringLiteral("auditEntry:%1").arg(i)});
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::m);
  row->addWidget(new AppIconView(AppIcons::history, {.size = 22, .color = AppColors::primary}), 0,
                 Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  texts->addWidget(new AppText(BiText(titleOf(entry)), {.role = AppType::body.weighted(600),
                                                        .name = QStringLiteral("auditTitle:%1").arg(i)}));
  texts->addWidget(
      new AppText(BiText(subtitleOf(entry)), {.role = AppType::caption,
                                              .color = AppColors::secondaryText,
                                              .name = QStringLiteral("auditSubtitle:%1").arg(i)}));
  row->addLayout(texts, 1);
  card->column()->addLayout(row);
  return card;
}

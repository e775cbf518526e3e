#pragma once

#include "core/audit/audit_log_service.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class CampusBoard;

struct AuditTrailPageOptions {
  bool embedded = false;  // inside the console: no app bar, drawer or back handling of its own
};

// The audit log as the signed-in user may read it, newest first and read-only: who did what to which kind
// of record, when, and from which device and address. At "/audit_trail" a page of its own; at
// "/admin/security/audit" embedded in the console's frame.
class AuditTrailPage : public QWidget {
  Q_OBJECT
 public:
  using Options = AuditTrailPageOptions;

  explicit AuditTrailPage(kit::ProviderContainer& container, Options options = {}, QWidget* parent = nullptr);
  ~AuditTrailPage() override;

  static QString titleOf(const ExtendedAuditEntry& entry);
  // Two lines: the actor and the time, then the device and the address.
  static QString subtitleOf(const ExtendedAuditEntry& entry);

  const std::vector<ExtendedAuditEntry>& shownEntries() const { return m_shown; }
  QString messageText() const;

 private:
  static QWidget* _row(const ExtendedAuditEntry& entry, int index);

  std::unique_ptr<CampusBoard> m_board;
  std::optional<kit::BroadcastStream<AuditFeed<ExtendedAuditEntry>>> m_feed;
  std::vector<ExtendedAuditEntry> m_shown;
};

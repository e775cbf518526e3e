#pragma once

#include "core/audit/audit_log_service.h"
#include "features/ngo_ecosystem/data/services/ngo_ai_analytics_service.h"
#include "features/ngo_ecosystem/data/services/ngo_ecosystem_service.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class CommonPrimaryButton;
class IconButton;
class PageColumn;
class QTabBar;
class QVBoxLayout;
class SelectBox;
class TextArea;
namespace kit {
class ProviderContainer;
}

// The NGO administrators' workbench at "/ngo_admin": social posts waiting for approval, the audit
// trail the viewer may read, the AI impact analysis and the state of the server's daily backup.
class NgoAdminEcosystemPage : public QWidget {
  Q_OBJECT
 public:
  explicit NgoAdminEcosystemPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // One shown social post: its id, text, "platform · status" and whether it offers approve and reject.
  struct PostRow {
    QString id;
    QString content;
    QString line;
    bool decidable = false;
  };

  QTabBar* tabs() const { return m_tabs; }
  TextArea* postField() const { return m_postField; }
  SelectBox* platformBox() const { return m_platform; }
  CommonPrimaryButton* submitButton() const { return m_submit; }
  const QList<PostRow>& postRows() const { return m_postRows; }
  // Taps the post's tick (approve) or cross; false when the post shows no such button.
  bool decide(const QString& postId, bool approve);
  // Each audit line as its two texts.
  const QList<QStringList>& auditRows() const { return m_auditRows; }
  CommonPrimaryButton* runAiButton() const { return m_runAi; }
  bool analysisRunning() const { return m_running; }
  const std::optional<NgoAiInsight>& insight() const { return m_insight; }
  const std::optional<QString>& analysisError() const { return m_aiError; }
  // The backup lines as label and value, empty until a status was read.
  const QList<QStringList>& backupRows() const { return m_backupRows; }
  CommonPrimaryButton* refreshBackupButton() const { return m_refresh; }

 private:
  QWidget* _socialTab();
  QWidget* _complianceTab();
  QWidget* _aiTab();
  QWidget* _backupTab();
  void _renderPosts(const QList<SocialPostDraft>& posts);
  void _renderAudit(const std::vector<AuditEntry>& entries);
  void _renderInsight();
  void _renderBackup();
  void _submit();
  void _runAi();
  void _loadBackup();

  static QCoro::Task<> _save(QPointer<NgoAdminEcosystemPage> page, NgoEcosystemService* store,
                             SocialPostDraft draft);
  static QCoro::Task<> _decide(QPointer<NgoAdminEcosystemPage> page, NgoEcosystemService* store,
                               QString postId, SocialPostStatus status);
  static QCoro::Task<> _analyze(QPointer<NgoAdminEcosystemPage> page, NgoAiAnalyticsService* analytics);
  static QCoro::Task<> _readBackup(QPointer<NgoAdminEcosystemPage> page, NgoEcosystemService* store);

  kit::ProviderContainer& m_container;
  QTabBar* m_tabs = nullptr;
  TextArea* m_postField = nullptr;
  SelectBox* m_platform = nullptr;
  CommonPrimaryButton* m_submit = nullptr;
  QVBoxLayout* m_postList = nullptr;
  QVBoxLayout* m_auditList = nullptr;
  CommonPrimaryButton* m_runAi = nullptr;
  QVBoxLayout* m_insightArea = nullptr;
  QVBoxLayout* m_backupArea = nullptr;
  CommonPrimaryButton* m_refresh = nullptr;

  std::optional<NgoAiInsight> m_insight;
  std::optional<QString> m_aiError;
  std::optional<BackupStatus> m_backup;
  bool m_running = false;
  QList<PostRow> m_postRows;
  QList<QStringList> m_auditRows;
  QList<QStringList> m_backupRows;
  QHash<QString, QPair<IconButton*, IconButton*>> m_decideButtons;  // by post id: the tick and the cross

  std::optional<kit::BroadcastStream<NgoFeed<SocialPostDraft>>> m_postStream;
  std::optional<kit::BroadcastStream<AuditFeed<AuditEntry>>> m_auditStream;
  kit::Subscription m_postSubscription;
  kit::Subscription m_auditSubscription;
};

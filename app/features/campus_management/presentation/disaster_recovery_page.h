#pragma once

#include "features/campus_management/data/campus_firestore_service.h"
#include "features/campus_management/domain/campus_models.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <memory>
#include <optional>

class CampusBoard;
class CommonPrimaryButton;

// The school's cloud backups ("/disaster_recovery"): a button that asks the server to back the school up
// now, the announcement of a restore, and the runs the server has recorded.
class DisasterRecoveryPage : public QWidget {
  Q_OBJECT
 public:
  explicit DisasterRecoveryPage(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~DisasterRecoveryPage() override;

  // What the server's answer to a backup request means for the person who asked (none: the call failed).
  static BiText backupOutcome(const std::optional<QVariantMap>& answer);
  // "FULL — completed".
  static QString titleOf(const BackupRecord& record);
  // "2026-03-01 02:00:04.512 · 1843 records".
  static QString subtitleOf(const BackupRecord& record);

  const QString& schoolId() const { return m_schoolId; }
  CommonPrimaryButton* backupButton() const { return m_backup; }
  CommonPrimaryButton* restoreButton() const { return m_restore; }
  const QList<BackupRecord>& shownRecords() const { return m_shown; }
  // Whether the shown record at `index` carries the restorable mark.
  bool showsRestorable(int index) const;
  QString messageText() const;

  void backUp();
  void restore();

 private:
  QWidget* _row(const BackupRecord& record, int index);

  static QCoro::Task<> _backUp(QPointer<DisasterRecoveryPage> page, QString schoolId);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  CommonPrimaryButton* m_backup = nullptr;
  CommonPrimaryButton* m_restore = nullptr;
  std::unique_ptr<CampusBoard> m_board;
  std::optional<kit::BroadcastStream<CampusFeed<BackupRecord>>> m_feed;
  QList<BackupRecord> m_shown;
};

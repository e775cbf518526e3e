#pragma once

#include "features/face_recognition/domain/face_match_result.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include <QCoroTask>

class AppCard;
class AppText;
class AttendanceNotifier;
class CommonPrimaryButton;
namespace kit {
class ProviderContainer;
}

// Today's attendance of the selected class taken by face: one student in front of the camera at a time,
// or the whole class from one photo. It writes nothing itself: every recognised student of the class's
// roster is marked in the day's attendance state, which the attendance screen submits.
class FaceAttendancePage : public QWidget {
  Q_OBJECT
 public:
  explicit FaceAttendancePage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // What the floating button and the group button do.
  void _scanFace();
  void _groupScan();
  // One recognised photo: marks the student present when the match counts and they are on the roster.
  void _applySingle(const FaceMatchResult& result);
  // The group result's dialog over the page; none when there was nothing to show. Answers whether the
  // choice was applied.
  static QCoro::Task<bool> _showGroupResult(QPointer<FaceAttendancePage> page,
                                            QList<FaceMatchResult> results);
  // Marks the chosen students present and, with `othersAbsent`, every other roster student absent.
  void _applyGroup(const QStringList& chosen, bool othersAbsent);

  bool isScanning() const { return m_scanning; }
  bool isGroupScanning() const { return m_groupScanning; }
  CommonPrimaryButton* scanButton() const { return m_scan; }
  CommonPrimaryButton* groupButton() const { return m_group; }
  // The green line of the last single scan; empty before one.
  QString lastResultText() const;

 private:
  static QCoro::Task<> _scan(QPointer<FaceAttendancePage> page);
  static QCoro::Task<> _scanGroup(QPointer<FaceAttendancePage> page);
  void _render();
  void _refreshBusy();
  AttendanceNotifier& _notifier() const;
  QString _schoolId() const;

  kit::ProviderContainer& m_container;
  bool m_scanning = false;
  bool m_groupScanning = false;
  std::optional<QString> m_lastName;
  double m_lastConfidence = 0;

  AppText* m_lastLine = nullptr;
  AppCard* m_roster = nullptr;
  CommonPrimaryButton* m_scan = nullptr;
  CommonPrimaryButton* m_group = nullptr;
};

#pragma once

#include "core/classroom_snapshot/resume/resume_manager_service.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <optional>

namespace kit {
class ProviderContainer;
}
class AppButton;
class AppCard;
class AppText;
class QStackedLayout;

// "Welcome Back" ("/classroom_resume"): where a teacher picks up an interrupted class. It offers the
// signed-in teacher's last class from the newest snapshot that verifies, a new class, and the sessions of
// the history. Resuming a class taught with a chapter package reopens the chapter player on it and
// gives the voice back its speed and playing state; a saved whiteboard drawing is offered for 8 seconds.
// One action at a time.
class ClassroomResumePage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kColumnMaxWidth = 460;
  // The chapter player is given this long to open its package before the voice settings go back.
  static constexpr std::chrono::milliseconds kApplySettingsDelay{700};
  static constexpr int kWhiteboardOfferMs = 8000;
  explicit ClassroomResumePage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  bool isLoading() const { return m_loading; }
  bool isBusy() const { return m_busy; }
  const std::optional<ResumeDecision>& decision() const { return m_decision; }

  // The parts on screen, for whoever looks at it.
  AppCard* lastClassCard() const { return m_lastClass; }
  AppText* lastClassLine() const { return m_lastClassLine; }
  AppButton* resumeButton() const { return m_resume; }
  AppButton* startButton() const { return m_start; }
  AppButton* historyButton() const { return m_history; }
  // The history sheet while it is open, else null.
  QWidget* historySheet() const { return m_sheet; }

  // The three actions, as a tap on their buttons (or on a history entry) starts them.
  void startNewClass();
  void resumeLastClass();
  void showHistory();
  void openHistorySession(const QString& sessionId);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _build();
  void _applyState();
  void _setBusy(bool busy);
  static QCoro::Task<> _evaluate(QPointer<ClassroomResumePage> page);
  // Begins the resumed session and opens its chapter or its home; a throw is the caller's to log.
  void _resume(ClassroomSnapshot snapshot);
  static QCoro::Task<> _openHistory(QPointer<ClassroomResumePage> page, QString sessionId);

  QPointer<kit::ProviderContainer> m_container;
  QWidget* m_frame = nullptr;
  QStackedLayout* m_bodies = nullptr;
  QWidget* m_loadingBody = nullptr;
  QWidget* m_readyBody = nullptr;
  AppCard* m_lastClass = nullptr;
  AppText* m_lastClassLine = nullptr;
  AppButton* m_resume = nullptr;
  AppButton* m_start = nullptr;
  AppButton* m_history = nullptr;
  QPointer<QWidget> m_sheet;

  std::optional<ResumeDecision> m_decision;
  bool m_loading = true;
  bool m_busy = false;
  bool m_firstFrameSeen = false;
};

#pragma once

#include "core/remote/remote_action.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace kit {
class ProviderContainer;
}
class AppDivider;
class IconButton;
class QScrollArea;
class QVBoxLayout;
class SessionController;
class SmartBoardAppBar;

// The classroom screen of "/smart_board" and the teacher's home: the teaching area beside or above
// the control panel under the board's own app bar. A signed-in student, and anyone in kiosk mode, sees
// the teaching area alone. After its first frame it scans content when none is known, restores today's
// board session and saves it every 8 seconds, when the application goes to the background and when the
// page closes; then, once per run, it offers the classroom resume page when a class was saved.
class SmartBoardPage : public QWidget {
  Q_OBJECT
 public:
  // Narrower than this the teaching area stands above the control panel.
  static constexpr int kSideBySideMinWidth = 720;
  // The teaching area's share of the height when stacked.
  static constexpr qreal kStackedTeachingShare = 0.58;
  static constexpr int kRestoredMessageMs = 2000;

  enum class BoardLayout { teachingOnly, sideBySide, stacked };
  explicit SmartBoardPage(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~SmartBoardPage() override;

  BoardLayout boardLayout() const { return m_layout; }
  bool isTeachingOnly() const { return m_teachingOnly; }
  // The two slots of the board; their components fill them.
  QWidget* teachingArea() const { return m_teachingArea; }
  QWidget* controlPanel() const { return m_controlPanel; }
  SmartBoardAppBar* appBar() const { return m_appBar; }
  IconButton* kioskExitButton() const { return m_exitButton; }
  // The opening sequence (scan, restore, start of the auto-save) has ended.
  bool hasOpened() const { return m_opened; }
  // Opens on the lesson last taught (the current lesson card's road) instead of the board session.
  void openOnLastLesson() { m_openLastLesson = true; }
  // Whether a navigation's extra asks for that.
  static bool asksForLastLesson(const QVariant& extra);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _build();
  void _applyView();
  void _placeBody();
  void _keepContentKindInLine();
  void _onApplicationState(Qt::ApplicationState state);
  bool _onRemote(RemoteAction action);
  // A back request while kiosk mode is on ends kiosk mode and keeps the page; true when it did.
  bool _refuseBackInKiosk();
  static QCoro::Task<> _runOpening(QPointer<SmartBoardPage> page);
  // Selects the lesson last taught in its mode, from its first part; false when it is not scanned.
  bool _openLastLesson();

  QPointer<kit::ProviderContainer> m_container;
  std::shared_ptr<SessionController> m_session;
  QWidget* m_frame = nullptr;
  SmartBoardAppBar* m_appBar = nullptr;
  AppDivider* m_barDivider = nullptr;
  QWidget* m_body = nullptr;
  QWidget* m_teachingArea = nullptr;
  QWidget* m_controlPanel = nullptr;
  QWidget* m_sideRule = nullptr;
  QScrollArea* m_stack = nullptr;
  QVBoxLayout* m_stackColumn = nullptr;
  AppDivider* m_stackRule = nullptr;
  IconButton* m_exitButton = nullptr;
  BoardLayout m_layout = BoardLayout::sideBySide;
  bool m_teachingOnly = false;
  bool m_firstFrameSeen = false;
  bool m_opened = false;
  bool m_openLastLesson = false;
};

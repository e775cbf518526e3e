#pragma once

#include "core/attendance/daily_attendance_state.h"
#include "core/auth/domain/user_role.h"
#include "core/l10n/bi_text.h"
#include "core/routing/presentation/screen_target.h"
#include "core/theme/app_icon.h"
#include "features/content/domain/chapter_content.h"
#include "features/learning/domain/learning_phase.h"
#include "features/academic_planning/data/chapter_schedule.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}
class IconButton;
class QVBoxLayout;

// How the learning-phase card shows a phase: its header, the three steps and at most one button.
struct PhaseStepState {
  bool active = false;
  bool done = false;
};
enum class PhaseCardAction { none, skipToNotebook, skipToQuiz, restart };
struct LearningPhaseLook {
  AppIcon icon{};
  QString title{};
  QRgb color = 0;
  PhaseStepState video{}, notes{}, quiz{};
  bool arrow1Done = false;
  bool arrow2Done = false;
  PhaseCardAction action = PhaseCardAction::none;
};
LearningPhaseLook learningPhaseLook(LearningPhase phase);

// One tile of the quick actions.
struct QuickAction {
  AppIcon icon;
  BiText label;
  ScreenTarget route;
  QRgb color;
};
// The tiles `role` is offered, before the route check: the dashboard only for a principal, a teacher
// administrator or an NGO administrator.
QList<QuickAction> quickActionsFor(UserRole role);
// (reference ÷ 3) − 16, the reference being 30 % of a window wider than 720 px, else the whole width.
int quickActionTileWidth(int windowWidth);

// The figures of the attendance card: present marks, absent marks, all marks, and the present share.
struct AttendanceFigures {
  int present = 0;
  int absent = 0;
  int total = 0;
  qreal fraction = 0;
};
AttendanceFigures attendanceFigures(const DailyAttendanceState& state);

// One bar of the progress card.
struct ProgressBarRow {
  QString label;
  qreal fraction = 0;
};
// "65%": the whole part of fraction × 100.
QString progressPercentText(qreal fraction);
// From the year's syllabus plan, the record the principal's home counts too: Syllabus = the completed
// share of the planned chapters of the taught chapter's class and subject, Chapters = of all the
// planned chapters of its class (both the plan's whole share without a chapter being taught; 0 for
// an empty plan); Quizzes = today's quiz answers right over those marked (0 with none marked).
QList<ProgressBarRow> progressRows(const QList<ChapterSchedule>& plan, const std::optional<ChapterContent>& taught,
                                   int quizRight, int quizMarked);

// The five cards under the chapter choice: the learning phase, the auto class, the quick actions, the
// day's attendance and the progress; each follows its own state.
class ControlPanelCards : public QWidget {
  Q_OBJECT
 public:
  explicit ControlPanelCards(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // What the cards show now.
  LearningPhase shownPhase() const { return m_phase; }
  IconButton* phaseButton() const { return m_phaseButton; }
  QList<QAbstractButton*> autoClassButtons() const { return m_autoButtons; }
  QList<QAbstractButton*> quickActionTiles() const { return m_tiles; }
  AttendanceFigures attendance() const { return m_attendance; }
  QList<ProgressBarRow> progress() const { return m_progress; }

 private:
  void _buildPhase();
  void _buildAutoClass();
  void _buildQuickActions();
  void _buildAttendance();
  void _buildProgress();
  void _open(const ScreenTarget& route);

  kit::ProviderContainer& m_container;
  QVBoxLayout* m_column = nullptr;
  QWidget* m_phaseSlot = nullptr;
  QWidget* m_autoSlot = nullptr;
  QWidget* m_quickSlot = nullptr;
  QWidget* m_attendanceSlot = nullptr;
  QWidget* m_progressSlot = nullptr;
  LearningPhase m_phase = LearningPhase::videoPlaying;
  IconButton* m_phaseButton = nullptr;
  QList<QAbstractButton*> m_autoButtons;
  QList<QAbstractButton*> m_tiles;
  int m_tileWidth = 0;
  AttendanceFigures m_attendance;
  QList<ProgressBarRow> m_progress;
};

#pragma once

#include "features/timetable/domain/generator_records.h"
#include "features/timetable/domain/weekly_timetable.h"
#include "core/l10n/bi_text.h"
#include "shared/widgets/action_button.h"

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AppText;
class ChoiceChip;
class CommonPrimaryButton;
class Notice;
class PageColumn;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;
class SelectBox;
struct AuthSessionState;

namespace kit {
class ProviderContainer;
}

// Where a school prepares and runs the automatic timetable generator: the teacher roster, each class's
// weekly subject load, the reference class whose period times every generated class shares, the classes
// to generate, the run's notes (never the weeks themselves) and "Apply & Save All", which replaces the
// stored weeks of the generated classes.
class AiAutoGeneratorPage : public QWidget {
  Q_OBJECT
 public:
  enum Tab { teachersTab = 0, requirementsTab, generateTab };

  explicit AiAutoGeneratorPage(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~AiAutoGeneratorPage() override;

  // "Class_1" ... "Class_12", the classes offered everywhere on the page.
  static const QStringList& classNames();
  // "Class_10" as shown: "Class 10".
  static QString classLabel(const QString& className);
  // One line of the result's notes: "• [Class 10] " + the message.
  static BiText noteLine(const GeneratorWarning& warning);
  // One line of what the run left open: "• [Class 10] Monday, period 3 — Maths: " + the reason.
  static BiText openLine(const GeneratorOpenPeriod& open);

  QTabBar* tabBar() const { return m_tabs; }
  QStackedWidget* tabViews() const { return m_views; }
  const QString& loadClass() const { return m_loadClass; }
  const QString& referenceClass() const { return m_referenceClass; }
  // In the order they were chosen.
  const QStringList& selectedClasses() const { return m_selected; }
  bool isBusy() const { return m_busy; }
  const std::optional<GeneratorResult>& result() const { return m_result; }

  SelectBox* loadClassBox() const { return m_loadClassBox; }
  SelectBox* referenceClassBox() const { return m_referenceBox; }
  ChoiceChip* classChip(const QString& className) const;
  CommonPrimaryButton* generateButton() const { return m_generateButton; }
  Notice* leaveNote() const { return m_leaveNote; }
  // The result section while a result is held, else null.
  QWidget* resultSection() const { return m_resultSection; }
  ActionButton* applyButton() const { return m_applyButton; }
  // The lines of the result section as shown (heading, notes line, each note, or the no-conflict line).
  QStringList resultTexts() const;
  // The lines of the result's second-pass box (what it staffed, what is still open); empty without one.
  QStringList secondPassTexts() const;
  // What the roster and load tabs show now: each teacher card, each requirement row.
  QList<QWidget*> teacherCards() const;
  QList<QWidget*> requirementRows() const;

  // What "Generate" and "Apply & Save All" do.
  void _runGenerate();
  void _applyGenerated();

  // The reference class's week: the stored one, or the built-in week when nothing readable is stored.
  static WeeklyTimetable _loadClassSchedule(const QString& schoolId, const QString& className);

 private:
  QWidget* _teachersTab();
  QWidget* _requirementsTab();
  QWidget* _generateTab();
  void _retranslateTabs();
  void _rebuildTeachers();
  void _rebuildRequirements();
  void _watchLoadClass();
  void _refreshLeaveNote();
  void _refreshGenerateButton();
  void _rebuildResult();
  void _toggleClass(const QString& className);
  QString _schoolId() const;
  // Runs a change of the roster or a load; its refusal or failed write is shown in red.
  void _edit(const std::function<std::optional<QString>()>& change);
  void _showFailure(const QString& message);

  static QCoro::Task<> _addTeacherDialog(QPointer<AiAutoGeneratorPage> page);
  static QCoro::Task<> _addSubjectToTeacher(QPointer<AiAutoGeneratorPage> page, int index, QString name);
  static QCoro::Task<> _addRequirementDialog(QPointer<AiAutoGeneratorPage> page);
  static QCoro::Task<> _saveResult(QPointer<AiAutoGeneratorPage> page, AuthSessionState session,
                                   QString schoolId, GeneratedSchedules schedules);

  kit::ProviderContainer& m_container;
  QString m_loadClass = QStringLiteral("Class_8");
  QString m_referenceClass = QStringLiteral("Class_8");
  QStringList m_selected{QStringLiteral("Class_8")};
  bool m_busy = false;
  std::optional<GeneratorResult> m_result;

  QTabBar* m_tabs = nullptr;
  QStackedWidget* m_views = nullptr;
  QWidget* m_teacherList = nullptr;
  QVBoxLayout* m_teacherLayout = nullptr;
  QList<QPointer<QWidget>> m_teacherCards;
  SelectBox* m_loadClassBox = nullptr;
  QWidget* m_requirementList = nullptr;
  QVBoxLayout* m_requirementLayout = nullptr;
  QList<QPointer<QWidget>> m_requirementRows;
  QMetaObject::Connection m_loadWatch;
  PageColumn* m_generateColumn = nullptr;
  SelectBox* m_referenceBox = nullptr;
  QList<ChoiceChip*> m_classChips;
  Notice* m_leaveNote = nullptr;
  CommonPrimaryButton* m_generateButton = nullptr;
  QWidget* m_resultHolder = nullptr;
  QVBoxLayout* m_resultLayout = nullptr;
  QPointer<QWidget> m_resultSection;
  QPointer<QWidget> m_secondPass;
  QPointer<ActionButton> m_applyButton;
};

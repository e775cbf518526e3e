#pragma once

#include "features/assessment/domain/manual_mark.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class AppBarIconButton;
class AppDialog;
class PageColumn;
class QStackedLayout;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// "/assessment": the class figures, subject averages and recent chapter-quiz results of the assessment
// state, and the hand-entered marks with their add and edit dialogs.
class AssessmentPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRecentQuizzes = 8;

  explicit AssessmentPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  AppBarIconButton* addButton() const { return m_addButton; }
  bool showsProgress() const;
  // What the page shows, for tests: the figure over `label` ("Students", "Avg Quiz", ...), empty when
  // none; the subject rows ("Science 67%"); the quiz cards' titles; the manual marks' titles and lines.
  QString figure(const QString& label) const;
  QStringList subjectRows() const;
  QStringList quizTitles() const;
  QStringList markTitles() const;
  QStringList markLines() const;

  // Opens the add dialog ("manualMarks") and the edit dialog of a listed mark ("editMark"); the edit
  // gives null for an id not listed.
  AppDialog* openAddDialog();
  AppDialog* openEditDialog(const QString& markId);

 private:
  void _render();
  QWidget* _classFigures() const;
  QWidget* _subjects() const;
  QWidget* _quizzes() const;
  QWidget* _marks();
  QStringList _texts(const QString& name) const;

  kit::ProviderContainer& m_container;
  AppBarIconButton* m_addButton = nullptr;
  QStackedLayout* m_stack = nullptr;
  QWidget* m_loadingView = nullptr;
  PageColumn* m_list = nullptr;
  QPointer<QWidget> m_content;
};

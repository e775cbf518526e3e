#pragma once

#include "shared/widgets/page_states.h"

#include <QWidget>

namespace kit {
class ProviderContainer;
}
class QStackedLayout;

// "/subject_completion": how far the syllabus plan has been taught, overall and per class and
// subject. It only reads, and follows the plan's state.
class SubjectCompletionPage : public QWidget {
  Q_OBJECT
 public:
  explicit SubjectCompletionPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // completed / total as a whole percentage, halves away from zero; 0 without chapters.
  static int percentOf(int completed, int total);

 private:
  void _rebuild();

  kit::ProviderContainer& m_container;
  QStackedLayout* m_views = nullptr;
  PageStates m_states;
  QWidget* m_content = nullptr;
};

#pragma once

#include "features/academic_planning/domain/academic_alert.h"

#include "shared/widgets/page_states.h"

#include <QList>
#include <QWidget>

namespace kit {
class ProviderContainer;
}
class QStackedLayout;

// "/academic_alerts": the ranked academic warnings for the principal, worked out afresh whenever the
// syllabus plan or the live class's week changes. It only reads.
class AcademicAlertsPage : public QWidget {
  Q_OBJECT
 public:
  explicit AcademicAlertsPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  const QList<AcademicAlert>& alerts() const { return m_alerts; }

 private:
  void _rebuild();

  kit::ProviderContainer& m_container;
  QStackedLayout* m_views = nullptr;
  PageStates m_states;
  QWidget* m_content = nullptr;
  QList<AcademicAlert> m_alerts;
};

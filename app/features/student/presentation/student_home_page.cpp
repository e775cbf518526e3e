/*
 * Fills the page with one dashboard, built from the container and laid out edge to edge.
 */
#include "features/student/presentation/student_home_page.h"

#include "features/student/presentation/student_dashboard_page.h"

#include <QVBoxLayout>

StudentHomePage::StudentHomePage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_dashboard(new StudentDashboardPage(container)) {
  setObjectName(QStringLiteral("StudentHomePage"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Adding the widget makes this page its parent and owner.
  layout->addWidget(m_dashboard);
}

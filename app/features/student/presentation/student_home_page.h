#pragma once

#include <QWidget>

class StudentDashboardPage;

namespace kit {
class ProviderContainer;
}

// The page of "/student", the home of the student and the public user: their dashboard and nothing else.
class StudentHomePage : public QWidget {
  Q_OBJECT
 public:
  explicit StudentHomePage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  StudentDashboardPage* dashboard() const { return m_dashboard; }

 private:
  StudentDashboardPage* m_dashboard;
};

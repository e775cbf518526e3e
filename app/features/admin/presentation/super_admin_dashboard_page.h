#pragma once

#include <QWidget>

namespace kit {
class ProviderContainer;
}
class AdminCardGrid;
class BrandText;
class QVBoxLayout;

// The console's home at "/admin": a welcome card, the system counts as tiles that open their section,
// and the eleven master modules as cards.
class SuperAdminDashboardPage : public QWidget {
  Q_OBJECT
 public:
  explicit SuperAdminDashboardPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // Counts: 4 columns from 900 px, 3 from 600, else 2. Modules: 4 from 1000, 3 from 700, else 2.
  static int countColumnsForWidth(int width);
  static int moduleColumnsForWidth(int width);

  // The count grid while the counts are shown, else null.
  AdminCardGrid* countGrid() const { return m_countGrid; }
  AdminCardGrid* moduleGrid() const { return m_moduleGrid; }
  QString greeting() const;
  QString roleLine() const;

 private:
  void _showUser();
  void _showCounts();

  kit::ProviderContainer& m_container;
  BrandText* m_greeting = nullptr;
  BrandText* m_roleLine = nullptr;
  BrandText* m_emoji = nullptr;
  QVBoxLayout* m_countArea = nullptr;
  QWidget* m_countContent = nullptr;
  AdminCardGrid* m_countGrid = nullptr;
  AdminCardGrid* m_moduleGrid = nullptr;
};

#pragma once

#include <QStringList>
#include <QWidget>

class QGridLayout;

// The "Matrix" tab: read only, the same for every administrator. What each role of the hierarchy may
// do, and which roles each administrator role may create, as the role rules compute them.
class PermissionMatrixTab : public QWidget {
  Q_OBJECT
 public:
  explicit PermissionMatrixTab(QWidget* parent = nullptr);

  // The capability table as shown: its heading row, then one row per capability.
  int tableRows() const;
  int tableColumns() const;
  QString cellText(int row, int column) const;
  // The role-creation lines as shown.
  QStringList creationLines() const;

 private:
  QGridLayout* m_table = nullptr;
  QStringList m_lines;
};

#pragma once

#include "features/admin/presentation/admin_nav_item.h"

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace kit {
class ProviderContainer;
}
class BrandText;

// One section tile of the console sidebar.
class SuperAdminSidebarTile : public QAbstractButton {
  Q_OBJECT
 public:
  SuperAdminSidebarTile(AdminNavItem item, bool selected, QWidget* parent = nullptr);

  const AdminNavItem& item() const { return m_item; }
  bool isSelected() const { return m_selected; }
  void setSelected(bool selected) {
    m_selected = selected;
    update();
  }

  QSize sizeHint() const override;
  // How the title is drawn at the tile's width: on 1 or 2 lines, or 0 when even two lines cut it.
  int titleLines() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QRectF _textBox() const;
  QFont _titleFont() const;

  AdminNavItem m_item;
  bool m_selected;
};

// The console's navy sidebar: who is signed in, the twelve sections with the current one highlighted,
// and the logout button always at the bottom.
class SuperAdminSidebar : public QWidget {
  Q_OBJECT
 public:
  // `onNavigate` runs before a section opens (the drawer closes itself through it).
  SuperAdminSidebar(kit::ProviderContainer& container, QString location,
                    std::function<void()> onNavigate = {}, QWidget* parent = nullptr);

  // Whether the tile of `route` is highlighted at `location`.
  static bool _isSelected(const QString& location, const QString& route);

  QString location() const { return m_location; }
  void setLocation(const QString& location);
  QList<SuperAdminSidebarTile*> tiles() const { return m_tiles; }
  QString headerLabel() const;
  QString headerName() const;
  QString headerEmoji() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _refreshUser();
  void _open(const QString& route);

  kit::ProviderContainer& m_container;
  QString m_location;
  std::function<void()> m_onNavigate;
  QList<SuperAdminSidebarTile*> m_tiles;
  BrandText* m_emoji = nullptr;
  BrandText* m_label = nullptr;
  BrandText* m_name = nullptr;
};

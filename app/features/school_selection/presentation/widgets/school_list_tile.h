#pragma once

#include "core/school_context/domain/school.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class BrandText;
namespace kit {
class ProviderContainer;
}

// One school of a result list as a card: the logo (optional), the name, lines below it and a chevron
// (optional). A click, Enter or Space on the card runs the tap action with the school.
class SchoolListTile : public QWidget {
  Q_OBJECT
 public:
  struct Style {
    bool avatar = true;
    int nameWeight = 600;
    bool chevron = true;
  };

  // The container serves the logo.
  SchoolListTile(kit::ProviderContainer& container, School school, QStringList lines, Style style,
                 std::function<void(const School&)> onTap, QWidget* parent = nullptr);

  const School& school() const { return m_school; }
  QString name() const;
  QStringList lines() const { return m_lines; }
  void tap();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  School m_school;
  QStringList m_lines;
  std::function<void(const School&)> m_onTap;
  BrandText* m_name = nullptr;
  bool m_pressed = false;
  bool m_hovered = false;
};

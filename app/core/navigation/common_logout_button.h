#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

// The logout control: the icon form for app bars (`compact`), the wide red-tinted "Logout" button for
// drawers and sidebars. A tap always asks first (LogoutAction::confirmAndLogout).
class CommonLogoutButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit CommonLogoutButton(bool compact, std::optional<QColor> foreground = std::nullopt,
                              QWidget* parent = nullptr);

  // What the wide form stands on: its red-tinted look is made for the dark sidebars; on a light surface
  // (the drawer, a page) it takes dark red ink on a faint tint, or it reads as a disabled button.
  enum class Surface { dark, light };
  void setSurface(Surface surface);
  Surface surface() const { return m_surface; }
  // The ink of the wide form's icon and label on its surface.
  QColor wideForeground() const;

  bool isCompact() const { return m_compact; }
  // The icon form's colour: the one given, else white.
  QColor foreground() const { return m_foreground; }
  // The label painted by the wide form: "Logout" in both languages.
  static QString wideLabel();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void _applyTexts();
  int _wideHeight() const;

  bool m_compact;
  QColor m_foreground;
  Surface m_surface = Surface::dark;
};

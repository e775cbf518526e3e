#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

class AppBarIconButton;

namespace kit {
class ProviderContainer;
}

// The wide red-tinted "Logout" button of drawers, sidebars and pages; app bars take the icon form
// (`icon`), an app-bar icon button. A tap on either always asks first (LogoutAction::confirmAndLogout),
// then signs out of `container`'s session.
class CommonLogoutButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit CommonLogoutButton(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // The icon form for an app bar, named "logoutButton", in `foreground` (white when none is given).
  static AppBarIconButton* icon(kit::ProviderContainer& container, std::optional<QColor> foreground = std::nullopt,
                                QWidget* parent = nullptr);

  // What the wide form stands on: its red-tinted look is made for the dark sidebars; on a light surface
  // (the drawer, a page) it takes dark red ink on a faint tint, or it reads as a disabled button.
  enum class Surface { dark, light };
  void setSurface(Surface surface);
  Surface surface() const { return m_surface; }
  // The ink of the wide form's icon and label on its surface.
  QColor wideForeground() const;

  // The label painted: "Logout" in both languages.
  static QString wideLabel();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void _applyTexts();
  int _wideHeight() const;

  Surface m_surface = Surface::dark;
};

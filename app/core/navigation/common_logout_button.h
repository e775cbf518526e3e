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
};

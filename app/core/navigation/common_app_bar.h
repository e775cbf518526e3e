#pragma once

#include "core/theme/app_tokens.h"
#include "core/l10n/bi_text.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class AppBarIconButton;
class BrandText;
class CommonBackButton;
class ConnectivityDot;
class ProfileMenuButton;
class QHBoxLayout;
class QTabBar;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

struct CommonAppBarOptions {
  bool showBackButton = true;
  bool showMenuButton = true;
  bool showLogout = true;
  QList<QWidget*> actions{};  // owned by the bar
  QTabBar* bottom = nullptr;  // owned by the bar
};

// The deep-blue bar on top of every framed page: drawer, back and home buttons, the title with the
// selected school's name under it, the page's actions, the connectivity pill, notifications, language,
// profile menu and logout, all following `container`. Below 760 px of window width notifications,
// language and logout fold away and the pill loses its label.
class CommonAppBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr QRgb kBackground = AppColors::appBar;
  static constexpr QRgb kBorder = AppColors::appBarRule;
  static constexpr int kToolbarHeight = 56;
  static constexpr int kBorderWidth = 3;
  static constexpr int kCompactBelowWidth = 760;

  CommonAppBar(kit::ProviderContainer& container, BiText title, CommonAppBarOptions options = {},
               QWidget* parent = nullptr);
  ~CommonAppBar() override;

  void setTitle(BiText title);
  QString title() const;
  // The selected school's name shown under the title; empty while there is none.
  QString schoolLine() const;

  // White on the bar's blue, chosen by contrast.
  static QColor foregroundColor();
  bool isCompact() const;
  // Width of the leading area for the controls present now.
  int leadingWidth() const;

  // Reads session, router, school and window width again (the frame calls it on route changes).
  void refresh();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // The drawer button was tapped.
  void menuRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void _refreshSchool();
  void _layoutRow();
  void _styleTabBar();
  bool _signedIn() const;

  kit::ProviderContainer& m_container;
  BiText m_title;
  CommonAppBarOptions m_options;
  QWidget* m_row = nullptr;
  QWidget* m_leading = nullptr;
  QWidget* m_middle = nullptr;
  QWidget* m_trailing = nullptr;
  QHBoxLayout* m_leadingLayout = nullptr;
  AppBarIconButton* m_menuButton = nullptr;
  QWidget* m_backSlot = nullptr;
  CommonBackButton* m_backButton = nullptr;
  AppBarIconButton* m_homeButton = nullptr;
  BrandText* m_titleText = nullptr;
  BrandText* m_schoolText = nullptr;
  ConnectivityDot* m_dot = nullptr;
  AppBarIconButton* m_notifications = nullptr;
  AppBarIconButton* m_language = nullptr;
  ProfileMenuButton* m_profile = nullptr;
  AppBarIconButton* m_logout = nullptr;
};

#pragma once

#include "core/auth/domain/user_role.h"
#include "core/routing/presentation/screen_target.h"
#include "kit/clock.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace kit {
class ProviderContainer;
}
class AppBarIconButton;
class BrandText;
class CircularProgress;
class ChoiceChip;
class FlowLayout;
class QHBoxLayout;
class RoleBadge;

// The smart board's own app bar, in place of the common one: the product mark and name over a line of
// school, class and subject, the role badge, and a row of chips for the board's tools (on two lines, the
// bar growing, when one does not hold them all). It follows the
// user, the kiosk flag, the selected chapter and school, the scan and the register switch on its own, and
// the period under way (its week as it changes, the clock every 30 s).
class SmartBoardAppBar : public QWidget {
  Q_OBJECT
 public:
  // The bar's height while its chips fit on one line.
  static constexpr int kHeight = 56;

  explicit SmartBoardAppBar(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // The line under the product name as shown now (may be empty).
  QString subtitle() const;
  UserRole shownRole() const { return m_role; }
  // The chip named `name` ("dashboardChip", "scanChip", ..., "adminChip"), or null.
  ChoiceChip* chip(const QString& name) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _build();
  ChoiceChip* _addChip(ChoiceChip* chip);
  void _refresh();
  void _refreshSubtitle();
  // Shows the live class's period running now, or hides the period chip between periods.
  void _refreshPeriod();
  void _fitChips();
  void _open(const ScreenTarget& path);
  void _goHome();

  kit::ProviderContainer& m_container;
  UserRole m_role = UserRole::teacher;
  QWidget* m_titleBlock = nullptr;
  QHBoxLayout* m_titleRow = nullptr;
  BrandText* m_subtitle = nullptr;
  RoleBadge* m_badge = nullptr;
  QWidget* m_chipRow = nullptr;
  FlowLayout* m_chips = nullptr;
  CircularProgress* m_scanSpinner = nullptr;
  AppBarIconButton* m_settings = nullptr;
  AppBarIconButton* m_logout = nullptr;
  QList<QPointer<ChoiceChip>> m_allChips;
  ChoiceChip* m_periodChip = nullptr;
  kit::TimerHandle m_periodTick;
};

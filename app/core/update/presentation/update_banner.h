#pragma once

#include "core/theme/app_tokens.h"
#include "core/update/update_info.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QPushButton;

namespace kit {
class ProviderContainer;
}

// The thin strip above every page that offers a newer release: blue for an optional update, dark red for
// a mandatory one, with a download button. It takes no space while nothing is offered.
class UpdateBanner : public QWidget {
  Q_OBJECT
 public:
  static constexpr QRgb kOptionalColor = AppColors::primary;
  static constexpr QRgb kMandatoryColor = AppColors::dangerDark;

  // `container` holds the update offer and the plugins; it must outlive the banner.
  explicit UpdateBanner(kit::ProviderContainer& container, QWidget* parent = nullptr);

  const std::optional<UpdateInfo>& offer() const { return m_offer; }
  // The strip's line in the current language, before it is cut to the width; empty when nothing is offered.
  QString text() const;
  QColor stripColor() const;
  QPushButton* downloadButton() const { return m_download; }

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _refresh();
  void _retranslate();
  void _syncVisibility();
  QRectF _textRect() const;

  kit::ProviderContainer& m_container;
  std::optional<UpdateInfo> m_offer;
  QPushButton* m_download;
};

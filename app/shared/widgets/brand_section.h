#pragma once

#include "core/theme/app_icon.h"
#include "core/l10n/bi_text.h"

#include <QColor>
#include <QWidget>

#include <optional>

class BrandText;
class SectionAccent;

// A titled white section card; with an accent colour its content sees that colour through SectionAccent.
class BrandSection : public QWidget {
  Q_OBJECT
 public:
  BrandSection(BiText title, AppIcon icon, QWidget* content, QWidget* trailingAction = nullptr,
               std::optional<QColor> accent = std::nullopt, QWidget* parent = nullptr);

  std::optional<QColor> accent() const { return m_accent; }
  // The colours the heading shows: the accent, else amber for the bar and navy for the icon.
  QColor barColor() const;
  QColor iconColor() const;
  SectionAccent* accentWrapper() const { return m_wrapper; }
  BrandText* titleText() const { return m_title; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QColor> m_accent;
  SectionAccent* m_wrapper = nullptr;
  BrandText* m_title = nullptr;
};

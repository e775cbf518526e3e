#pragma once

#include "shared/widgets/brand_section.h"

// What a section card shows around its content: a title with an icon, an optional action at the end of
// the title row, and an optional accent colour that the content sees through SectionAccent.
struct SectionCardOptions {
  BiText title;
  AppIcon icon = {};
  QWidget* trailing = nullptr;
  std::optional<QColor> accent = std::nullopt;
  QString name = {};
};

// A titled white card holding one section of a page (settings' language, display, security...).
class SectionCard : public BrandSection {
  Q_OBJECT
 public:
  using Options = SectionCardOptions;

  SectionCard(Options options, QWidget* content, QWidget* parent = nullptr);
};

#pragma once

#include "shared/widgets/brand_text.h"

// The heading over a group of components on a page: title type in deep blue, up to two lines, with a
// little room above it.
class SectionHeading : public BrandText {
  Q_OBJECT
 public:
  explicit SectionHeading(BiText text, QWidget* parent = nullptr);
};

#pragma once

#include "shared/widgets/brand_text.h"

// A message line standing in for a page's content: an empty result, an item that is missing. Centred,
// up to three lines, in the secondary text colour.
class PageMessage : public BrandText {
  Q_OBJECT
 public:
  explicit PageMessage(BiText text, QWidget* parent = nullptr);
  // The same in another colour role (over a dark surface).
  PageMessage(BiText text, QRgb color, QWidget* parent = nullptr);
};

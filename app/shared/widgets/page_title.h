#pragma once

#include "shared/widgets/brand_text.h"

// The title at the top of a page body (a console page's "System Settings"), with an optional line
// under it in the secondary colour.
class PageTitle : public QWidget {
  Q_OBJECT
 public:
  explicit PageTitle(BiText title, BiText subtitle = {}, QWidget* parent = nullptr);

  BrandText* titleText() const { return m_title; }
  BrandText* subtitleText() const { return m_subtitle; }

 private:
  BrandText* m_title;
  BrandText* m_subtitle = nullptr;
};

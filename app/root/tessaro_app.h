#pragma once

#include "core/theme/app_tokens.h"

#include <QWidget>

class QStackedWidget;
class QVBoxLayout;
namespace kit {
class AppRouter;
class ProviderContainer;
}  // namespace kit

// The root of the running application: the router's pages inside the frame every page shares.
// From the outside in: remote keys, the display-mode text scale, the dark backdrop, then a column
// of the banners above the page area, where the current page is shown (the bootstrap gradient
// while the router has none).
class TessaroApp : public QWidget {
 public:
  static constexpr QRgb kBackdrop = AppColors::darkPage;

  explicit TessaroApp(kit::ProviderContainer& container, QWidget* parent = nullptr);

  kit::AppRouter& router() const { return *m_router; }
  // The column above the page: its banners, top to bottom, then the page area.
  QVBoxLayout* column() const { return m_column; }
  // Whether the bootstrap gradient stands in for a missing page right now.
  bool showsMissingPage() const;

 private:
  void _syncPageArea();

  kit::ProviderContainer& m_container;
  kit::AppRouter* m_router = nullptr;
  QVBoxLayout* m_column = nullptr;
  QStackedWidget* m_pageArea = nullptr;
  QWidget* m_missingPage = nullptr;
};

#pragma once

#include "core/l10n/bi_text.h"
#include "features/whiteboard/domain/whiteboard_controller.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace engine {
class PdfPageView;
}
namespace kit {
class ProviderContainer;
}
class AppText;
class CircularProgress;
class DigitalWhiteboard;
class QStackedLayout;
class IconButton;

// A PDF with its toolbar (title, page counter, zoom and a pen) and a pen layer over the page; for a
// file that is not there, a screen saying so. Zoom, page position and strokes live as long as it does.
class PdfViewerWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kZoomStep = 0.25;
  static constexpr double kMinZoom = 0.5;
  static constexpr double kMaxZoom = 3.0;
  static constexpr int kToolbarHeight = 42;

  PdfViewerWidget(kit::ProviderContainer& container, QString file, BiText title, QWidget* parent = nullptr);
  ~PdfViewerWidget() override;

  // Looks at the disk again: a file deleted while shown turns into the missing-file screen.
  void refresh();

  bool isLoading() const { return m_loading; }
  bool isPenOn() const { return m_pen; }
  int pageCount() const { return m_pageCount; }
  int currentPage() const { return m_currentPage; }
  double zoom() const;
  // "3 / 12"; empty until the document has loaded.
  QString pageCounterText() const;
  // The title as the toolbar shows it now.
  QString titleShown() const;
  bool showsNoPdf() const;

  void zoomIn();
  void zoomOut();
  void fit();
  void setPen(bool on);

  // Null without a PDF viewer on this host or for a missing file.
  engine::PdfPageView* pageView() const { return m_view; }
  WhiteboardController& whiteboardController() const { return *m_whiteboard; }
  DigitalWhiteboard* penLayer() const { return m_penLayer; }
  QWidget* spinner() const;
  QWidget* pageCounter() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _build();
  void _setZoom(double zoom);
  void _refreshToolbar();
  void _layoutPageArea();

  kit::ProviderContainer& m_container;
  QString m_file;
  BiText m_title;
  QPointer<WhiteboardController> m_whiteboard;
  int m_pageCount = 0;
  int m_currentPage = 1;
  bool m_loading = true;
  bool m_pen = false;
  bool m_missing = false;

  QStackedLayout* m_pages = nullptr;
  QWidget* m_noPdf = nullptr;
  QWidget* m_viewer = nullptr;
  QWidget* m_pageArea = nullptr;
  engine::PdfPageView* m_view = nullptr;
  CircularProgress* m_spinner = nullptr;
  AppText* m_counter = nullptr;
  IconButton* m_penButton = nullptr;
  AppText* m_penLabel = nullptr;
  QWidget* m_penToggle = nullptr;
  DigitalWhiteboard* m_penLayer = nullptr;
};

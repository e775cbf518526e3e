#pragma once

#include "core/l10n/bi_text.h"
#include "engine/plugins/study_pdf_viewer.h"
#include "features/chapter_player/presentation/highlight_painter.h"
#include "features/chapter_player/runtime/state/runtime_state.h"
#include "kit/clock.h"
#include "kit/router_state.h"

#include "shared/widgets/page_states.h"

#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <chrono>
#include <optional>

namespace kit {
class ProviderContainer;
}
class AppPageScaffold;
class AppText;
class QStackedLayout;
class RuntimeDebugPanel;
class TransportBar;

// The screen on which a chapter package is read aloud over its PDF: the pages scroll in the viewer,
// the spoken word, its sentence and the current formula and diagram are drawn over them, the view
// follows the voice, and a transport bar drives the runtime. The page owns no playback state: the
// chapter stays open, and may go on speaking, after the page is left.
class ChapterPlayerPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kRepaintInterval{120};
  // A scroll target nearer than this to the current offset does not move the view.
  static constexpr double kScrollSlack = 24;
  static constexpr int kDebugInset = 8;

  ChapterPlayerPage(kit::ProviderContainer& container, QString pkgPath, QString pdfPath, QWidget* parent = nullptr);
  ~ChapterPlayerPage() override;

  // The page of "/chapter_player": the extra's "pkg" and "pdf" (missing: empty). A non-empty "pkg" is
  // recorded as the chapter being played once the current build step is over.
  static ChapterPlayerPage* fromRoute(kit::ProviderContainer& container, const kit::RouterState& state);

  const QString& pkgPath() const { return m_pkgPath; }
  const QString& pdfPath() const { return m_pdfPath; }

  // The parts on screen, for whoever looks at it.
  engine::PdfPageView* pdfView() const { return m_view; }
  // Why the PDF area shows no book (no PDF found, none readable, no viewer); empty while it shows one.
  QString noPdfText() const;
  HighlightPainter* overlay() const { return m_overlay; }
  TransportBar* transportBar() const { return m_transport; }
  RuntimeDebugPanel* debugPanel() const { return m_debug; }
  QWidget* pdfArea() const;
  // Which body shows: "loading", "error" or "player".
  QString shownBody() const;
  QString errorText() const;
  QString title() const;
  bool isDebugShown() const { return m_debugShown; }
  void setDebugShown(bool shown);

  QSizeF viewportSize() const { return m_viewport; }
  double pageWidth() const { return m_pageWidth; }
  double pageHeight() const { return m_pageHeight; }
  int pageCount() const { return m_pageCount; }
  // The word id of the last automatic scroll: none before the first, then the id (none for a scroll to
  // a paragraph).
  const std::optional<std::optional<QString>>& lastScrollWordId() const { return m_lastScrollWordId; }

  // Rebuilds what the page shows from the runtime's state (also every 120 ms while shown).
  void rebuild();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class PdfArea;

  void _start();
  // Takes the page measures from the view once it has loaded; `failure` is the view's error when it could not.
  void _measureDocument(const QString& failure = QString());
  // Opens the PDF packed inside the package when none came beside it; once, after the package loads.
  void _findPackagePdf();
  void _showNoPdf(const BiText& why);
  void _onScrolled(double offset);
  void _autoScroll();
  void _layoutPdfArea();
  void _reportFrames();
  double _scrollOffset() const;
  double _zoom() const;

  kit::ProviderContainer& m_container;
  QString m_pkgPath;
  QString m_pdfPath;

  AppPageScaffold* m_scaffold = nullptr;
  QStackedLayout* m_bodies = nullptr;
  PageStates m_states;
  QWidget* m_playerBody = nullptr;
  PdfArea* m_pdfArea = nullptr;
  QPointer<engine::PdfPageView> m_view;
  QWidget* m_noPdf = nullptr;
  bool m_pdfLookedFor = false;
  bool m_loadStarted = false;
  HighlightPainter* m_overlay = nullptr;
  RuntimeDebugPanel* m_debug = nullptr;
  TransportBar* m_transport = nullptr;
  BiText m_shownTitle{"Chapter Player", "चैप्टर प्लेयर"};

  QSizeF m_viewport{};
  double m_pageWidth = 0;
  double m_pageHeight = 0;
  int m_pageCount = 0;
  bool m_debugShown = false;
  std::optional<std::optional<QString>> m_lastScrollWordId{};
  std::optional<double> m_notifiedOffset{};
  // Paint times of the PDF area since the last frame report, and the last one before them.
  QList<qint64> m_paintTimesUs;
  std::optional<qint64> m_lastPaintUs{};

  kit::TimerHandle m_repaintTimer;
};

#pragma once

#include "features/content/domain/chapter_content.h"
#include "features/smart_board/presentation/widgets/pdf_viewer/pdf_viewer_widget.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedWidget;
class QTabBar;

namespace kit {
class ProviderContainer;
}

// The chapter's other material under its video, in five tabs: the notes PDF, notes, transcript, summary
// and questions; a tab with content shows a green dot. The PDF viewer lives only while its tab is open.
class ChapterContentTabs : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kViewHeight = 180;
  enum Tab { pdfNotes = 0, notes, transcript, summary, questions };

  explicit ChapterContentTabs(kit::ProviderContainer& container, std::optional<ChapterContent> chapter,
                              QWidget* parent = nullptr);

  // Whether tab `tab` shows its green dot.
  bool hasContent(int tab) const;
  QTabBar* tabBar() const { return m_bar; }
  QWidget* pane(int tab) const;
  // Null while another tab is open or without an existing notes PDF.
  PdfViewerWidget* pdfViewer() const { return m_pdfViewer; }
  // The text a text pane shows, and whether it is drawn as a placeholder.
  static QString paneText(const QWidget* pane);
  static bool paneIsPlaceholder(const QWidget* pane);

 private:
  void _openTab(int index);

  kit::ProviderContainer& m_container;
  std::optional<ChapterContent> m_chapter;
  QTabBar* m_bar = nullptr;
  QStackedWidget* m_views = nullptr;
  QWidget* m_pdfHolder = nullptr;
  QPointer<PdfViewerWidget> m_pdfViewer;
};

#pragma once

#include "core/remote/remote_controller.h"
#include "features/smart_ebook/domain/book_index.h"

#include <QPointer>
#include <QWidget>

namespace engine {
class PdfPageView;
}
namespace kit {
class ProviderContainer;
}
class AppButton;
class BrandText;
class ChapterListSheet;
class PageMessage;

// The chapter reader over a book's index: the whole PDF in the page-stack viewer, opened at the chapter's
// start or at the last page read when that lies inside the chapter, with chapter steps, a chapter list and
// the classroom remote. The last page shown is kept per book (not per chapter); it is all that outlives
// the page. Opened over the window, not through the router; it answers the remote while it lives.
class BookReaderPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kZoomStep = 0.25;
  static constexpr double kMinZoom = 1.0;
  static constexpr double kMaxZoom = 3.0;

  BookReaderPage(kit::ProviderContainer& container, BookIndex index, int chapterNo, QWidget* parent);
  ~BookReaderPage() override;

  // Opens the reader over the window of `context`; null when it has no window.
  static BookReaderPage* open(QWidget* context, kit::ProviderContainer& container, const BookIndex& index,
                              int chapterNo);

  // "book_page::book_index::<class>/<subject>/<book>": the "settings" key of the book's last page.
  static QString pageKeyFor(const BookIndex& index);

  const BookIndex& bookIndex() const { return m_index; }
  int chapterNo() const { return m_chapterNo; }
  // The chapter with the current number, or the first one when none has it.
  const BookChapter& currentChapter() const;
  QString titleText() const;
  double zoom() const;

  void zoomIn();
  void zoomOut();
  // Leaves the reader, back to the page beneath.
  void leave();

  void _openChapter(int number);
  void _goChapter(int step);
  int _resumePage() const;
  void _savePage(int page);
  ChapterListSheet* _showChapterList();
  bool _onRemote(RemoteAction action);
  void _syncLesson();

  // What the page shows, for tests and screenshots.
  engine::PdfPageView* pageView() const { return m_view; }
  AppButton* previousButton() const { return m_previous; }
  AppButton* nextButton() const { return m_next; }
  AppButton* counterButton() const { return m_counter; }
  BrandText* banner() const { return m_banner; }
  BrandText* titleLabel() const { return m_title; }
  ChapterListSheet* chapterSheet() const { return m_sheet; }

 private:
  void _build();
  void _refresh();
  void _stepPage(int step);

  kit::ProviderContainer& m_container;
  BookIndex m_index;
  int m_chapterNo = 1;
  bool m_loaded = false;
  // The very handler pushed on opening: the stack pops by identity.
  const RemoteHandler m_remote;

  engine::PdfPageView* m_view = nullptr;
  PageMessage* m_noViewer = nullptr;
  BrandText* m_title = nullptr;
  BrandText* m_banner = nullptr;
  AppButton* m_previous = nullptr;
  AppButton* m_next = nullptr;
  AppButton* m_counter = nullptr;
  QPointer<ChapterListSheet> m_sheet;
};

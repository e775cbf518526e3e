/*
 * Shows the PDF of a book index across a whole window, starts in the chapter asked for and keeps
 * the reading place. _build makes the widgets and connects the view, and page jumps wait until its
 * loaded signal has set m_loaded. Chapter changes from the buttons, the remote and the chapter
 * sheet all go through _openChapter, which moves the view, passes on the lesson and refreshes the
 * texts. Pages are saved as the view reports them, and _resumePage reads the place back at the
 * next load. leave ends the page and hands its deletion to the event loop.
 */
#include "features/smart_ebook/presentation/book_reader_page.h"

#include "core/l10n/app_locale.h"
#include "core/lesson_sync/unified_lesson_notifier.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_bar_actions.h"
#include "core/platform/app_plugins.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/study_pdf_viewer.h"
#include "features/smart_ebook/presentation/chapter_list_sheet.h"
#include "kit/box_store.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/brand_backdrop.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/layout_tools.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

const QString kBookReaderTag = QStringLiteral("BookReaderPage");
const QString kEbookMode = QStringLiteral("ebook");

// Both callers keep this inside a try block, so trouble with the box costs only the saved place.
kit::Box& readerSettingsBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

}  // namespace

BookReaderPage::BookReaderPage(kit::ProviderContainer& container, BookIndex index, int chapterNo, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_index(std::move(index)),
      m_chapterNo(chapterNo),
      m_remote(RemoteHandler::of(this, &BookReaderPage::_onRemote)) {
  setObjectName(QStringLiteral("BookReaderPage"));
  // The page lies on top of the window's other content, which would show through without a filled
  // background.
  setAttribute(Qt::WA_StyledBackground);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, AppColors::color(AppColors::pageBackground));
  setPalette(palette);
  // From here on remote actions can reach _onRemote; the pop in leave or in the destructor is the
  // counterpart.
  RemoteController::instance().push(m_remote);
  // Comes before _refresh, which writes into the widgets made here. _syncLesson runs at the start
  // too, so the opened chapter becomes the lesson without waiting for a change.
  _build();
  _syncLesson();
  _refresh();
}

BookReaderPage::~BookReaderPage() {
  // Needed for a page that goes without leave, as when its parent window is destroyed.
  RemoteController::instance().pop(m_remote);
}

BookReaderPage* BookReaderPage::open(QWidget* context, kit::ProviderContainer& container, const BookIndex& index,
                                     int chapterNo) {
  // The top-level window becomes the parent, not the calling widget, so the page outlives that
  // widget and is deleted with the window. Without a context nothing opens and the result is null.
  // The page deletes itself after leave, so a caller must not delete it or hold the pointer past
  // that.
  QWidget* window = context ? context->window() : nullptr;
  if (!window) return nullptr;
  auto* page = new BookReaderPage(container, index, chapterNo, window);
  LayoutTools::coverWindow(page, window);
  return page;
}

// There is one saved page for a whole book, not one for each chapter. The key is "book_page::" in
// front of the index's own key, so the two entries in the box do not collide.
QString BookReaderPage::pageKeyFor(const BookIndex& index) {
  return QStringLiteral("book_page::") + BookIndex::keyFor(index.className, index.subject, index.book);
}

const BookChapter& BookReaderPage::currentChapter() const {
  static const BookChapter none{.number = 1, .name = QString(), .startPage = 1, .endPage = 1};
  for (const BookChapter& chapter : m_index.chapters) {
    if (chapter.number == m_chapterNo) return chapter;
  }
  return m_index.chapters.isEmpty() ? none : m_index.chapters.first();
}

// Class "Class_10", subject "Hindi" and chapter 3 give "Class 10 · Hindi · Ch 3". The replacement
// works on a copy, since the keys are built from the class name as it stands.
QString BookReaderPage::titleText() const {
  return QString(m_index.className).replace(QLatin1Char('_'), QLatin1Char(' ')) + QStringLiteral(" · ") +
         m_index.subject + QStringLiteral(" · Ch ") + QString::number(m_chapterNo);
}

void BookReaderPage::_build() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* bar = new BrandBackdrop(BackdropStyle::navy, nullptr, this);
  bar->setObjectName(QStringLiteral("bookReaderBar"));
  bar->setFixedHeight(56);
  auto* barRow = new QHBoxLayout;
  // layout() returns a plain QLayout, which has no addLayout. The cast holds only while the
  // backdrop's layout is a QVBoxLayout.
  static_cast<QVBoxLayout*>(bar->layout())->addLayout(barRow);
  barRow->setContentsMargins(AppSpace::xs, 0, AppSpace::s, 0);
  barRow->setSpacing(0);
  auto* back = new AppBarIconButton(AppIcons::arrowBack, [this] { leave(); }, BiText("Back", "वापस"), bar);
  back->setObjectName(QStringLiteral("bookReaderBack"));
  barRow->addWidget(back);
  barRow->addSpacing(AppSpace::s);
  m_title = new BrandText({}, AppType::title.sized(20).weighted(600).textScaleOnly(),
                          AppColors::color(AppColors::onDark), 1, 0, bar);
  m_title->setObjectName(QStringLiteral("bookReaderTitle"));
  barRow->addWidget(m_title, 1);
  // Captures by reference, so it must not be kept beyond _build. The order of the calls is the
  // order of the buttons in the bar.
  const auto action = [&](AppIcon icon, std::function<void()> run, BiText tooltip, const QString& name) {
    auto* button = new AppBarIconButton(icon, std::move(run), std::move(tooltip), bar);
    button->setObjectName(name);
    barRow->addWidget(button);
  };
  action(AppIcons::list, [this] { _showChapterList(); }, BiText("Chapter list", "Chapter सूची"),
         QStringLiteral("bookReaderChapters"));
  action(AppIcons::zoomIn, [this] { zoomIn(); }, BiText("Zoom in", "ज़ूम इन"), QStringLiteral("bookReaderZoomIn"));
  action(AppIcons::zoomOut, [this] { zoomOut(); }, BiText("Zoom out", "ज़ूम आउट"),
         QStringLiteral("bookReaderZoomOut"));
  layout->addWidget(bar);

  auto* bannerStrip = new QWidget(this);
  auto* bannerRow = new QHBoxLayout(bannerStrip);
  bannerRow->setContentsMargins(AppSpace::l, AppSpace::s, AppSpace::l, AppSpace::s);
  m_banner = new BrandText({}, AppType::label, AppColors::color(AppColors::primary), 1, 0, bannerStrip);
  m_banner->setObjectName(QStringLiteral("bookReaderBanner"));
  bannerRow->addWidget(m_banner);
  layout->addWidget(bannerStrip);
  layout->addWidget(new AppDivider(AppColors::outlineVariant, this));

  // m_view stays null without a viewer; the methods that use it test for that.
  if (auto* viewer = m_container.read(appPluginsProvider).find<engine::StudyPdfViewer>()) {
    m_view = viewer->createView(this);
  }
  // Made in both cases, because a PDF that fails to load is reported in the same place.
  m_noViewer = new PageMessage({}, this);
  m_noViewer->setAlignment(Qt::AlignCenter);
  m_noViewer->setObjectName(QStringLiteral("bookReaderMessage"));
  layout->addWidget(m_noViewer, 1);
  if (m_view) {
    m_noViewer->hide();
    layout->addWidget(m_view, 1);
    // Page reports are ignored until this has run, so a view that first reports page 1 cannot
    // overwrite the saved place before _resumePage has read it. From then on each reported page is
    // saved.
    connect(m_view, &engine::PdfPageView::loaded, this, [this](int) {
      m_loaded = true;
      (void)m_view->jumpToPage(_resumePage());
    });
    connect(m_view, &engine::PdfPageView::failed, this, [this](const QString& error) {
      AppLogger::warning(QStringLiteral("Book not opened: ") + error, kBookReaderTag);
      m_view->hide();
      m_noViewer->setText(BiText(QStringLiteral("The PDF could not be opened: ") + error,
                                 QStringLiteral("PDF नहीं खुल सकी: ") + error));
      m_noViewer->show();
    });
    connect(m_view, &engine::PdfPageView::pageChanged, this, [this](int page) {
      if (m_loaded) _savePage(page);
    });
    // Opened after the signals are connected, so an outcome reported at once is not missed.
    m_view->open(m_index.pdfPath);
  } else {
    AppLogger::warning(QStringLiteral("No PDF viewer on this host"), kBookReaderTag);
    m_noViewer->setText(
        BiText("PDFs cannot be shown on this computer.", "इस कंप्यूटर पर PDF नहीं दिखाई जा सकती।"));
  }

  auto* bottom = new QWidget(this);
  bottom->setObjectName(QStringLiteral("bookReaderBottomBar"));
  auto* bottomRow = new QHBoxLayout(bottom);
  bottomRow->setContentsMargins(AppSpace::l, AppSpace::xs, AppSpace::l, AppSpace::xs);
  // Previous and Next start without an action; _refresh sets it according to the chapter.
  m_previous = new AppButton(BiText("Previous", "पिछला"), {},
                             {.icon = AppIcons::skipPrevious, .variant = AppButtonVariant::text}, bottom);
  m_previous->setObjectName(QStringLiteral("bookReaderPrevious"));
  m_counter = new AppButton({}, [this] { _showChapterList(); }, {.variant = AppButtonVariant::text}, bottom);
  m_counter->setObjectName(QStringLiteral("bookReaderCounter"));
  m_next = new AppButton(BiText("Next", "अगला"), {}, {.icon = AppIcons::skipNext}, bottom);
  m_next->setObjectName(QStringLiteral("bookReaderNext"));
  bottomRow->addWidget(m_previous);
  bottomRow->addStretch(1);
  bottomRow->addWidget(m_counter);
  bottomRow->addStretch(1);
  bottomRow->addWidget(m_next);
  layout->addWidget(new AppDivider(AppColors::outlineVariant, this));
  layout->addWidget(bottom);
}

void BookReaderPage::_refresh() {
  const int count = static_cast<int>(m_index.chapters.size());
  m_title->setText(BiText(titleText()));
  m_banner->setText(BiText(currentChapter().name));
  m_counter->setLabel(BiText(QStringLiteral("Ch ") + QString::number(m_chapterNo) + u'/' + QString::number(count)));
  // The ends of the book have no action: chapter 1 fails the test for Previous, and with 12
  // chapters chapter 12 fails 12 < 12 for Next.
  m_previous->setAction(m_chapterNo >= 2 ? std::function<void()>([this] { _goChapter(-1); })
                                         : std::function<void()>());
  m_next->setAction(m_chapterNo < count ? std::function<void()>([this] { _goChapter(1); })
                                        : std::function<void()>());
}

void BookReaderPage::_syncLesson() {
  m_container.read(unifiedLessonProvider).setLesson(m_index.className, m_index.subject, m_chapterNo, kEbookMode);
}

// Takes the saved page only if it lies in the current chapter, since the one entry may stem from
// another. For pages 41–60 a saved 47 is resumed, while a saved 12 gives 41.
int BookReaderPage::_resumePage() const {
  const BookChapter& chapter = currentChapter();
  try {
    const QVariant stored = readerSettingsBox().get(pageKeyFor(m_index));
    // Only whole-number types count. A missing entry or a text would otherwise go through
    // toLongLong and come out as some number.
    const auto type = stored.typeId();
    if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::ULongLong ||
        type == QMetaType::UInt) {
      // Compared in 64 bits, so a value too large for an int fails the range test before the cast
      // could cut it.
      const qint64 page = stored.toLongLong();
      if (page >= chapter.startPage && page <= chapter.endPage) return static_cast<int>(page);
    }
  } catch (const std::exception& e) {
    AppLogger::debug(QStringLiteral("Saved page not read: ") + QString::fromUtf8(e.what()), kBookReaderTag);
  }
  return chapter.startPage;
}

void BookReaderPage::_savePage(int page) {
  try {
    readerSettingsBox().put(pageKeyFor(m_index), page);
  } catch (const std::exception& e) {
    // Reading goes on; only the place to come back to is not kept.
    AppLogger::debug(QStringLiteral("Page not saved: ") + QString::fromUtf8(e.what()), kBookReaderTag);
  }
}

void BookReaderPage::_openChapter(int number) {
  // Set first, because the calls below all read it. Before the PDF has loaded no jump is made; the
  // loaded handler then picks the page for this new chapter.
  m_chapterNo = number;
  if (m_view && m_loaded) (void)m_view->jumpToPage(currentChapter().startPage);
  _syncLesson();
  _refresh();
}

// Steps past either end are ignored. The remote needs this test, as its chapter actions arrive
// here even when a button has no action.
void BookReaderPage::_goChapter(int step) {
  const int target = m_chapterNo + step;
  if (target >= 1 && target <= m_index.chapters.size()) _openChapter(target);
}

ChapterListSheet* BookReaderPage::_showChapterList() {
  // While a sheet is set, asking again returns that one instead of laying a second over it.
  if (m_sheet) return m_sheet;
  QPointer<BookReaderPage> page(this);
  m_sheet = new ChapterListSheet(m_index.chapters, m_chapterNo, [page](int number) {
    if (page) page->_openChapter(number);
  }, this);
  return m_sheet;
}

double BookReaderPage::zoom() const {
  // Without a view the zoom reads as 1.0, so callers need no test of their own.
  return m_view ? m_view->zoom() : 1.0;
}

void BookReaderPage::zoomIn() {
  if (!m_view) return;
  // Rounded to the step so that repeated steps land on the limits exactly.
  m_view->setZoom(std::clamp(std::round((zoom() + kZoomStep) * 100.0) / 100.0, kMinZoom, kMaxZoom));
}

void BookReaderPage::zoomOut() {
  if (!m_view) return;
  // Rounding to hundredths brings a drifted 1.2000000000000002 back to 1.2 before the limits are
  // applied.
  m_view->setZoom(std::clamp(std::round((zoom() - kZoomStep) * 100.0) / 100.0, kMinZoom, kMaxZoom));
}

void BookReaderPage::_stepPage(int step) {
  // Until the PDF has loaded there is no page to step from, so the action has no effect.
  if (m_view && m_loaded) (void)m_view->jumpToPage(m_view->currentPage() + step);
}

// The result tells whether the action belongs to this page, not whether something moved:
// nextChapter in the last chapter still returns true.
bool BookReaderPage::_onRemote(RemoteAction action) {
  switch (action) {
    case RemoteAction::back: leave(); return true;
    case RemoteAction::next: _stepPage(1); return true;
    case RemoteAction::previous: _stepPage(-1); return true;
    case RemoteAction::nextChapter: _goChapter(1); return true;
    case RemoteAction::previousChapter: _goChapter(-1); return true;
    default: return false;
  }
}

void BookReaderPage::leave() {
  // Not left to the destructor, which runs only once the event loop handles deleteLater; until
  // then the hidden page would go on answering the remote.
  RemoteController::instance().pop(m_remote);
  if (m_sheet) m_sheet->dismiss();
  hide();
  // The back button calls leave from its own click, so deleting the page at once would destroy the
  // button while its handler is running.
  deleteLater();
}

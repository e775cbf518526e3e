/*
 * Shows a chapter's PDF with the spoken passage highlighted over it, or a panel saying why there
 * is no book. The constructor builds the widgets and subscribes to the package, playback, timeline
 * and highlight states; _start then begins the load from the event loop. State changes, scroll
 * reports and a timer all lead to rebuild, which reads the current state afresh and passes it to
 * the title, the bodies, the transport bar and the overlay. Highlight changes also run
 * _autoScroll, which needs the viewport from _layoutPdfArea and the page size from
 * _measureDocument and does nothing before both are known.
 */
#include "features/chapter_player/presentation/chapter_player_page.h"

#include "core/classroom_snapshot/registries/current_chapter_registry_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/platform/app_plugins.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/study_pdf_viewer.h"
#include "features/chapter_player/presentation/chapter_player_look.h"
#include "features/chapter_player/presentation/runtime_debug_panel.h"
#include "features/chapter_player/presentation/transport_bar.h"
#include "features/chapter_player/runtime/state/runtime_providers.h"
#include "features/chapter_player/runtime/sync/page_sync_service.h"
#include "kit/json.h"
#include "kit/provider.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/page_states.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFileInfo>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kPlayerLogTag = QStringLiteral("ChapterPlayer");

// A text value of the route's extra; anything else, or a missing key, is the empty text.
QString routeText(const QVariant& extra, const QString& key) {
  QVariant value;
  // Three map types are accepted; with any other type the value stays invalid and the result is
  // empty.
  if (extra.metaType() == QMetaType::fromType<kit::OrderedMap>()) {
    value = extra.value<kit::OrderedMap>().value(key);
  } else if (extra.typeId() == QMetaType::QVariantMap) {
    value = extra.toMap().value(key);
  } else if (extra.typeId() == QMetaType::QVariantHash) {
    value = extra.toHash().value(key);
  }
  // The type is checked, not converted: a number 5 under the key gives the empty text and not "5".
  return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Where no PDF is shown: the area keeps its colour and says why the book is missing.
class NoPdfPanel : public QWidget {
 public:
  explicit NoPdfPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chapterNoPdf"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(AppSpace::xl, AppSpace::xl, AppSpace::xl, AppSpace::xl);
    m_text = new PageMessage(BiText(), this);
    m_text->setObjectName(QStringLiteral("chapterNoPdfText"));
    column->addStretch(1);
    column->addWidget(m_text);
    column->addStretch(1);
  }
  void setMessage(const BiText& text) { m_text->setText(text); }
  QString message() const { return m_text->text(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), QColor::fromRgba(ChapterPlayerInk::pdfArea));
  }

 private:
  PageMessage* m_text;
};

// The one PDF a package's folder holds (the one named like the package when there are several); empty
// when it holds none, or several and none by that name.
QString pdfInsidePackage(const QString& folder, const QString& packagePath) {
  QStringList found;
  QDirIterator files(folder, {QStringLiteral("*.pdf"), QStringLiteral("*.PDF")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) found << files.next();
  // A file reported twice must not count as two, or the single-PDF case below would be missed.
  found.removeDuplicates();
  if (found.size() == 1) return found.first();
  // Only the last suffix is cut off, and case is ignored: a package "maths.v2.zip" gives
  // "maths.v2", which "Maths.V2.pdf" matches. If several folders hold such a name, the first one
  // found wins.
  const QString base = QFileInfo(packagePath).completeBaseName();
  for (const QString& pdf : found) {
    if (QFileInfo(pdf).completeBaseName().compare(base, Qt::CaseInsensitive) == 0) return pdf;
  }
  return {};
}

}  // namespace

// The PDF with its overlay and the debug panel, laid out by the page on every resize.
class ChapterPlayerPage::PdfArea : public QWidget {
 public:
  explicit PdfArea(ChapterPlayerPage* owner) : m_owner(owner) { setObjectName(QStringLiteral("chapterPdfArea")); }

 protected:
  // The children lie on top of one another, so no layout manager places them; the owner does it by
  // hand.
  void resizeEvent(QResizeEvent*) override { m_owner->_layoutPdfArea(); }

 private:
  ChapterPlayerPage* m_owner;
};

ChapterPlayerPage::ChapterPlayerPage(kit::ProviderContainer& container, QString pkgPath, QString pdfPath,
                                     QWidget* parent)
    : QWidget(parent), m_container(container), m_pkgPath(std::move(pkgPath)), m_pdfPath(std::move(pdfPath)) {
  setObjectName(QStringLiteral("chapterPlayerPage"));
  auto* body = new QWidget;
  m_bodies = new QStackedLayout(body);
  m_bodies->setContentsMargins(0, 0, 0, 0);

  m_states = addPageStates(
      m_bodies, QStringLiteral("chapter"),
      {.margins = QMargins(AppSpace::xxl, AppSpace::xxl, AppSpace::xxl, AppSpace::xxl)});

  m_playerBody = new QWidget;
  m_playerBody->setObjectName(QStringLiteral("chapterPlayerBody"));
  auto* playerColumn = new QVBoxLayout(m_playerBody);
  playerColumn->setContentsMargins(0, 0, 0, 0);
  playerColumn->setSpacing(0);
  m_pdfArea = new PdfArea(this);
  playerColumn->addWidget(m_pdfArea, 1);
  m_transport = new TransportBar(container, m_playerBody);
  playerColumn->addWidget(m_transport);
  m_bodies->addWidget(m_playerBody);

  // Without a viewer plugin m_view stays null and the chapter still plays, so code that uses the
  // view has to check it first.
  if (auto* viewer = container.read(appPluginsProvider).find<engine::StudyPdfViewer>()) {
    m_view = viewer->createView(m_pdfArea);
  }
  if (m_view) {
    m_view->setObjectName(QStringLiteral("chapterPdfView"));
    connect(m_view, &engine::PdfPageView::loaded, this, [this](int) { _measureDocument(); });
    connect(m_view, &engine::PdfPageView::failed, this, [this](const QString& error) {
      AppLogger::warning(QStringLiteral("The chapter PDF could not be shown: ") + error, kPlayerLogTag);
      _showNoPdf(BiText(QStringLiteral("The chapter's PDF could not be opened: ") + error,
                        QStringLiteral("चैप्टर की PDF नहीं खुल सकी: ") + error));
      _measureDocument(error);
    });
    connect(m_view, &engine::PdfPageView::scrolled, this, &ChapterPlayerPage::_onScrolled);
  }
  // Siblings made later lie on top, so the order here is the stacking: viewer, this panel,
  // overlay, debug panel.
  m_noPdf = new NoPdfPanel(m_pdfArea);
  if (m_view) {
    m_noPdf->hide();
  } else {
    _showNoPdf(BiText("This PC has no PDF viewer: the chapter is read aloud without its book",
                      "इस PC पर PDF दिखाने वाला नहीं है: चैप्टर बिना किताब के पढ़ा जा रहा है"));
  }
  m_overlay = new HighlightPainter(m_pdfArea);
  m_debug = new RuntimeDebugPanel(container, m_pdfArea);
  m_debug->hide();

  auto* debugToggle = AppBarActions::icon(
      AppIcons::bugReport, [this] { setDebugShown(!m_debugShown); }, BiText("Debug panel", "डीबग पैनल"));
  debugToggle->setObjectName(QStringLiteral("chapterDebugToggle"));
  m_scaffold =
      AppPageScaffold::fill(this, container, BiText("Chapter Player", "चैप्टर प्लेयर"), body, {.actions = {debugToggle}});

  // The search for the packed PDF hangs on this state because the package's folder is known only
  // once it has loaded.
  kit::subscribe(this, &container.read(packageStateProvider), [this] {
    _findPackagePdf();
    rebuild();
  });
  kit::subscribe(this, &container.read(playbackStateProvider), [this] { rebuild(); });
  kit::subscribe(this, &container.read(timelineStateProvider), [this] { rebuild(); });
  // Scrolling is tied to a new highlight and not to rebuild; otherwise the timer's repaints would
  // pull the view back whenever the user scrolls away.
  kit::subscribe(this, &container.read(highlightStateProvider), [this] {
    rebuild();
    _autoScroll();
  });
  rebuild();
  // Without a PDF beside the package, the one inside it is looked for once the package is open; with
  // none the area says so: no overlay, no scrolling, the voice alone.
  if (m_view && !m_pdfPath.isEmpty()) m_view->open(m_pdfPath);
  // Runs once control is back in the event loop; with the page as context, it is dropped if the
  // page is deleted before that.
  QTimer::singleShot(0, this, [this] { _start(); });
}

ChapterPlayerPage::~ChapterPlayerPage() {
  // The timer's callback captures this page, so it must not fire after the page is gone.
  m_repaintTimer.cancel();
}

ChapterPlayerPage* ChapterPlayerPage::fromRoute(kit::ProviderContainer& container, const kit::RouterState& state) {
  const QString pkg = routeText(state.extra, QStringLiteral("pkg"));
  const QString pdf = routeText(state.extra, QStringLiteral("pdf"));
  if (!pkg.isEmpty()) {
    QPointer<kit::ProviderContainer> guarded(&container);
    // The context is the application and not the page, so the chapter is recorded even if the page
    // is deleted first; the container is guarded by its own pointer instead.
    QTimer::singleShot(0, QCoreApplication::instance(), [guarded, pkg, pdf] {
      if (guarded) guarded->read(currentChapterRegistryProvider).set(pkg, pdf);
    });
  }
  return new ChapterPlayerPage(container, pkg, pdf);
}

void ChapterPlayerPage::_findPackagePdf() {
  // Only this page's package: the state is looked at after its load began, which first empties it.
  if (!m_pdfPath.isEmpty() || m_pdfLookedFor || !m_loadStarted) return;
  const PackageState& package = *m_container.read(packageStateProvider).state();
  if (package.loading || !package.package) return;
  // Set before the search, so that a package without a PDF is not searched again at each later
  // state change.
  m_pdfLookedFor = true;
  m_pdfPath = pdfInsidePackage(package.package->rootDir(), m_pkgPath);
  if (m_pdfPath.isEmpty()) {
    _showNoPdf(BiText("No PDF for this chapter: the chapter is read aloud without its book",
                      "इस चैप्टर की PDF नहीं मिली: चैप्टर बिना किताब के पढ़ा जा रहा है"));
    return;
  }
  if (m_view) m_view->open(m_pdfPath);
}

// The panel goes above the viewer, then the overlay and the debug panel go back above the panel.
// Both can still be null, as the constructor calls this before making them when there is no
// viewer.
void ChapterPlayerPage::_showNoPdf(const BiText& why) {
  auto* panel = static_cast<NoPdfPanel*>(m_noPdf);
  panel->setMessage(why);
  panel->show();
  panel->raise();
  if (m_overlay) m_overlay->raise();
  if (m_debug) m_debug->raise();
}

QString ChapterPlayerPage::noPdfText() const {
  // Visibility is asked relative to the area, so the answer holds even while the page is not on
  // screen or another body covers the player.
  return m_noPdf && m_noPdf->isVisibleTo(m_pdfArea) ? static_cast<NoPdfPanel*>(m_noPdf)->message() : QString();
}

void ChapterPlayerPage::_start() {
  // Set before the load starts, because _findPackagePdf ignores package states until then and
  // could otherwise miss one reported during the call below.
  m_loadStarted = true;
  m_container.read(smartBoardRuntimeProvider).startLoadingChapter(m_pkgPath);
  // The overlay follows the viewer's zoom and scroll, which report nothing of their own in between.
  m_repaintTimer = kit::Clock::instance().periodic(kRepaintInterval, [this] {
    // A hidden page skips the timer's work; changes of the subscribed states still rebuild it.
    if (isVisible()) rebuild();
  });
}

QString ChapterPlayerPage::shownBody() const {
  if (m_bodies->currentWidget() == m_states.messageBox) return QStringLiteral("error");
  if (m_bodies->currentWidget() == m_playerBody) return QStringLiteral("player");
  return QStringLiteral("loading");
}

QWidget* ChapterPlayerPage::pdfArea() const {
  return m_pdfArea;
}

QString ChapterPlayerPage::errorText() const {
  return m_states.message->text();
}

QString ChapterPlayerPage::title() const {
  return m_scaffold->title();
}

void ChapterPlayerPage::setDebugShown(bool shown) {
  if (shown == m_debugShown) return;
  m_debugShown = shown;
  // Paints are counted only while the figures are shown.
  if (m_view) {
    if (shown) {
      m_view->installEventFilter(this);
    } else {
      m_view->removeEventFilter(this);
    }
  }
  // Times from an earlier showing are dropped; otherwise the first interval would span the whole
  // time the panel was hidden and spoil the mean.
  m_paintTimesUs.clear();
  m_lastPaintUs.reset();
  rebuild();
}

double ChapterPlayerPage::_scrollOffset() const {
  // The last reported offset goes first; the viewer is asked only until its first scroll report.
  if (m_notifiedOffset) return *m_notifiedOffset;
  return m_view ? m_view->verticalOffset() : 0;
}

double ChapterPlayerPage::_zoom() const {
  return m_view ? m_view->zoom() : 1.0;
}

void ChapterPlayerPage::rebuild() {
  if (!m_scaffold) return;  // a report of the viewer while the page is still being built
  const PackageState& package = *m_container.read(packageStateProvider).state();
  const PlaybackState& playback = *m_container.read(playbackStateProvider).state();
  const TimelineState& timeline = *m_container.read(timelineStateProvider).state();

  const BiText title =
      package.package ? BiText(package.package->metadata().chapter) : BiText("Chapter Player", "चैप्टर प्लेयर");
  // Compared first because rebuild runs several times a second, and the scaffold need not be set
  // to the same title each time.
  if (!(title == m_shownTitle)) {
    m_shownTitle = title;
    m_scaffold->setTitle(title);
  }

  // Loading is tested first, so an error or package still held in the state does not show during a
  // new load. The last branch covers a state with none of the three, as before the load begins,
  // and shows the spinner too.
  if (package.loading) {
    m_bodies->setCurrentWidget(m_states.loading);
  } else if (package.error) {
    m_states.setMessage(BiText(*package.error), BiText("Package could not be opened", "पैकेज नहीं खुल पाया"),
                        AppIcons::error, ChapterPlayerInk::redAccent);
    m_bodies->setCurrentWidget(m_states.messageBox);
  } else if (package.package) {
    m_bodies->setCurrentWidget(m_playerBody);
  } else {
    m_bodies->setCurrentWidget(m_states.loading);
  }

  m_transport->refresh(playback, timeline);
  // Page width and height are 0 until _measureDocument has succeeded; the overlay is given them as
  // they are.
  m_overlay->setInputs(HighlightPaintInputs{.frame = m_container.read(highlightStateProvider).state(),
                                            .scrollOffset = _scrollOffset(),
                                            .zoom = _zoom(),
                                            .viewport = m_viewport,
                                            .pageWidth = m_pageWidth,
                                            .pageHeight = m_pageHeight});
  m_debug->setVisible(m_debugShown);
  if (m_debugShown) {
    _reportFrames();
    m_debug->rebuild();
    // New figures can change the panel's size, so it is placed again to keep its distance from the
    // right edge.
    _layoutPdfArea();
  }
}

void ChapterPlayerPage::_layoutPdfArea() {
  if (!m_overlay || !m_debug) return;  // a resize while the area is still being built
  const QRect all = m_pdfArea->rect();
  m_viewport = QSizeF(all.size());
  if (m_view) m_view->setGeometry(all);
  if (m_noPdf) m_noPdf->setGeometry(all);
  m_overlay->setGeometry(all);
  m_overlay->raise();
  m_debug->adjustSize();
  // In an area 1000 wide, a panel 240 wide is put at x = 1000 - 240 - 8 = 752 and y = 8.
  m_debug->move(all.width() - m_debug->width() - kDebugInset, kDebugInset);
  m_debug->raise();
}

void ChapterPlayerPage::_measureDocument(const QString& failure) {
  // The view that draws the pages measures them: the overlay then matches what is on the screen.
  const QSizeF first = m_view ? m_view->pagePointSize(1) : QSizeF();
  // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
  // Without a view the default QSizeF is -1 by -1 and is refused here too, which is why m_view can
  // be used unchecked below.
  if (!(first.width() > 0) || !(first.height() > 0)) {
    // The measures stay 0: the PDF shows, without overlay and automatic scrolling.
    AppLogger::error(QStringLiteral("Failed to capture PDF page size"), kPlayerLogTag,
                     failure.isEmpty() ? QStringLiteral("the first page has no size") : failure);
    return;
  }
  m_pageCount = m_view->pageCount();
  // Only the first page is measured; its size serves the overlay and the scroll reckoning for the
  // whole document.
  m_pageWidth = first.width();
  m_pageHeight = first.height();
  rebuild();
}

void ChapterPlayerPage::_onScrolled(double offset) {
  // A repeated report of the same offset would only redraw the same picture.
  if (m_notifiedOffset && *m_notifiedOffset == offset) return;
  m_notifiedOffset = offset;
  rebuild();
}

void ChapterPlayerPage::_autoScroll() {
  const std::shared_ptr<const HighlightFrame> frame = m_container.read(highlightStateProvider).state();
  // The word is followed where the frame has one, else its paragraph; with neither the view stays
  // put.
  const std::optional<PkgRect> target = frame->wordRect ? frame->wordRect : frame->paragraphRect;
  if (!target) return;
  // Tested before the word is recorded below: a highlight that comes before the page is measured
  // does not use up its scroll, and a later frame of the same word can still make it.
  if (!(m_pageWidth > 0) || m_viewport.isEmpty()) return;
  const std::optional<QString> wordId = m_container.read(smartBoardRuntimeProvider).state().timeline->wordId;
  // One word gets at most one scroll, so the user may scroll away until the next begins. The outer
  // optional tells "none recorded yet" from "recorded without a word": for the ids none, w1, w1,
  // w2 the first, second and fourth frames go on and the third stops here.
  if (m_lastScrollWordId && *m_lastScrollWordId == wordId) return;
  m_lastScrollWordId = wordId;
  const std::optional<double> y =
      PageSyncService::scrollYFor(frame->page, *target, m_pageCount, m_viewport, m_pageHeight, m_pageWidth, _zoom());
  if (!y || !m_view) return;
  // Measured against the viewer's present offset, not the last reported one. From 500, a target of
  // 520 leaves the view alone and one of 530 moves it; a distance of exactly 24 does not.
  if (std::abs(*y - m_view->verticalOffset()) > kScrollSlack) m_view->jumpToOffset(*y);
}

void ChapterPlayerPage::_reportFrames() {
  if (m_paintTimesUs.isEmpty()) return;
  double total = 0;
  int intervals = 0;
  // Starts from the last paint of the previous report, so the gap between two reports counts as an
  // interval as well.
  std::optional<qint64> previous = m_lastPaintUs;
  for (qint64 at : m_paintTimesUs) {
    if (previous) {
      total += static_cast<double>(at - *previous) / 1000.0;
      ++intervals;
    }
    previous = at;
  }
  m_lastPaintUs = m_paintTimesUs.last();
  m_paintTimesUs.clear();
  // A first paint on its own gives no interval; it is kept as the start for the next report, and
  // the shown rate stays as it was.
  if (intervals == 0) return;
  const double mean = total / intervals;
  // The mean is in milliseconds: first paints at 0, 16000 and 48000 microseconds give intervals of
  // 16 and 32, a mean of 24 and about 41.7 frames a second. Equal times give a mean of 0, which is
  // shown as 0 instead of being divided by.
  m_debug->setFrameRate(mean > 0 ? 1000.0 / mean : 0.0);
}

bool ChapterPlayerPage::eventFilter(QObject* watched, QEvent* event) {
  // Paints are only noted, and the event goes on to the view. The filter is installed only while
  // the debug panel is shown, so nothing piles up in the list otherwise.
  if (watched == m_view && event->type() == QEvent::Paint) {
    m_paintTimesUs.append(kit::Clock::instance().nowMicros());
  }
  return QWidget::eventFilter(watched, event);
}

void ChapterPlayerPage::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) rebuild();
}

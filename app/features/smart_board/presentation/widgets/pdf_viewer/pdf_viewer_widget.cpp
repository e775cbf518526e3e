/*
 * Shows one PDF under a toolbar with zoom, a page counter and a pen, or a message page when the
 * file is not on disk. The viewer page is built on the first refresh that finds the file and is
 * then kept, so later refreshes only switch pages. The plugin's view reports loading, failure and
 * page changes by signals; the handlers store the values in fields, and _refreshToolbar brings the
 * widgets in line with them and ends in _layoutPageArea. The page view, spinner and pen layer lie
 * on m_pageArea without a layout, so they are placed by hand.
 */
#include "features/smart_board/presentation/widgets/pdf_viewer/pdf_viewer_widget.h"

#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/platform/app_plugins.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/study_pdf_viewer.h"
#include "features/whiteboard/domain/whiteboard_controller.h"
#include "features/whiteboard/presentation/digital_whiteboard.h"
#include "features/whiteboard/presentation/whiteboard_look.h"
#include "kit/provider.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/page_states.h"
#include "shared/widgets/plain_surface.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kPdfViewerTag = QStringLiteral("PdfViewerWidget");

// The title on one line, cut with an ellipsis.
class PdfTitleLabel : public QWidget {
 public:
  PdfTitleLabel(BiText text, QWidget* parent) : QWidget(parent), m_text(std::move(text)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setObjectName(QStringLiteral("pdfTitle"));
    BiText::followLanguage(this);
  }
  QString text() const { return m_text.text(); }
  QSize sizeHint() const override { return {80, 24}; }
  // The small minimum lets a narrow toolbar squeeze the title first; paintEvent then shortens the
  // text to the width that is left.
  QSize minimumSizeHint() const override { return {20, 24}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QFont f = AppFonts::font(this, AppType::label.weighted(700));
    p.setFont(f);
    p.setPen(AppColors::color(AppColors::onSurface));
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(m_text.text(), Qt::ElideRight, width()));
  }

 private:
  BiText m_text;
};

}  // namespace

PdfViewerWidget::PdfViewerWidget(kit::ProviderContainer& container, QString file, BiText title, QWidget* parent)
    : QWidget(parent), m_container(container), m_file(std::move(file)), m_title(std::move(title)) {
  setObjectName(QStringLiteral("pdfViewer"));
  // Owned by this widget and not by the pen layer, which is deleted each time the pen goes off:
  // the strokes must outlive it.
  m_whiteboard = new WhiteboardController(this);
  m_pages = new QStackedLayout(this);
  m_pages->setContentsMargins(0, 0, 0, 0);

  // The document shows while it loads, under a spinner of its own: the stack's is never shown.
  const PageStates states = addPageStates(m_pages, QStringLiteral("pdf"));
  states.setMessage(BiText("Add notes.pdf to the chapter folder\nto view notes here."), BiText("No PDF found"),
                    AppIcons::pictureAsPdf, AppColors::outline);
  m_noPdf = states.messageBox;
  refresh();
}

PdfViewerWidget::~PdfViewerWidget() = default;

void PdfViewerWidget::refresh() {
  // A folder at that path counts as missing too, since isFile is false for it.
  m_missing = !QFileInfo(m_file).isFile();
  if (m_missing) {
    m_pages->setCurrentWidget(m_noPdf);
    return;
  }
  // Built once only. _build also adds the page to m_pages, which must happen before the stack can
  // switch to it.
  if (!m_viewer) _build();
  m_pages->setCurrentWidget(m_viewer);
}

bool PdfViewerWidget::showsNoPdf() const {
  return m_missing;
}

void PdfViewerWidget::_build() {
  // Has no parent yet; adding it to m_pages further down gives it one.
  m_viewer = new QWidget;
  auto* column = new QVBoxLayout(m_viewer);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* toolbar = new PlainSurface({.bottomRule = AppColors::outlineVariant});
  toolbar->setObjectName(QStringLiteral("pdfToolbar"));
  toolbar->setFixedHeight(kToolbarHeight);
  auto* row = new QHBoxLayout(toolbar);
  row->setContentsMargins(AppSpace::m, 0, AppSpace::s, 0);
  row->setSpacing(AppSpace::xs);
  row->addWidget(new AppIconView(AppIcons::pictureAsPdf, {.size = 20, .color = AppColors::danger}));
  row->addWidget(new PdfTitleLabel(m_title, toolbar), 1);
  m_counter = new AppText({}, {.role = AppType::caption, .color = AppColors::secondaryText, .wrap = false});
  m_counter->setObjectName(QStringLiteral("pdfPageCounter"));
  row->addWidget(m_counter);
  const IconButton::Options tool{.selectedColor = AppColors::primary,
                                     .color = AppColors::secondaryText,
                                     .iconSize = 20,
                                     .boxSize = 32};
  // Captures locals by reference, so it may be called only inside _build; the actions handed to it
  // capture just `this` and can outlive the call.
  const auto toolButton = [&](AppIcon icon, const QString& name, std::function<void()> action) {
    auto* b = new IconButton(icon, QString(), std::move(action), tool, toolbar);
    b->setObjectName(name);
    row->addWidget(b);
  };
  toolButton(AppIcons::zoomOut, QStringLiteral("pdfZoomOut"), [this] { zoomOut(); });
  toolButton(AppIcons::zoomIn, QStringLiteral("pdfZoomIn"), [this] { zoomIn(); });
  toolButton(AppIcons::fitScreen, QStringLiteral("pdfFit"), [this] { fit(); });
  // The pen toggle: an outlined chip, filled in the primary colour while the pen is on.
  auto* pen = new ChoiceChip(BiText("Pen", "पेन"),
                             {.idle = {.fill = AppColors::transparent, .text = AppColors::primary,
                                       .border = AppColors::primary, .weight = AppType::label.weight},
                              .selected = {.fill = AppColors::primary, .text = AppColors::onDark,
                                           .weight = AppType::label.weight},
                              .icon = AppIcons::drawingPen,
                              .iconSize = 18,
                              .iconSlot = 20,
                              .iconGap = 2,
                              .height = 30,
                              .paddingLeft = 8,
                              .paddingRight = 10,
                              .focus = Qt::NoFocus,
                              .name = QStringLiteral("pdfPenToggle")},
                             toolbar);
  // m_pen decides the new state, not the chip's own look; _refreshToolbar then writes the result
  // back to the chip.
  connect(pen, &QAbstractButton::clicked, this, [this] { setPen(!m_pen); });
  m_penToggle = pen;
  row->addWidget(pen);
  column->addWidget(toolbar);

  m_pageArea = new QWidget;
  m_pageArea->setObjectName(QStringLiteral("pdfPageArea"));
  // The column layout can resize the page area without this widget changing size, and resizeEvent
  // alone would miss that.
  m_pageArea->installEventFilter(this);
  column->addWidget(m_pageArea, 1);
  if (auto* viewer = m_container.read(appPluginsProvider).find<engine::StudyPdfViewer>()) {
    m_view = viewer->createView(m_pageArea);
  }
  if (m_view) {
    // The three signals are connected before open() is called below, so a result reported during
    // that call is not lost.
    connect(m_view, &engine::PdfPageView::loaded, this, [this](int pages) {
      m_pageCount = pages;
      m_loading = false;
      _refreshToolbar();
    });
    // The page count is left as it was, so after a failed first load it is still 0 and the counter
    // stays hidden.
    connect(m_view, &engine::PdfPageView::failed, this, [this](const QString& error) {
      m_loading = false;
      AppLogger::debug(QStringLiteral("PDF load failed: ") + error, kPdfViewerTag);
      _refreshToolbar();
    });
    connect(m_view, &engine::PdfPageView::pageChanged, this, [this](int page) {
      m_currentPage = page;
      _refreshToolbar();
    });
  } else {
    AppLogger::warning(QStringLiteral("No PDF viewer on this host"), kPdfViewerTag);
  }
  m_spinner = new CircularProgress(AppColors::color(AppColors::primary), 36, 4, m_pageArea);
  // No layout sizes the spinner, and _layoutPageArea needs its real size to centre it.
  m_spinner->resize(m_spinner->sizeHint());
  m_pages->addWidget(m_viewer);
  if (m_view) {
    m_view->open(m_file);
  } else {
    // m_loading starts as true and no signal will come without a view, so the spinner would
    // otherwise turn for ever.
    m_loading = false;
  }
  _refreshToolbar();
}

double PdfViewerWidget::zoom() const {
  return m_view ? m_view->zoom() : 1.0;
}

QString PdfViewerWidget::titleShown() const {
  // Only the title label carries that name.
  QWidget* label = findChild<QWidget*>(QStringLiteral("pdfTitle"));
  // The label exists only once _build has run; a file missing from the start gives an empty text.
  return label ? static_cast<const PdfTitleLabel*>(label)->text() : QString();
}

QString PdfViewerWidget::pageCounterText() const {
  // m_currentPage starts at 1, so without this check the text before loading would read "1 / 0".
  if (m_pageCount < 1) return {};
  return QString::number(m_currentPage) + QStringLiteral(" / ") + QString::number(m_pageCount);
}

void PdfViewerWidget::_setZoom(double zoom) {
  if (!m_view) return;
  // Rounded to the step so that repeated steps land on 0.5 and 3.0 exactly.
  const double clamped = std::clamp(std::round(zoom * 100.0) / 100.0, kMinZoom, kMaxZoom);
  // Steps past the ends stop there: 2.9 plus a step is 3.15 and becomes 3.0, while 0.6 minus a
  // step is 0.35 and becomes 0.5.
  m_view->setZoom(clamped);
}

void PdfViewerWidget::zoomIn() {
  // Steps from the zoom the view reports; no second copy is kept here that could fall out of step
  // with it.
  _setZoom(zoom() + kZoomStep);
}

void PdfViewerWidget::zoomOut() {
  _setZoom(zoom() - kZoomStep);
}

void PdfViewerWidget::fit() {
  _setZoom(1.0);
}

void PdfViewerWidget::setPen(bool on) {
  // A repeated "on" would stack a second layer over the first. Before _build there is no page area
  // to draw on, so the pen stays off.
  if (on == m_pen || !m_pageArea) return;
  m_pen = on;
  if (on) {
    // Each new layer gets the same controller, which is how earlier strokes come back when the pen
    // is turned on again.
    m_penLayer = new DigitalWhiteboard(m_container, {.backgroundColor = WhiteboardInk::overlay, .controller = m_whiteboard.data()},
                                       m_pageArea);
    m_penLayer->setObjectName(QStringLiteral("pdfPenLayer"));
    // A child added to a parent already on screen stays hidden until shown. Its size comes from
    // _refreshToolbar at the end of this method.
    m_penLayer->show();
  } else if (m_penLayer) {
    // deleteLater waits for the event loop, so the layer is hidden at once, and the pointer is
    // cleared to keep _layoutPageArea from touching it.
    m_penLayer->hide();
    m_penLayer->deleteLater();
    m_penLayer = nullptr;
  }
  _refreshToolbar();
}

QWidget* PdfViewerWidget::spinner() const {
  // Asks for visibility relative to this widget, so the answer holds even when the window itself
  // is not shown, and is null while the stack shows the message page.
  return m_spinner && m_spinner->isVisibleTo(const_cast<PdfViewerWidget*>(this)) ? m_spinner : nullptr;
}

QWidget* PdfViewerWidget::pageCounter() const {
  return m_counter && m_counter->isVisibleTo(const_cast<PdfViewerWidget*>(this)) ? m_counter : nullptr;
}

void PdfViewerWidget::_refreshToolbar() {
  if (!m_viewer) return;
  m_counter->setText(BiText(pageCounterText()));
  m_counter->setVisible(m_pageCount >= 1);
  m_spinner->setVisible(m_loading);
  static_cast<ChoiceChip*>(m_penToggle)->setSelected(m_pen);
  _layoutPageArea();
}

void PdfViewerWidget::_layoutPageArea() {
  // The page area exists before the spinner does, so a resize that arrives during _build must be
  // let go.
  if (!m_pageArea || !m_spinner) return;
  const QRect all = m_pageArea->rect();
  if (m_view) m_view->setGeometry(all);
  // In an area of 800 by 600 the centre is (399, 299), so a spinner of 36 by 36 would go to (381,
  // 281).
  m_spinner->move(all.center() - QPoint(m_spinner->width() / 2, m_spinner->height() / 2));
  m_spinner->raise();
  // Raised after the spinner, so the order from the bottom is page, spinner, pen layer, and the
  // pen gets the mouse even while the document loads.
  if (m_penLayer) {
    m_penLayer->setGeometry(all);
    m_penLayer->raise();
  }
}

bool PdfViewerWidget::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed: it goes on to the base class, and the page area still handles its
  // own resize.
  if (watched == m_pageArea && event->type() == QEvent::Resize) _layoutPageArea();
  return QWidget::eventFilter(watched, event);
}

void PdfViewerWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  _layoutPageArea();
}

void PdfViewerWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _layoutPageArea();
}

#include "plugins/study_pdf_viewer/qt_pdf_page_view.h"

#include "plugins/study_pdf_viewer/poppler_text_reader.h"


#include <QMetaObject>
#include <QPainter>
#include <QPdfDocument>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace plugins {

namespace {

QString pdfLoadErrorText(QPdfDocument::Error error) {
  switch (error) {
    case QPdfDocument::Error::FileNotFound: return QStringLiteral("file not found");
    case QPdfDocument::Error::InvalidFileFormat: return QStringLiteral("not a PDF file");
    case QPdfDocument::Error::IncorrectPassword: return QStringLiteral("the PDF is protected by a password");
    case QPdfDocument::Error::UnsupportedSecurityScheme: return QStringLiteral("unsupported PDF security");
    case QPdfDocument::Error::DataNotYetAvailable: return QStringLiteral("data not yet available");
    default: return QStringLiteral("unknown error");
  }
}

}  // namespace

QtPdfPageView::QtPdfPageView(QWidget* parent) : engine::PdfPageView(parent) {
  setObjectName(QStringLiteral("pdfPageView"));
  m_document = new QPdfDocument(this);
  m_vertical = new QScrollBar(Qt::Vertical, this);
  m_horizontal = new QScrollBar(Qt::Horizontal, this);
  m_horizontal->hide();
  connect(m_vertical, &QScrollBar::valueChanged, this, &QtPdfPageView::_scrolled);
  connect(m_horizontal, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

QtPdfPageView::~QtPdfPageView() = default;

void QtPdfPageView::open(const QString& path) {
  m_rendered.clear();
  const QPdfDocument::Error error = m_document->load(path);
  // The owner hears of the outcome once its own call has returned, as of any load.
  if (error != QPdfDocument::Error::None) {
    QMetaObject::invokeMethod(
        this, [this, text = pdfLoadErrorText(error)] { emit failed(text); }, Qt::QueuedConnection);
    return;
  }
  _relayout();
  QMetaObject::invokeMethod(this, [this] { emit loaded(pageCount()); }, Qt::QueuedConnection);
}

int QtPdfPageView::pageCount() const {
  return m_document->status() == QPdfDocument::Status::Ready ? m_document->pageCount() : 0;
}

QSizeF QtPdfPageView::pagePointSize(int page) const {
  if (page < 1 || page > pageCount()) return {};
  return m_document->pagePointSize(page - 1);
}

void QtPdfPageView::setZoom(double zoom) {
  if (zoom == m_zoom || zoom <= 0) return;
  // The page at the top stays at the top.
  const Anchor anchor = _anchor();
  m_zoom = zoom;
  _relayout();
  _restore(anchor);
}

QtPdfPageView::Anchor QtPdfPageView::_anchor() const {
  const double top = verticalOffset();
  for (int i = 0; i < m_pages.size(); ++i) {
    if (m_pages[i].bottom() + kPageGap > top) {
      const double h = std::max(1.0, m_pages[i].height());
      return {i, std::clamp((top - m_pages[i].top()) / h, 0.0, 1.0)};
    }
  }
  return {};
}

void QtPdfPageView::_restore(const Anchor& anchor) {
  if (anchor.page < 0 || anchor.page >= m_pages.size()) return;
  const QRectF page = m_pages[anchor.page];
  // Rounded down, the offset could fall in the gap above the page and report the page before.
  jumpToOffset(std::ceil(page.top() + anchor.within * page.height()));
}

double QtPdfPageView::verticalOffset() const {
  return m_vertical->value();
}

void QtPdfPageView::jumpToOffset(double offset) {
  m_vertical->setValue(static_cast<int>(std::lround(std::clamp<double>(offset, 0, m_vertical->maximum()))));
}

bool QtPdfPageView::jumpToPage(int page) {
  if (page < 1 || page > m_pages.size()) return false;
  // Rounded up: an offset a fraction short of the page's top would still count as the page before.
  jumpToOffset(std::ceil(m_pages[page - 1].top()));
  return true;
}

QRectF QtPdfPageView::pageRect(int index) const {
  return m_pages.value(index);
}

// The pages take the whole width, under the vertical scroll bar's strip: a page as wide as the view
// is what the highlight over a page is laid out by.
int QtPdfPageView::_contentWidth() const {
  return std::max(1, width());
}

void QtPdfPageView::_relayout() {
  m_pages.clear();
  m_rendered.clear();
  const int count = pageCount();
  const double width = _contentWidth() * m_zoom;
  double y = 0;
  for (int i = 0; i < count; ++i) {
    const QSizeF points = m_document->pagePointSize(i);
    const double h = points.width() > 0 ? width * points.height() / points.width() : width;
    m_pages.append(QRectF(0, y, width, h));
    y += h + kPageGap;
  }
  const int total = m_pages.isEmpty() ? 0 : static_cast<int>(std::ceil(m_pages.last().bottom()));
  const int barH = m_horizontal->sizeHint().height();
  const bool wide = width > _contentWidth() + 0.5;
  m_horizontal->setVisible(wide);
  const int viewH = height() - (wide ? barH : 0);
  const int barW = m_vertical->sizeHint().width();
  m_vertical->setGeometry(QWidget::width() - barW, 0, barW, viewH);
  m_vertical->raise();
  m_vertical->setRange(0, std::max(0, total - viewH));
  m_vertical->setPageStep(std::max(1, viewH));
  m_vertical->setSingleStep(40);
  m_horizontal->setGeometry(0, height() - barH, _contentWidth(), barH);
  m_horizontal->setRange(0, std::max(0, static_cast<int>(std::ceil(width)) - _contentWidth()));
  m_horizontal->setPageStep(_contentWidth());
  _scrolled();
  update();
}

void QtPdfPageView::_scrolled() {
  const double top = verticalOffset();
  int page = 1;
  for (int i = 0; i < m_pages.size(); ++i) {
    if (m_pages[i].bottom() + kPageGap > top) {
      page = i + 1;
      break;
    }
  }
  if (page != m_currentPage) {
    m_currentPage = page;
    emit pageChanged(page);
  }
  emit scrolled(top);
  update();
}

void QtPdfPageView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Mid));
  const QPointF shift(-m_horizontal->value(), -verticalOffset());
  const QRectF visible = QRectF(0, 0, _contentWidth(), height()).translated(-shift);
  for (int i = 0; i < m_pages.size(); ++i) {
    const QRectF page = m_pages[i];
    if (!page.intersects(visible)) continue;
    const QSize size = page.size().toSize() * devicePixelRatioF();
    auto it = m_rendered.find(i);
    if (it == m_rendered.end() || it->size() != size) {
      QImage image = m_document->render(i, size);
      image.setDevicePixelRatio(devicePixelRatioF());
      it = m_rendered.insert(i, image);
    }
    p.fillRect(page.translated(shift), Qt::white);
    p.drawImage(page.translated(shift).topLeft(), *it);
  }
}

void QtPdfPageView::resizeEvent(QResizeEvent*) {
  // The place in the book holds across a new width, as across a new zoom.
  const Anchor anchor = _anchor();
  _relayout();
  _restore(anchor);
}

void QtPdfPageView::wheelEvent(QWheelEvent* event) {
  m_vertical->setValue(m_vertical->value() - event->angleDelta().y());
  event->accept();
}

}  // namespace plugins

void RegisterStudyPdfViewerPlugin(engine::PluginRegistrar& registrar) {
  registrar.addPlugin(std::make_unique<plugins::QtStudyPdfViewer>());
  registrar.addPlugin(std::make_unique<plugins::PopplerPdfTextReader>());
}

// Its meta-object code is compiled with this file: on its own it would parse the Qt headers again.
#include "moc_qt_pdf_page_view.cpp"

#include "shared/widgets/qr_code_view.h"

#include "core/theme/app_tokens.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Modules of white around the code; readers need some, and four (the standard's) would shrink the
// code too much at 80 pixels.
constexpr int kQuietModules = 2;
}  // namespace

QrCodeView::QrCodeView(int side, QWidget* parent) : QWidget(parent), m_side(side) {
  setFixedSize(side, side);
}

void QrCodeView::setPayload(const QString& payload) {
  if (payload == m_payload && (m_matrix || payload.isEmpty())) return;
  m_payload = payload;
  m_matrix.reset();
  if (const DocumentsModule* module = documentsModule(); module && module->qrMatrix)
    m_matrix = module->qrMatrix(payload.toUtf8());
  setAccessibleName(payload);
  update();
}

void QrCodeView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect box = rect();
  if (!m_matrix) {
    painter.fillRect(box, AppColors::color(AppColors::mutedFill));
    return;
  }
  painter.fillRect(box, AppColors::color(AppColors::surface));
  const int n = m_matrix->width;
  const int span = n + 2 * kQuietModules;
  const int side = std::min(box.width(), box.height());
  // Whole pixels per module keep the edges sharp; below one pixel the modules are drawn fractional.
  const qreal module = side >= span ? std::floor(static_cast<qreal>(side) / span) : static_cast<qreal>(side) / span;
  const qreal x0 = box.x() + (box.width() - module * n) / 2;
  const qreal y0 = box.y() + (box.height() - module * n) / 2;
  const QColor ink = AppColors::color(AppColors::printInk);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n;) {
      if (!m_matrix->isDark(x, y)) {
        ++x;
        continue;
      }
      int end = x;
      while (end < n && m_matrix->isDark(end, y)) ++end;
      painter.fillRect(QRectF(x0 + x * module, y0 + y * module, (end - x) * module, module), ink);
      x = end;
    }
  }
}

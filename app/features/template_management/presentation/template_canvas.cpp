/*
 * Paints a template's page with its background and field boxes, and turns mouse presses into taps
 * and moves. pageRect gives the one geometry that painting, hit testing and dragging share; field
 * places are fractions of that page, so they hold at any widget size. The canvas does not change
 * its fields itself: a drag reports the new place through Handlers::moved, and the box moves on
 * screen once the owner hands the changed template back through setTemplate.
 */
#include "features/template_management/presentation/template_canvas.h"

#include "features/template_management/presentation/template_management_look.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTransform>

#include <algorithm>

TemplateCanvas::TemplateCanvas(Handlers handlers, QWidget* parent)
    : QWidget(parent), m_handlers(std::move(handlers)) {
  setObjectName(QStringLiteral("templateCanvas"));
  setMinimumSize(120, 120);
}

void TemplateCanvas::setTemplate(const DocumentTemplate& tmpl, const QString& selectedId) {
  m_template = tmpl;
  m_selectedId = selectedId;
  update();
}

void TemplateCanvas::setBackground(std::optional<QImage> image) {
  m_background = std::move(image);
  update();
}

QRectF TemplateCanvas::pageRect() const {
  const double ratio = DocumentTemplateTypeX::canvasWidth(m_template.type) /
                       DocumentTemplateTypeX::canvasHeight(m_template.type);
  const QRectF area = QRectF(rect()).adjusted(16, 16, -16, -16);
  // The full width is tried first, and the height decides when that is too tall. In an area of 400
  // by 300, a ratio of 2 gives 400 by 200, while a ratio of 1 would need 400 by 400 and becomes
  // 300 by 300.
  QSizeF size(area.width(), area.width() / ratio);
  if (size.height() > area.height()) size = QSizeF(area.height() * ratio, area.height());
  return QRectF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
                size.height());
}

QRectF TemplateCanvas::_boxRect(const TemplateField& field, const QRectF& page) const {
  return QRectF(page.left() + field.x * page.width(), page.top() + field.y * page.height(),
                field.width * page.width(), field.height * page.height());
}

std::optional<QString> TemplateCanvas::fieldAt(QPointF point) const {
  const QRectF page = pageRect();
  // Later fields are painted over earlier ones, so the search runs from the last to the first.
  for (auto it = m_template.fields.crbegin(); it != m_template.fields.crend(); ++it) {
    const QRectF box = _boxRect(*it, page);
    // Undo the box's turn about its centre, then test the upright box.
    QTransform undo;
    // QTransform applies the last call first: the box's centre moves to the origin, the point
    // turns back around it, and the shift is undone.
    undo.translate(box.center().x(), box.center().y());
    undo.rotate(-it->rotation);
    undo.translate(-box.center().x(), -box.center().y());
    if (box.contains(undo.map(point))) return it->id;
  }
  return std::nullopt;
}

QString TemplateCanvas::boxText(const TemplateField& field) {
  if (field.mergeTag) return *field.mergeTag;
  return TemplateFieldKindX::name(field.kind);
}

TemplateField TemplateCanvas::dragged(const TemplateField& field, QPointF deltaPixels, QSizeF pagePixels) {
  if (pagePixels.width() <= 0 || pagePixels.height() <= 0) return field;
  // std::clamp needs its upper bound not below the lower, hence the max: a field wider than the
  // page goes to 0. With x 0.5 and width 0.4, a drag of 100 pixels on a 500 pixel page asks for
  // 0.7 and gets 0.6.
  const double x = std::clamp(field.x + deltaPixels.x() / pagePixels.width(), 0.0, std::max(0.0, 1 - field.width));
  const double y =
      std::clamp(field.y + deltaPixels.y() / pagePixels.height(), 0.0, std::max(0.0, 1 - field.height));
  return field.copyWith({.x = x, .y = y});
}

void TemplateCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF page = pageRect();
  painter.fillRect(page, QColor::fromRgba(TemplateDesignInk::ground));
  if (m_background && !m_background->isNull()) {
    // Cover the page, cropping what reaches past it.
    const QSizeF scaled = QSizeF(m_background->size()).scaled(page.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(page.center().x() - scaled.width() / 2, page.center().y() - scaled.height() / 2,
                        scaled.width(), scaled.height());
    // The clip must end with restore, or it would also cut the outline and the boxes drawn next.
    painter.save();
    painter.setClipRect(page);
    painter.drawImage(target, *m_background);
    painter.restore();
  }
  painter.setPen(QPen(QColor::fromRgba(TemplateDesignInk::canvasOutline), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(page);

  for (const TemplateField& field : m_template.fields) {
    const QRectF box = _boxRect(field, page);
    painter.save();
    painter.translate(box.center());
    painter.rotate(field.rotation);
    const QRectF local(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    const bool selected = field.id == m_selectedId;
    painter.setBrush(QColor::fromRgba(TemplateDesignInk::boxFill));
    painter.setPen(selected ? QPen(QColor::fromRgba(TemplateDesignInk::selectedOutline), 2)
                            : QPen(QColor::fromRgba(TemplateDesignInk::otherOutline), 1));
    painter.drawRect(local);
    QFont font = this->font();
    // QFont takes only pixel sizes above zero.
    font.setPixelSize(std::max(1, qRound(field.style.fontSize)));
    font.setBold(field.style.bold);
    font.setItalic(field.style.italic);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(TemplateDesignInk::boxText));
    const QString text = QFontMetricsF(font).elidedText(boxText(field), Qt::ElideRight, local.width());
    painter.drawText(local, Qt::AlignCenter, text);
    painter.restore();
  }
}

void TemplateCanvas::mousePressEvent(QMouseEvent* event) {
  m_pressedId = fieldAt(event->position());
  m_pressPoint = event->position();
  m_lastPoint = event->position();
  m_dragging = false;
}

void TemplateCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (!m_pressedId) return;
  // m_lastPoint stays at the press until the threshold is passed, so the first delta covers the
  // whole way and the box does not lag behind the pointer.
  if (!m_dragging &&
      (event->position() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
    return;
  m_dragging = true;
  const QPointF delta = event->position() - m_lastPoint;
  m_lastPoint = event->position();
  for (const TemplateField& field : m_template.fields) {
    if (field.id != *m_pressedId) continue;
    const TemplateField moved = dragged(field, delta, pageRect().size());
    // The handler may call setTemplate and replace the list being walked, so the loop must end
    // right after it.
    if (m_handlers.moved) m_handlers.moved(field.id, moved.x, moved.y);
    return;
  }
}

void TemplateCanvas::mouseReleaseEvent(QMouseEvent*) {
  // The press is copied and cleared before the handler runs, so a handler that changes the
  // template meets no gesture in progress.
  const std::optional<QString> pressed = m_pressedId;
  const bool tap = !m_dragging;
  m_pressedId.reset();
  m_dragging = false;
  if (pressed && tap && m_handlers.tapped) m_handlers.tapped(*pressed);
}

#pragma once

#include "features/template_management/domain/document_template.h"

#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// The designer's canvas: the template's page at its kind's proportions, as large as the widget allows,
// with a box per field turned clockwise by its rotation. A tap on a box selects its field; a drag moves
// it (kept within the page) without selecting it. Empty canvas takes no gesture.
class TemplateCanvas : public QWidget {
  Q_OBJECT
 public:
  struct Handlers {
    std::function<void(const QString& fieldId)> tapped;
    // The field's new place, already kept within the page.
    std::function<void(const QString& fieldId, double x, double y)> moved;
  };

  explicit TemplateCanvas(Handlers handlers, QWidget* parent = nullptr);

  void setTemplate(const DocumentTemplate& tmpl, const QString& selectedId);
  void setBackground(std::optional<QImage> image);
  // The page's rectangle in widget pixels.
  QRectF pageRect() const;
  // The topmost field whose turned box holds the point, or none.
  std::optional<QString> fieldAt(QPointF point) const;
  // What a box shows: the merge tag, else the kind's name.
  static QString boxText(const TemplateField& field);
  // A field moved by pixels on a page of that size, kept within the page.
  static TemplateField dragged(const TemplateField& field, QPointF deltaPixels, QSizeF pagePixels);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QRectF _boxRect(const TemplateField& field, const QRectF& page) const;

  Handlers m_handlers;
  DocumentTemplate m_template;
  QString m_selectedId;
  std::optional<QImage> m_background;
  std::optional<QString> m_pressedId;
  QPointF m_pressPoint;
  QPointF m_lastPoint;
  bool m_dragging = false;
};

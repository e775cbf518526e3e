#pragma once

#include <QPointer>
#include <QWidget>

class IconButton;
class WhiteboardController;

// The strip along the bottom of a video being drawn on: four tools, the first five inks and six widths;
// a tap sets the controller's tool, colour or width. It follows every change of the controller.
class AnnotationToolbar : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kWidths[] = {2, 4, 8, 14, 24, 40};

  explicit AnnotationToolbar(WhiteboardController& controller, QWidget* parent = nullptr);

  // The cells of the tool strip, in order: tools, then inks, then widths.
  QList<QWidget*> toolCells() const { return m_tools; }
  QList<QWidget*> colorCells() const { return m_colors; }
  QList<QWidget*> widthCells() const { return m_widths; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _refresh();

  QPointer<WhiteboardController> m_controller;
  QList<QWidget*> m_tools;
  QList<QWidget*> m_colors;
  QList<QWidget*> m_widths;
};

#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class ColorSwatch;
class QMenu;
class IconButton;
class WhiteboardController;

// The whiteboard's tool strip: tools, colours, the width menu and undo, redo and clear. It shows the
// controller's tool and colour after every change. Its texts are English only.
class WhiteboardToolbar : public QWidget {
  Q_OBJECT
 public:
  explicit WhiteboardToolbar(WhiteboardController* controller, QWidget* parent = nullptr);

  // In toolbar order: "Pen", "Pencil", "Highlight", "Eraser".
  const QList<IconButton*>& toolButtons() const { return m_tools; }
  const QList<ColorSwatch*>& swatches() const { return m_swatches; }
  IconButton* widthButton() const { return m_widthButton; }
  // The width choices, "2px" to "40px".
  QMenu* widthMenu() const { return m_widthMenu; }
  // "Undo", "Redo" and "Clear".
  const QList<IconButton*>& historyButtons() const { return m_history; }

 private:
  void _showController();

  QPointer<WhiteboardController> m_controller;
  QList<IconButton*> m_tools;
  QList<ColorSwatch*> m_swatches;
  IconButton* m_widthButton = nullptr;
  QMenu* m_widthMenu = nullptr;
  QList<IconButton*> m_history;
};

/*
 * Builds a row of tool buttons, ink swatches and line-width dots, and keeps their highlights in
 * step with a shared WhiteboardController. A tap only writes to the controller; the cell does not
 * mark itself as selected. The controller's changed signal then runs _refresh, which compares each
 * cell with the controller's current tool, colour and width. Changes made elsewhere therefore show
 * up here in the same way as taps. The controller is not owned, and both the taps and _refresh do
 * nothing once it is gone.
 */
#include "features/smart_board/presentation/widgets/offline_video/annotation_toolbar.h"

#include "core/theme/app_tokens.h"
#include "features/smart_board/presentation/smart_board_look.h"
#include "features/whiteboard/domain/whiteboard_controller.h"
#include "features/whiteboard/presentation/whiteboard_look.h"
#include "shared/widgets/color_swatch.h"
#include "shared/widgets/icon_button.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

namespace {

struct AnnotationToolSpec {
  WhiteboardTool tool;
  AppIcon icon;
  const char* tooltip;
};

// Both the constructor and _refresh walk this table by index, so entry i always belongs to
// m_tools[i]. A new tool needs only a new row here.
const AnnotationToolSpec kAnnotationTools[] = {
    {WhiteboardTool::pen, AppIcons::drawingPen, "Pen"},
    {WhiteboardTool::pencil, AppIcons::edit, "Pencil"},
    {WhiteboardTool::highlighter, AppIcons::borderColor, "Highlight"},
    {WhiteboardTool::eraser, AppIcons::cleaningServices, "Eraser"},
};

}  // namespace

AnnotationToolbar::AnnotationToolbar(WhiteboardController& controller, QWidget* parent)
    : QWidget(parent), m_controller(&controller) {
  setObjectName(QStringLiteral("annotationToolbar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(AppSpace::m, AppSpace::xs, AppSpace::m, AppSpace::xs);
  row->setSpacing(AppSpace::xs);
  const IconButton::Options toolStyle{.selectedColor = VideoPlayerInk::currentTool,
                                          .selectedWash = VideoPlayerInk::overlayNone,
                                          .color = VideoPlayerInk::idleTool,
                                          .iconSize = 22,
                                          .boxSize = 36};
  for (const AnnotationToolSpec& spec : kAnnotationTools) {
    const WhiteboardTool tool = spec.tool;
    auto* button = new IconButton(
        spec.icon, QString::fromLatin1(spec.tooltip),
        [this, tool] {
          if (m_controller) m_controller->setTool(tool);
        },
        toolStyle, this);
    m_tools.append(button);
    row->addWidget(button);
  }
  row->addSpacing(10);
  // The same index is used again in _refresh to compare WhiteboardInk::swatches[i] with the
  // current colour, so the cells must be appended in swatch order.
  for (int i = 0; i < 5; ++i) {
    const QRgb ink = WhiteboardInk::swatches[i];
    auto* cell = new ColorSwatch(
        ink,
        [this, ink] {
          if (m_controller) m_controller->setColor(ink);
        },
        {.diameter = 20 + 3,
         .boxHeight = 30,
         .boxWidth = 30,
         .selectedBorder = VideoPlayerInk::currentTool,
         .selectedBorderWidth = 3,
         .idleBorder = VideoPlayerInk::faintRing,
         .idleBorderWidth = 1.5},
        this);
    cell->setFocusPolicy(Qt::NoFocus);
    m_colors.append(cell);
    row->addWidget(cell);
  }
  row->addSpacing(10);
  // The dot's diameter is the line width clamped to 2 to 10 px so that it fits its 30 px cell: 4
  // gives 4 px, while 14, 24 and 40 all give 10 px and differ only by their place in the row.
  for (double width : kWidths) {
    // A white dot as wide as the line it draws.
    auto* cell = new ColorSwatch(
        VideoPlayerInk::widthDot,
        [this, width] {
          if (m_controller) m_controller->setWidth(width);
        },
        {.diameter = std::clamp(width, 2.0, 10.0),
         .boxHeight = 30,
         .boxWidth = 30,
         .selectedWash = VideoPlayerInk::widthCell,
         .selectedBorderWidth = 0,
         .idleBorderWidth = 0},
        this);
    cell->setFocusPolicy(Qt::NoFocus);
    m_widths.append(cell);
    row->addWidget(cell);
  }
  row->addStretch(1);
  connect(&controller, &kit::NotifierBase::changed, this, &AnnotationToolbar::_refresh);
  // The signal reports later changes only, so the first highlights have to be set by hand.
  _refresh();
}

// The widths are compared exactly, which works because a tap hands the controller the very value
// stored in kWidths. A width set elsewhere that is not in the list, such as 5, leaves every width
// cell unselected. The casts rely on the constructor putting only IconButtons in m_tools and only
// ColorSwatches in the other two lists.
void AnnotationToolbar::_refresh() {
  if (!m_controller) return;
  for (int i = 0; i < m_tools.size(); ++i) {
    static_cast<IconButton*>(m_tools[i])->setSelected(kAnnotationTools[i].tool == m_controller->tool());
  }
  for (int i = 0; i < m_colors.size(); ++i) {
    static_cast<ColorSwatch*>(m_colors[i])->setSelected(WhiteboardInk::swatches[i] == m_controller->color());
  }
  for (int i = 0; i < m_widths.size(); ++i) {
    static_cast<ColorSwatch*>(m_widths[i])->setSelected(kWidths[i] == m_controller->width());
  }
}

void AnnotationToolbar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor::fromRgba(VideoPlayerInk::controlStrip));
}

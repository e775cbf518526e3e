/*
 * Builds a wrapping strip of buttons whose callbacks pass the choice to the controller. The marks
 * for the current tool and colour are set in one place, _showController, which runs at the end of
 * construction and again on the controller's notices. The controller is held by a QPointer, so the
 * strip can outlive it; the callbacks test it first and then do nothing.
 */
#include "features/whiteboard/presentation/whiteboard_toolbar.h"

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/whiteboard/domain/whiteboard_controller.h"
#include "features/whiteboard/presentation/whiteboard_look.h"
#include "shared/widgets/color_swatch.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/icon_button.h"

#include <QMenu>
#include <QPalette>

#include <array>
#include <tuple>

namespace {

struct WhiteboardToolEntry {
  WhiteboardTool tool;
  AppIcon icon;
  const char* tooltip;
};

// The order matters twice: it is the order on the strip, and _showController pairs button i with
// entry i. A button added to m_tools without an entry here would read past the end of this array.
constexpr std::array<WhiteboardToolEntry, 4> kWhiteboardTools{{
    {WhiteboardTool::pen, AppIcons::drawingPen, "Pen"},
    {WhiteboardTool::pencil, AppIcons::edit, "Pencil"},
    {WhiteboardTool::highlighter, AppIcons::borderColor, "Highlight"},
    {WhiteboardTool::eraser, AppIcons::cleaningServices, "Eraser"},
}};

// Passed to setWidth as they stand; the menu label is the number with "px" after it, so 14 reads
// "14px".
constexpr std::array<int, 6> kWhiteboardWidths{2, 4, 8, 14, 24, 40};
constexpr int kWhiteboardItemGap = 4;
constexpr qreal kWhiteboardButtonBox = 40;
constexpr qreal kWhiteboardWidthIcon = 20;

IconButton::Options whiteboardButtonStyle(qreal iconSize = 24) {
  return {.selectedColor = WhiteboardInk::selectedTool,
          .selectedWash = WhiteboardInk::selectedToolWash,
          .color = WhiteboardInk::idleTool,
          .iconSize = iconSize,
          .boxSize = kWhiteboardButtonBox};
}

}  // namespace

WhiteboardToolbar::WhiteboardToolbar(WhiteboardController* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller) {
  setObjectName(QStringLiteral("whiteboardToolbar"));
  QPalette strip = palette();
  strip.setColor(QPalette::Window, QColor::fromRgba(WhiteboardInk::toolbarStrip));
  setPalette(strip);
  // A child widget does not paint its Window colour unless this is on, so the strip's fill set
  // above would not show.
  setAutoFillBackground(true);
  auto* flow = new FlowLayout(this, kWhiteboardItemGap, kWhiteboardItemGap);
  flow->setContentsMargins(AppSpace::s, AppSpace::xs, AppSpace::s, AppSpace::xs);

  for (const WhiteboardToolEntry& entry : kWhiteboardTools) {
    auto* button = new IconButton(
        entry.icon, QString::fromLatin1(entry.tooltip),
        [this, tool = entry.tool] {
          if (m_controller) m_controller->setTool(tool);
        },
        whiteboardButtonStyle(), this);
    m_tools.append(button);
    flow->addWidget(button);
  }

  auto* gap = new QWidget(this);
  // The spacer is an item of its own with the usual gap on both sides, so in one row the eraser
  // and the first colour stand 4 + 4 + 4 = 12 pixels apart.
  gap->setFixedSize(kWhiteboardItemGap, 1);
  flow->addWidget(gap);

  const ColorSwatch::Style swatchStyle{.diameter = 22,
                                       .boxHeight = kWhiteboardButtonBox,
                                       .selectedBorder = WhiteboardInk::selectedTool,
                                       .selectedBorderWidth = 2,
                                       .idleBorder = WhiteboardInk::swatchBorder,
                                       .idleBorderWidth = 1};
  for (QRgb ink : WhiteboardInk::swatches) {
    auto* swatch = new ColorSwatch(
        ink,
        [this, ink] {
          if (m_controller) m_controller->setColor(ink);
        },
        swatchStyle, this);
    m_swatches.append(swatch);
    flow->addWidget(swatch);
  }

  // Filled before the width button is made, whose callback opens it. The strip is its parent and
  // deletes it.
  m_widthMenu = new QMenu(this);
  for (int w : kWhiteboardWidths) {
    QAction* item = m_widthMenu->addAction(QString::number(w) + QStringLiteral("px"));
    connect(item, &QAction::triggered, this, [this, w] {
      if (m_controller) m_controller->setWidth(w);
    });
  }
  // The menu opens with its corner at the button's lower left: (0, height) in the button's
  // coordinates, mapped to the screen. The callback reads m_widthButton when tapped, by which time
  // it has been assigned.
  m_widthButton = new IconButton(
      AppIcons::lineWeight, QStringLiteral("Width"),
      [this] { m_widthMenu->popup(m_widthButton->mapToGlobal(QPoint(0, m_widthButton->height()))); },
      whiteboardButtonStyle(kWhiteboardWidthIcon), this);
  flow->addWidget(m_widthButton);

  const std::array<std::tuple<AppIcon, const char*, void (WhiteboardController::*)()>, 3> history{{
      {AppIcons::undo, "Undo", &WhiteboardController::undo},
      {AppIcons::redo, "Redo", &WhiteboardController::redo},
      {AppIcons::deleteSweep, "Clear", &WhiteboardController::clear},
  }};
  for (const auto& [icon, tooltip, op] : history) {
    // The callback outlives the local history array, so it captures its own copy of the member
    // pointer.
    const auto method = op;
    auto* button = new IconButton(
        icon, QString::fromLatin1(tooltip),
        [this, method] {
          if (m_controller) (m_controller->*method)();
        },
        whiteboardButtonStyle(), this);
    m_history.append(button);
    flow->addWidget(button);
  }

  if (m_controller) kit::subscribe(this, m_controller, [this] { _showController(); });
  // Marks the tool and colour the controller already has, without waiting for a first change.
  _showController();
}

void WhiteboardToolbar::_showController() {
  if (!m_controller) return;
  for (qsizetype i = 0; i < m_tools.size(); ++i) {
    m_tools[i]->setSelected(kWhiteboardTools[static_cast<size_t>(i)].tool == m_controller->tool());
  }
  // A controller colour that equals no swatch leaves all of them unmarked.
  for (ColorSwatch* swatch : m_swatches) swatch->setSelected(swatch->color() == m_controller->color());
}


#include "features/smart_board/presentation/widgets/offline_video/annotation_toolbar.h"

#include "core/theme/app_tokens.h"
#include "core/theme/video_player_tokens.h"
#include "core/theme/whiteboard_tokens.h"
#include "features/whiteboard/domain/whiteboard_controller.h"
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

const AnnotationToolSpec kAnnotationTools[] = {
    {WhiteboardTool::pen, AppIcons::drawingPen, "Pen"},
    {WhiteboardTool::pencil, AppIcons::edit, "Pencil"},
    {WhiteboardTool::highlighter, AppIcons::borderColor, "Highlight"},
    {WhiteboardTool::eraser, AppIcons::cleaningServices, "Eraser"},
};

// A round cell of the strip that paints an ink dot or a width dot, with its ring or highlight.
class AnnotationCell : public QAbstractButton {
 public:
  enum class Kind { ink, width };
  AnnotationCell(Kind kind, QRgb ink, double width, std::function<void()> action, QWidget* parent)
      : QAbstractButton(parent), m_kind(kind), m_ink(ink), m_width(width) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
  }
  void setCurrent(bool current) {
    if (current == m_current) return;
    m_current = current;
    update();
  }
  bool isCurrent() const { return m_current; }
  QSize sizeHint() const override { return {30, 30}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    if (m_kind == Kind::ink) {
      p.setPen(QPen(QColor::fromRgba(m_current ? VideoPlayerInk::currentTool : VideoPlayerInk::faintRing),
                    m_current ? 3 : 1.5));
      p.setBrush(QColor::fromRgba(m_ink));
      p.drawEllipse(c, 10, 10);
      return;
    }
    if (m_current) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor::fromRgba(VideoPlayerInk::widthCell));
      p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
    const double d = std::clamp(m_width, 2.0, 10.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(VideoPlayerInk::widthDot));
    p.drawEllipse(c, d / 2, d / 2);
  }

 private:
  Kind m_kind;
  QRgb m_ink;
  double m_width;
  bool m_current = false;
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
  for (int i = 0; i < 5; ++i) {
    const QRgb ink = WhiteboardInk::swatches[i];
    auto* cell = new AnnotationCell(
        AnnotationCell::Kind::ink, ink, 0,
        [this, ink] {
          if (m_controller) m_controller->setColor(ink);
        },
        this);
    m_colors.append(cell);
    row->addWidget(cell);
  }
  row->addSpacing(10);
  for (double width : kWidths) {
    auto* cell = new AnnotationCell(
        AnnotationCell::Kind::width, 0, width,
        [this, width] {
          if (m_controller) m_controller->setWidth(width);
        },
        this);
    m_widths.append(cell);
    row->addWidget(cell);
  }
  row->addStretch(1);
  connect(&controller, &kit::NotifierBase::changed, this, &AnnotationToolbar::_refresh);
  _refresh();
}

void AnnotationToolbar::_refresh() {
  if (!m_controller) return;
  for (int i = 0; i < m_tools.size(); ++i) {
    static_cast<IconButton*>(m_tools[i])->setSelected(kAnnotationTools[i].tool == m_controller->tool());
  }
  for (int i = 0; i < m_colors.size(); ++i) {
    static_cast<AnnotationCell*>(m_colors[i])->setCurrent(WhiteboardInk::swatches[i] == m_controller->color());
  }
  for (int i = 0; i < m_widths.size(); ++i) {
    static_cast<AnnotationCell*>(m_widths[i])->setCurrent(kWidths[i] == m_controller->width());
  }
}

void AnnotationToolbar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor::fromRgba(VideoPlayerInk::controlStrip));
}

/*
 * Lays out checkable buttons edge to edge and reports clicks without moving the selection itself.
 * A click leaves the button's check state alone and calls onChosen; the selection changes when the
 * owner calls setSelected, which rewrites the check state of every button. Each button paints its
 * own part of the joined outline.
 */
#include "shared/widgets/segmented_choice.h"

#include "core/theme/app_tokens.h"
#include "core/theme/app_icon.h"
#include "core/ui/ui_scale.h"
#include "shared/widgets/brand_paint.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr qreal kRadius = 20;
constexpr qreal kCheck = 18;
}  // namespace

// One segment: its place in the row decides which corners are round.
class SegmentedChoice::SegmentButton : public QAbstractButton {
 public:
  SegmentButton(Segment segment, bool first, bool last, QWidget* parent)
      : QAbstractButton(parent), m_segment(std::move(segment)), m_first(first), m_last(last) {
    setCheckable(true);
    // An auto-exclusive button refuses to be unchecked while it is the checked one, which would
    // stop setSelected from clearing it.
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(m_segment.label.text());
    // The width hint depends on the label, so a language change must also tell the layout.
    connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] {
      setText(m_segment.label.text());
      updateGeometry();
      update();
    });
  }

  const QString& value() const { return m_segment.value; }

  QSize sizeHint() const override {
    const QFontMetricsF fm(labelFont());
    const qreal h = qMax<qreal>(UiScale::buttonHeight(this) - 8, fm.height() + 16);
    // Room for the check mark is counted even when unchecked, so selecting a segment does not
    // change its hint: a 60 px label asks for 60 + 18 + 40 = 118.
    return {static_cast<int>(std::ceil(fm.horizontalAdvance(text()) + kCheck + 40)), static_cast<int>(h)};
  }
  QSize minimumSizeHint() const override { return {72, sizeHint().height()}; }

 protected:
  void nextCheckState() override {}  // the owner moves the selection

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Outer edges are inset so the outline is not clipped; inner edges reach the widget's border
    // to meet the neighbour.
    const QRectF box = QRectF(rect()).adjusted(m_first ? 0.75 : 0, 0.75, m_last ? -0.75 : 0, -0.75);
    QPainterPath path;
    const qreal r = qMin(kRadius, box.height() / 2);
    path.addRoundedRect(box, r, r);
    // Square off the inner sides so the segments join.
    QPainterPath square;
    // A lone segment is both first and last, so neither strip is added and all four corners stay
    // round.
    if (!m_first) square.addRect(box.left(), box.top(), r, box.height());
    if (!m_last) square.addRect(box.right() - r, box.top(), r, box.height());
    path = path.united(square);
    const QColor primary = AppColors::color(AppColors::primary);
    const QColor fill = isChecked()
                            ? AppColors::color(AppColors::chipFill)
                            : (underMouse() ? BrandPaint::withOpacity(primary, 0.06) : AppColors::color(AppColors::surface));
    p.setPen(QPen(AppColors::color(AppColors::outline), 1));
    p.setBrush(fill);
    p.drawPath(path);
    if (hasFocus()) {
      p.setPen(QPen(primary, 2));
      p.setBrush(Qt::NoBrush);
      p.drawPath(path);
    }
    const QFont f = labelFont();
    const QFontMetricsF fm(f);
    const qreal checkW = isChecked() ? kCheck + 6 : 0;
    // The extra pixel keeps a fitting label from being elided by rounding. In a checked box 100
    // wide, the mark takes 24 and the label at most 100 - 16 - 24 = 60; the pair is centred, so it
    // starts 8 px from the edge.
    const qreal textW = qMin(fm.horizontalAdvance(text()) + 1, box.width() - 16 - checkW);
    const qreal left = box.center().x() - (checkW + textW) / 2;
    const QColor ink =
        isChecked() ? AppColors::color(AppColors::primaryInk) : AppColors::color(AppColors::onSurface);
    if (isChecked()) {
      AppIcons::check.paint(p, QRectF(left, box.center().y() - kCheck / 2, kCheck, kCheck), kCheck, ink);
    }
    BrandPaint::drawElided(p, QRectF(left + checkW, box.top(), textW, box.height()), text(), f, ink,
                           Qt::AlignLeft | Qt::AlignVCenter);
  }

 private:
  // Shared by sizeHint and paintEvent, so the label is measured in the font it is drawn in.
  QFont labelFont() const { return AppFonts::font(this, AppTypeRole{14, 600}); }

  Segment m_segment;
  bool m_first;
  bool m_last;
};

SegmentedChoice::SegmentedChoice(QList<Segment> segments, QString selected,
                                 std::function<void(const QString&)> onChosen, QWidget* parent)
    : QWidget(parent), m_onChosen(std::move(onChosen)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  for (int i = 0; i < segments.size(); ++i) {
    auto* button = new SegmentButton(segments[i], i == 0, i == segments.size() - 1, this);
    button->setObjectName(QStringLiteral("segment_") + segments[i].value);
    // Clicking the segment already selected does nothing, and an empty callback is allowed.
    connect(button, &QAbstractButton::clicked, this, [this, button] {
      if (button->value() != m_selected && m_onChosen) m_onChosen(button->value());
    });
    row->addWidget(button, 1);
    m_buttons << button;
  }
  // Must come after the loop, since it sets the check state on the buttons just made.
  setSelected(selected);
}

void SegmentedChoice::setSelected(const QString& value) {
  m_selected = value;
  // setChecked emits toggled but not clicked, so this never runs onChosen. A value that no segment
  // has leaves them all unchecked.
  for (SegmentButton* b : m_buttons) b->setChecked(b->value() == value);
}

QAbstractButton* SegmentedChoice::segmentButton(const QString& value) const {
  for (SegmentButton* b : m_buttons) {
    if (b->value() == value) return b;
  }
  return nullptr;
}

QStringList SegmentedChoice::values() const {
  QStringList out;
  for (SegmentButton* b : m_buttons) out << b->value();
  return out;
}

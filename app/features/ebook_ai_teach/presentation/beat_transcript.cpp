/*
 * Shows the beats of a lesson as a zig-zag list of cards and marks the current one. The model
 * supplies only a row count; the delegate reads the beats and the playback state straight from the
 * list, and measures and paints a row with the same helpers. setState swaps the state: a new index
 * starts a relayout and a fade between card looks, anything else only a repaint. scrollRowTo first
 * runs a pending relayout, so it can be called right after setState and still aim at the new
 * heights.
 */
#include "features/ebook_ai_teach/presentation/beat_transcript.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_tokens.h"
#include "features/ebook_ai_teach/presentation/beat_text.h"
#include "features/ebook_ai_teach/presentation/ebook_ai_teach_look.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kRowSideMargin = 8;
constexpr int kCardPadding = 14;
constexpr int kMinBadgeHeight = 26;
constexpr int kMinHeaderHeight = 34;
constexpr int kHeaderSpaceAbove = 16;
constexpr int kGapBelow = 10;
constexpr int kGapBelowCurrent = 18;
constexpr int kBoardPadding = 12;
constexpr qreal kLineHeight = 1.6;

AppIcon beatKindIcon(BeatKind kind) {
  switch (kind) {
    case BeatKind::book: return AppIcons::book;
    case BeatKind::explain: return AppIcons::school;
    case BeatKind::realLife: return AppIcons::house;
    case BeatKind::trick: return AppIcons::lightbulb;
    case BeatKind::mistake: return AppIcons::warning;
    case BeatKind::examTip: return AppIcons::star;
    case BeatKind::worked: return AppIcons::calculate;
    case BeatKind::practice: return AppIcons::edit;
    case BeatKind::summary: return AppIcons::checklist;
  }
  return AppIcons::book;
}

QColor beatInk(QRgb rgb, qreal opacity) {
  QColor c = AppColors::color(rgb);
  c.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
  return c;
}

// The card's look for a beat before, at or after the current one.
struct CardLook {
  qreal fill = 0.07;
  qreal borderWidth = 1;
  qreal borderOpacity = 0.22;
  qreal shadowOpacity = 0;
};

// Passed beats are the faintest, the current one the strongest with a shadow, and coming ones take
// the struct's defaults.
CardLook cardLook(int row, int current) {
  if (row == current) return {0.16, 2, 0.85, 0.30};
  if (row < current) return {0.04, 1, 0.22, 0};
  return {};
}

// Straight-line mix of each value: halfway (t = 0.5) from a coming to the current look the fill is
// 0.115 and the border 1.5 wide.
CardLook blendCardLook(const CardLook& a, const CardLook& b, qreal t) {
  const auto mix = [t](qreal x, qreal y) { return x + (y - x) * t; };
  return {mix(a.fill, b.fill), mix(a.borderWidth, b.borderWidth), mix(a.borderOpacity, b.borderOpacity),
          mix(a.shadowOpacity, b.shadowOpacity)};
}

bool startsConcept(const QList<Beat>& beats, int i) {
  return i == 0 || beats[i - 1].conceptIndex != beats[i].conceptIndex;
}

}  // namespace

QRgb beatKindColor(BeatKind kind) {
  switch (kind) {
    case BeatKind::book: return EbookTeachInk::book;
    case BeatKind::explain: return EbookTeachInk::explain;
    case BeatKind::realLife: return EbookTeachInk::realLife;
    case BeatKind::trick: return EbookTeachInk::trick;
    case BeatKind::mistake: return EbookTeachInk::mistake;
    case BeatKind::examTip: return EbookTeachInk::examTip;
    case BeatKind::worked: return EbookTeachInk::worked;
    case BeatKind::practice: return EbookTeachInk::practice;
    case BeatKind::summary: return EbookTeachInk::summary;
  }
  return EbookTeachInk::book;
}

BiText beatKindLabel(BeatKind kind) {
  switch (kind) {
    case BeatKind::book: return {QStringLiteral("From the book"), QStringLiteral("किताब से")};
    case BeatKind::explain: return {QStringLiteral("Teacher explains"), QStringLiteral("शिक्षक की व्याख्या")};
    case BeatKind::realLife: return {QStringLiteral("Real life"), QStringLiteral("वास्तविक जीवन")};
    case BeatKind::trick: return {QStringLiteral("Memory trick"), QStringLiteral("याद रखने की तरकीब")};
    case BeatKind::mistake: return {QStringLiteral("Common mistake"), QStringLiteral("सामान्य गलती")};
    case BeatKind::examTip: return {QStringLiteral("Exam tip"), QStringLiteral("परीक्षा टिप")};
    case BeatKind::worked: return {QStringLiteral("Worked example"), QStringLiteral("हल किया हुआ उदाहरण")};
    case BeatKind::practice: return {QStringLiteral("Practice"), QStringLiteral("अभ्यास")};
    case BeatKind::summary: return {QStringLiteral("Summary"), QStringLiteral("सारांश")};
  }
  return {};
}

// Holds no beat data: a row number is all the delegate needs to find its beat in the pack. The
// count is fixed at construction, so it must match the pack the list was made with.
class BeatTranscript::Model : public QAbstractListModel {
 public:
  Model(int rows, QObject* parent) : QAbstractListModel(parent), m_rows(rows) {}
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_rows; }
  QVariant data(const QModelIndex&, int) const override { return {}; }

 private:
  int m_rows;
};

// Lays out and paints one row; the same layout serves the row's height and its painting.
class BeatTranscript::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(BeatTranscript& list) : QStyledItemDelegate(&list), m_list(list) {}

  // Measures against the viewport's width because wrapping decides the height; the result is
  // rounded up so that no part of a pixel is cut off the row.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const int width = m_list.viewport()->width();
    return {width, static_cast<int>(std::ceil(_rowHeight(index.row(), width)))};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int i = index.row();
    const QList<Beat>& beats = m_list.m_pack.beats();
    const Beat& beat = beats[i];
    const BeatTranscriptState& state = m_list.m_state;
    const bool current = i == state.index;
    const QRect row = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // y walks down the row in the same steps _rowHeight adds up; a gap changed here must change
    // there too, or the card no longer fits its row.
    qreal y = row.top();
    if (startsConcept(beats, i)) {
      y += i == 0 ? 0 : kHeaderSpaceAbove;
      _paintConceptHeader(*p, beat, QRectF(row.left() + kRowSideMargin, y, row.width() - 2 * kRowSideMargin,
                                           _headerHeight()));
      y += _headerHeight();
    }
    const QRectF card = _cardRect(i, row.left(), y, row.width());
    const qreal t = m_list.m_look ? m_list.m_look->currentValue().toReal() : 1.0;
    // With m_fromIndex below 0 no fade is under way: both looks are then the same and t has no
    // effect.
    const CardLook look = blendCardLook(cardLook(i, m_list.m_fromIndex < 0 ? state.index : m_list.m_fromIndex),
                                cardLook(i, state.index), t);
    const QRgb kind = beatKindColor(beat.kind);
    // The height has to come from _cardHeight, as wrapping depends on the card width just settled.
    const qreal cardHeight = _cardHeight(i, card.width());
    const QRectF box(card.left(), card.top(), card.width(), cardHeight);
    if (look.shadowOpacity > 0.01) {
      // Four rounded rectangles, each reaching a pixel further out and all moved 2 pixels down,
      // overlap near the card and thin out away from it. For the current beat each has an opacity
      // of 0.30 / 6 = 0.05, so together they are densest close to the card.
      for (int s = 1; s <= 4; ++s) {
        QPainterPath shadow;
        shadow.addRoundedRect(box.adjusted(-s, -s + 2, s, s + 2), 14 + s, 14 + s);
        p->fillPath(shadow, beatInk(kind, look.shadowOpacity / 6.0));
      }
    }
    QPainterPath path;
    path.addRoundedRect(box, 14, 14);
    // The surface colour goes on first to cover the shadow lying under the box; the tint above it
    // is translucent and would let it show.
    p->fillPath(path, AppColors::color(AppColors::surface));
    p->fillPath(path, beatInk(kind, look.fill));
    p->setPen(QPen(beatInk(kind, look.borderOpacity), look.borderWidth));
    p->drawPath(path);

    // The badge and, at the line's end, the beat's sound mark.
    const QRectF inner = box.adjusted(kCardPadding, kCardPadding, -kCardPadding, -kCardPadding);
    const QFont badgeFont = _badgeFont();
    const qreal badgeHeight = _badgeHeight();
    const QString label = beatKindLabel(beat.kind).text();
    // The 44 covers the label's insets below, 30 for the icon and 10 at the end, with 4 to spare.
    const qreal badgeWidth = QFontMetricsF(badgeFont).horizontalAdvance(label) + 44;
    const QRectF badge(inner.left(), inner.top(), std::min(badgeWidth, inner.width()), badgeHeight);
    QPainterPath badgePath;
    badgePath.addRoundedRect(badge, badgeHeight / 2.0, badgeHeight / 2.0);
    p->fillPath(badgePath, AppColors::color(kind));
    const QColor white = AppColors::color(AppColors::onDark);
    beatKindIcon(beat.kind).paint(*p, QRectF(badge.left() + 6, badge.top(), 20, badgeHeight), 16, white);
    p->setFont(badgeFont);
    p->setPen(white);
    p->drawText(badge.adjusted(30, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, label);
    const QRectF mark(inner.right() - 24, inner.top(), 24, badgeHeight);
    if (!beat.audioPath) {
      AppIcons::volumeOff.paint(*p, mark, 20, beatInk(AppColors::secondaryText, 0.6));
    } else if (current && state.playing) {
      AppIcons::equalizer.paint(*p, mark, 22, AppColors::color(kind));
    }
    qreal ty = inner.top() + badgeHeight + 10;

    if (const std::optional<QString> board = _board(i)) {
      const QRectF chalk(inner.left(), ty, inner.width(), _boardHeight(*board, inner.width()));
      QPainterPath chalkPath;
      chalkPath.addRoundedRect(chalk, 10, 10);
      p->fillPath(chalkPath, AppColors::color(EbookTeachInk::chalkboard));
      p->setPen(QPen(AppColors::color(EbookTeachInk::chalkboardBorder), 2));
      p->drawPath(chalkPath);
      const QFont caption = _boardCaptionFont();
      p->setFont(caption);
      p->setPen(beatInk(EbookTeachInk::chalk, 0.8));
      const QRectF textBox = chalk.adjusted(kBoardPadding, kBoardPadding, -kBoardPadding, -kBoardPadding);
      p->drawText(textBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, _boardCaption());
      // The 6 below the caption is counted in _boardHeight as well; both must stay equal or the
      // board text no longer fits its box.
      const qreal captionHeight = QFontMetricsF(caption).height() + 6;
      p->setFont(_boardFont());
      p->setPen(AppColors::color(EbookTeachInk::chalk));
      p->drawText(textBox.adjusted(0, captionHeight, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                  *board);
      ty += chalk.height() + 10;
    }

    QColor ink = AppColors::color(current ? AppColors::onSurface : AppColors::secondaryText);
    if (i < state.index) ink.setAlphaF(0.7f);
    // Built again for drawing, at the same inner width _cardHeight used, so the lines break where
    // they were measured.
    std::unique_ptr<QTextLayout> text = _textLayout(i, inner.width());
    p->setPen(ink);
    text->draw(p, QPointF(inner.left(), ty));
    p->restore();
  }

 private:
  QFont _textFont(bool current) const {
    return AppFonts::font(&m_list, current ? AppType::bodyLarge.sized(21).weighted(600)
                                           : AppType::bodyLarge.sized(15).weighted(400));
  }
  QFont _boardCaptionFont() const { return AppFonts::font(&m_list, AppType::label); }
  QFont _boardFont() const { return AppFonts::font(&m_list, AppType::title.sized(22).weighted(300)); }
  static QString _boardCaption() {
    return QStringLiteral("📋 ") + ::tr(QStringLiteral("On the board — copy this"), QStringLiteral("बोर्ड पर — कॉपी में लिखो"));
  }

  // The board text of the current beat, when it has one.
  std::optional<QString> _board(int i) const {
    // Only the current row shows its board, so moving the index changes the height of the row left
    // as well as of the row entered.
    if (i != m_list.m_state.index) return std::nullopt;
    const std::optional<QString>& board = m_list.m_pack.beats()[i].boardText;
    if (!board || board->trimmed().isEmpty()) return std::nullopt;
    return board->trimmed();
  }
  qreal _boardHeight(const QString& board, qreal width) const {
    const qreal textWidth = width - 2 * kBoardPadding;
    // The tall rectangle leaves only the width to limit the text, so the result is the height
    // after wrapping.
    const QRectF text = QFontMetricsF(_boardFont())
                            .boundingRect(QRectF(0, 0, textWidth, 100000), Qt::AlignLeft | Qt::TextWordWrap, board);
    return 2 * kBoardPadding + QFontMetricsF(_boardCaptionFont()).height() + 6 + text.height();
  }

  // Gives the card's left, top and width with a height of 0. Each row is narrowed by kZigZag on
  // one side only, so cards in the same list are equally wide; 40 is the floor when the list is
  // too narrow.
  QRectF _cardRect(int i, qreal left, qreal top, qreal width) const {
    // The rows zig-zag: odd rows stand in from the left, even rows from the right.
    const qreal l = left + kRowSideMargin + (i % 2 == 1 ? kZigZag : 0);
    const qreal r = left + width - kRowSideMargin - (i % 2 == 0 ? kZigZag : 0);
    return {l, top, std::max<qreal>(40, r - l), 0};
  }

  // The beat's text with its bold runs and, on the current beat while playing, the spoken sentence.
  std::unique_ptr<QTextLayout> _textLayout(int i, qreal width) const {
    const Beat& beat = m_list.m_pack.beats()[i];
    const BeatTranscriptState& state = m_list.m_state;
    const bool current = i == state.index;
    const QList<beat_text::Segment> segments = beat_text::segments(beat.text, beat_text::onePerLine(beat.kind));
    QString plain;
    for (const beat_text::Segment& s : segments) plain += s.piece;
    const bool lit = current && state.playing && state.highlight.first >= 0 &&
                     state.highlight.second > state.highlight.first;
    const int hs = lit ? state.highlight.first : -1;
    const int he = lit ? state.highlight.second : -1;
    QList<QTextLayout::FormatRange> formats;
    int offset = 0;
    const QRgb kind = beatKindColor(beat.kind);
    for (const beat_text::Segment& s : segments) {
      const int a = offset;
      const int b = offset + static_cast<int>(s.piece.size());
      offset = b;
      // A segment under the spoken range is cut in three, each part keeping the segment's weight.
      QList<int> cuts{a};
      // hs comes before he, so the cuts stay in rising order. A segment at 10 to 30 under the
      // range 15 to 22 is cut at 10, 15, 22 and 30; under 5 to 22 only at 10, 22 and 30.
      if (lit && hs > a && hs < b) cuts.append(hs);
      if (lit && he > a && he < b) cuts.append(he);
      cuts.append(b);
      for (qsizetype c = 0; c + 1 < cuts.size(); ++c) {
        QTextCharFormat format;
        if (s.bold) {
          format.setFontWeight(QFont::Bold);
          format.setForeground(AppColors::color(kind));
        }
        const bool spoken = lit && cuts[c] >= hs && cuts[c + 1] <= he;
        if (spoken) format.setBackground(AppColors::color(EbookTeachInk::spoken));
        if (s.bold || spoken) formats.append({cuts[c], cuts[c + 1] - cuts[c], format});
      }
    }
    // A line feed is a paragraph break to the text engine; inside one layout it is a line separator.
    plain.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(plain, _textFont(current));
    // The replacement above is one character for one, so the offsets in formats still fit.
    layout->setFormats(formats);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(textOption);
    const QFont font = _textFont(current);
    const qreal advance = kLineHeight * QFontInfo(font).pixelSize();
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
      line.setLineWidth(width);
      line.setPosition(QPointF(0, y + std::max<qreal>(0, (advance - line.height()) / 2)));
      y += std::max(advance, line.height());
    }
    layout->endLayout();
    m_lastTextHeight = y;
    return layout;
  }

  // Adds up the parts that paint draws from top to bottom. With a badge 26 high, no board and 48
  // of text it gives 28 + 26 + 10 + 48 = 112.
  qreal _cardHeight(int i, qreal cardWidth) const {
    const qreal innerWidth = cardWidth - 2 * kCardPadding;
    qreal h = 2 * kCardPadding + _badgeHeight() + 10;
    if (const std::optional<QString> board = _board(i)) h += _boardHeight(*board, innerWidth) + 10;
    // The layout is thrown away; the call is made for m_lastTextHeight, which must be read before
    // the next _textLayout call overwrites it.
    _textLayout(i, innerWidth);
    return h + m_lastTextHeight;
  }

  qreal _rowHeight(int i, int width) const {
    const QList<Beat>& beats = m_list.m_pack.beats();
    if (i < 0 || i >= beats.size()) return 0;
    qreal h = 0;
    // Row 0 has no space above its header; a later row that opens a concept adds 16 and, at the
    // least, 34 before its card.
    if (startsConcept(beats, i)) h += (i == 0 ? 0 : kHeaderSpaceAbove) + _headerHeight();
    const QRectF card = _cardRect(i, 0, 0, width);
    h += _cardHeight(i, card.width());
    h += i == m_list.m_state.index ? kGapBelowCurrent : kGapBelow;
    if (i == beats.size() - 1) h += kEndSpace;
    return h;
  }

  void _paintConceptHeader(QPainter& p, const Beat& beat, const QRectF& box) const {
    const QColor primary = AppColors::color(AppColors::primary);
    p.fillRect(QRectF(box.left(), box.center().y() - 10, 4, 20), primary);
    const int total = static_cast<int>(m_list.m_pack.concepts().size());
    const QString chip = ::tr(QStringLiteral("Topic "), QStringLiteral("विषय ")) +
                         QString::number(beat.conceptIndex + 1) + QLatin1Char('/') + QString::number(total);
    const QFont chipFont = _chipFont();
    const qreal chipWidth = QFontMetricsF(chipFont).horizontalAdvance(chip) + 20;
    const qreal chipHeight = QFontMetricsF(chipFont).height() + 8;
    const QRectF chipBox(box.right() - chipWidth, box.center().y() - chipHeight / 2, chipWidth, chipHeight);
    QPainterPath chipPath;
    chipPath.addRoundedRect(chipBox, chipHeight / 2, chipHeight / 2);
    p.fillPath(chipPath, AppColors::color(AppColors::chipFill));
    p.setFont(chipFont);
    p.setPen(primary);
    p.drawText(chipBox, Qt::AlignCenter, chip);
    const QFont titleFont = _titleFont();
    p.setFont(titleFont);
    // The title starts 12 in and stops 8 short of the chip, which together make the 20; what does
    // not fit is elided.
    const QRectF titleBox(box.left() + 12, box.top(), box.width() - chipWidth - 20, box.height());
    const QString title = QString::number(beat.conceptIndex + 1) + QStringLiteral(". ") + beat.conceptName;
    p.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(titleFont).elidedText(title, Qt::ElideRight, titleBox.width()));
  }

  // The badge line and the concept header grow with the type of the display mode.
  qreal _badgeHeight() const {
    return std::max<qreal>(kMinBadgeHeight, QFontMetricsF(_badgeFont()).height() + 8);
  }
  qreal _headerHeight() const {
    return std::max<qreal>(kMinHeaderHeight, QFontMetricsF(_titleFont()).height() + 12);
  }
  QFont _badgeFont() const { return AppFonts::font(&m_list, AppType::label.weighted(700)); }
  QFont _titleFont() const { return AppFonts::font(&m_list, AppType::title.sized(16).weighted(800)); }
  QFont _chipFont() const { return AppFonts::font(&m_list, AppType::caption.weighted(700)); }

  BeatTranscript& m_list;
  // Height of the text laid out by the latest _textLayout call, whichever row that was; mutable
  // because the const measuring and painting methods both lead to writing it.
  mutable qreal m_lastTextHeight = 0;
};

BeatTranscript::BeatTranscript(LessonPack pack, QWidget* parent) : QListView(parent), m_pack(std::move(pack)) {
  setObjectName(QStringLiteral("ebookTranscript"));
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  // Pixel steps are needed because scrollRowTo and m_scroll reckon the bar's value in pixels, not
  // in rows.
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setUniformItemSizes(false);
  setResizeMode(QListView::Adjust);
  setMouseTracking(false);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, AppColors::color(AppColors::surface));
  setPalette(pal);
  m_model = new Model(static_cast<int>(m_pack.beats().size()), this);
  m_delegate = new Delegate(*this);
  setItemDelegate(m_delegate);
  setModel(m_model);
  m_look = new QVariantAnimation(this);
  m_look->setStartValue(0.0);
  m_look->setEndValue(1.0);
  m_look->setDuration(kLookMs);
  m_look->setEasingCurve(QEasingCurve::OutCubic);
  // The fade only repaints: no height depends on its progress, so the rows are not laid out again
  // at each step.
  connect(m_look, &QVariantAnimation::valueChanged, viewport(), [this] { viewport()->update(); });
  connect(m_look, &QVariantAnimation::finished, this, [this] { m_fromIndex = -1; });
  m_scroll = new QVariantAnimation(this);
  connect(m_scroll, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { verticalScrollBar()->setValue(v.toInt()); });
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { emit beatTapped(index.row()); });
}

BeatTranscript::~BeatTranscript() = default;

void BeatTranscript::setState(const BeatTranscriptState& state) {
  if (state == m_state) return;
  const bool moved = state.index != m_state.index;
  if (moved) {
    // Taken before m_state is overwritten, as it is the row the fade starts from. The stop matters
    // too: start() does nothing on a running animation, so a quick second move would not fade from
    // the beginning.
    m_fromIndex = m_state.index;
    m_look->stop();
  }
  m_state = state;
  // The current row is taller (larger type, the board): the rows' heights change with it.
  if (moved) {
    scheduleDelayedItemsLayout();
    m_look->start();
  }
  // Covers a new highlight or playing flag, which change the painting but not the heights.
  viewport()->update();
}

// The rectangle is in viewport coordinates and shifts with scrolling; a row out of range gives a
// null one, which rowOnScreen then finds to touch nothing.
QRect BeatTranscript::rowRect(int i) const {
  if (i < 0 || i >= m_model->rowCount({})) return {};
  return visualRect(m_model->index(i));
}

bool BeatTranscript::rowOnScreen(int i) const {
  return rowRect(i).intersects(viewport()->rect());
}

int BeatTranscript::visibleHeight() const {
  return viewport()->height();
}

// During an animated scroll this answers with where it will end, not with the point it is passing.
int BeatTranscript::scrollTarget() const {
  if (m_scroll->state() == QAbstractAnimation::Running) return m_scroll->endValue().toInt();
  return verticalScrollBar()->value();
}

void BeatTranscript::scrollRowTo(int i, double alignment, int durationMs, QEasingCurve curve) {
  if (i < 0 || i >= m_model->rowCount({})) return;
  // A layout asked for by setState may still be waiting; without running it now the row's place
  // and the bar's maximum would be the old ones.
  const_cast<BeatTranscript*>(this)->executeDelayedItemsLayout();
  QScrollBar* bar = verticalScrollBar();
  const QRect row = rowRect(i);
  // Adding the scroll position turns the viewport coordinate into one counted from the top of the
  // content.
  const int top = row.top() + bar->value();
  // Alignment 0 puts the row's top at the top of the view, 1 its bottom at the bottom. With top
  // 1000, a view of 600 and a row of 200, 0.5 gives 1000 - 0.5 * 400 = 800. The clamp keeps rows
  // near either end within what the bar can reach.
  const int target =
      std::clamp(static_cast<int>(std::lround(top - alignment * (viewport()->height() - row.height()))),
                 bar->minimum(), bar->maximum());
  // An earlier scroll still running would go on writing its own values over the new position.
  m_scroll->stop();
  if (durationMs <= 0 || target == bar->value()) {
    bar->setValue(target);
    return;
  }
  m_scroll->setStartValue(bar->value());
  m_scroll->setEndValue(target);
  m_scroll->setDuration(durationMs);
  m_scroll->setEasingCurve(curve);
  m_scroll->start();
}

void BeatTranscript::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  // Another width wraps the texts anew, so the heights from sizeHint are out of date.
  scheduleDelayedItemsLayout();
}

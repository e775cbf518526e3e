/*
 * Shows the runtime state as a column of plain text labels on a rounded card. The constructor
 * creates the labels once; after that a state change or a new frame rate leads to rebuild(), which
 * reads the current state, has linesFor() turn it into texts and writes them into the existing
 * labels. linesFor() and highlightText() are static and depend on their arguments alone.
 */
#include "features/chapter_player/presentation/runtime_debug_panel.h"

#include "core/platform/resident_memory.h"
#include "core/theme/app_tokens.h"
#include "features/chapter_player/presentation/chapter_player_look.h"
#include "features/chapter_player/runtime/state/runtime_providers.h"
#include "kit/format.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Must equal the number of texts linesFor() returns: a further text would get no label, and a
// label without a text would be left blank.
constexpr int kDebugLines = 10;
constexpr qreal kDebugFontPx = 11;

QFont debugFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(static_cast<int>(kDebugFontPx));
  return font;
}

QLabel* debugLabel(QWidget* parent, QRgb ink) {
  auto* label = new QLabel(parent);
  // Chapter names and ids come from the package; plain text keeps QLabel from reading markup in
  // them.
  label->setTextFormat(Qt::PlainText);
  label->setFont(debugFont());
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, QColor::fromRgba(ink));
  label->setPalette(pal);
  return label;
}

QString orDash(const std::optional<QString>& value) {
  return value ? *value : QStringLiteral("—");
}

}  // namespace

RuntimeDebugPanel::RuntimeDebugPanel(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("runtimeDebugPanel"));
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s);
  column->setSpacing(AppSpace::hair);
  for (int i = 0; i < kDebugLines; ++i) {
    m_labels.append(debugLabel(this, ChapterPlayerInk::debugText));
    column->addWidget(m_labels.last());
  }
  m_errorLine = debugLabel(this, ChapterPlayerInk::redAccent);
  m_errorLine->setObjectName(QStringLiteral("runtimeDebugError"));
  column->addWidget(m_errorLine);
  kit::subscribe(this, &container.read(runtimeStateProvider), [this] { rebuild(); });
  // Fills the labels at construction, without waiting for a state change.
  rebuild();
}

QString RuntimeDebugPanel::highlightText(const HighlightFrame& frame) {
  // The word wins over the sentence: a word with 3 sentence rectangles reads "word+3 rects".
  // Formula and diagram rectangles do not count here.
  if (frame.wordRect) return QStringLiteral("word+%1 rects").arg(frame.sentenceRects.size());
  if (!frame.sentenceRects.isEmpty()) return QStringLiteral("sentence");
  return QStringLiteral("none");
}

QStringList RuntimeDebugPanel::linesFor(const SmartBoardRuntimeState& state, double fps, qint64 residentBytes) {
  // The package, playback, timeline and highlight parts must be set before the call;
  // package.package alone may be null and then reads as a dash.
  const PackageState& package = *state.package;
  const PlaybackState& playback = *state.playback;
  const TimelineState& timeline = *state.timeline;
  const QString chapter = package.package ? package.package->metadata().chapter : QStringLiteral("—");
  // Memory is divided by 1048576, so 209715200 resident bytes read as 200 MB.
  return {
      QStringLiteral("Package: ") + chapter,
      QStringLiteral("Sentence: ") + orDash(timeline.sentenceId),
      QStringLiteral("Word: ") + orDash(timeline.wordId),
      QStringLiteral("Page: %1").arg(timeline.page),
      QStringLiteral("Voice: ") + runtimePlaybackName(playback.status),
      QStringLiteral("Speed: ") + kit::shortestDouble(playback.speed) + QLatin1Char('x'),
      QStringLiteral("Highlight: ") + highlightText(*state.highlight),
      QStringLiteral("Progress: %1/%2").arg(timeline.sentenceIndex + 1).arg(timeline.sentenceCount),
      QStringLiteral("FPS: ") + kit::fixed(fps, 0),
      QStringLiteral("Memory: ") + kit::fixed(static_cast<double>(residentBytes) / 1048576.0, 0) +
          QStringLiteral(" MB"),
  };
}

void RuntimeDebugPanel::setFrameRate(double fps) {
  // NaN would pass through std::clamp unchanged, so a rate that is not finite becomes 0 first; 150
  // becomes 120.
  m_fps = std::isfinite(fps) ? std::clamp(fps, 0.0, 120.0) : 0.0;
  rebuild();
}

QStringList RuntimeDebugPanel::lines() const {
  QStringList out;
  for (const QLabel* label : m_labels) out << label->text();
  // isVisibleTo() asks about the line relative to the panel, so the answer holds while the panel
  // itself is hidden.
  if (m_errorLine->isVisibleTo(this)) out << m_errorLine->text();
  return out;
}

void RuntimeDebugPanel::rebuild() {
  const SmartBoardRuntimeState& state = m_container.read(runtimeStateProvider).state();
  const QStringList texts = linesFor(state, m_fps, residentMemoryBytes());
  for (int i = 0; i < m_labels.size(); ++i) m_labels[i]->setText(texts.value(i));
  m_errorLine->setText(QStringLiteral("STATUS: ERROR"));
  m_errorLine->setVisible(state.playback->status == RuntimePlayback::error);
  // New texts and the error line coming or going change the size the column needs.
  adjustSize();
}

void RuntimeDebugPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()), AppRadius::s, AppRadius::s);
  p.fillPath(card, QColor::fromRgba(ChapterPlayerInk::debugCard));
}

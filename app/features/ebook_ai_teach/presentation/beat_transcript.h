#pragma once

#include "core/l10n/bi_text.h"
#include "features/ebook_ai_teach/presentation/lesson_pack.h"

#include <QEasingCurve>
#include <QListView>
#include <QRgb>

#include <utility>

class QVariantAnimation;

// The badge of a kind of passage: its colour and its label in both languages.
QRgb beatKindColor(BeatKind kind);
BiText beatKindLabel(BeatKind kind);

// What the transcript shows of the lesson now.
struct BeatTranscriptState {
  int index = 0;
  bool playing = false;
  std::pair<int, int> highlight{-1, -1};
  bool operator==(const BeatTranscriptState&) const = default;
};

// The lesson's beats as a scrolling list, one row per beat, each under its concept's header where a new
// concept starts. Rows are painted only when on screen, their texts laid out with text formats (bold runs
// in the kind's colour, the spoken sentence on yellow), never as HTML. A tap on a row asks for its beat.
class BeatTranscript : public QListView {
  Q_OBJECT
 public:
  static constexpr int kZigZag = 18;
  static constexpr int kEndSpace = 40;
  static constexpr int kLookMs = 240;

  explicit BeatTranscript(LessonPack pack, QWidget* parent = nullptr);
  ~BeatTranscript() override;

  const LessonPack& pack() const { return m_pack; }
  const BeatTranscriptState& state() const { return m_state; }
  void setState(const BeatTranscriptState& state);

  // The row of beat i in the viewport's coordinates; empty when i is out of range.
  QRect rowRect(int i) const;
  // Some of the row lies inside the visible part of the list.
  bool rowOnScreen(int i) const;
  int visibleHeight() const;
  // Scrolls so that the row of beat i stands at `alignment` (0: its top at the top, 1: its bottom at the
  // bottom) over `durationMs` (0: at once).
  void scrollRowTo(int i, double alignment, int durationMs, QEasingCurve curve);
  // The scroll position the animations are heading for, or the position when none runs.
  int scrollTarget() const;

 signals:
  void beatTapped(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Model;
  class Delegate;

  const LessonPack m_pack;
  BeatTranscriptState m_state;
  int m_fromIndex = -1;  // the beat that was current before the look began to move
  Model* m_model = nullptr;
  Delegate* m_delegate = nullptr;
  QVariantAnimation* m_look = nullptr;
  QVariantAnimation* m_scroll = nullptr;
};

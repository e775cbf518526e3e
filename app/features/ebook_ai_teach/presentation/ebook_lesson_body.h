#pragma once

#include "core/l10n/bi_text.h"
#include "core/theme/app_icon.h"
#include "shared/widgets/icon_button.h"

#include <QAbstractButton>
#include <QPointer>
#include <QRgb>
#include <QWidget>

#include <functional>
#include <optional>

namespace engine {
class PdfPageView;
}
class AppText;
class BeatTranscript;
class DigitalWhiteboard;
class EbookAiTeachWidget;
class QMenu;
class QSlider;
class QStackedLayout;
class VolumeControl;

// The screen of an e-book lesson: the audio banner, the PDF with its pen layer beside (or above) the
// transcript, the waiting-quiz banner and the transport bar. The view shows one inside itself and, in
// full screen, a second one over the window; while that copy shows, the inner one keeps its banners and
// transport bar and leaves its two panes empty.
class EbookLessonBody : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSideBySideWidth = 900;
  static constexpr int kHandleWidth = 10;
  static constexpr double kAlignCurrentRow = 0.32;

  EbookLessonBody(EbookAiTeachWidget& view, bool isFullscreenCopy, QWidget* parent = nullptr);
  ~EbookLessonBody() override;

  bool isFullscreenCopy() const { return m_copy; }
  // Whether the panes stand side by side (else stacked), and where each one is.
  bool isSideBySide() const;
  QRect pdfPaneRect() const;
  QRect transcriptPaneRect() const;
  QWidget* handle() const { return m_handle; }
  // Whether the two panes show their content (they stay empty under the full-screen copy).
  bool panesShown() const;

  QWidget* audioBanner() const { return m_audioBanner; }
  AppText* audioBannerText() const { return m_audioText; }
  QWidget* quizBanner() const { return m_quizBanner; }
  QWidget* quizBannerClose() const { return m_quizClose; }
  QWidget* transportBar() const { return m_transport; }
  engine::PdfPageView* pdfView() const { return m_pdfView; }
  DigitalWhiteboard* penLayer() const { return m_penLayer; }
  IconButton* penButton() const { return m_penButton; }
  AppText* pageBadge() const { return m_pageBadge; }
  BeatTranscript* transcript() const { return m_transcript; }
  QString counterText() const;
  QSlider* slider() const { return m_slider; }
  QAbstractButton* playButton() const { return m_play; }
  IconButton* previousButton() const { return m_previous; }
  IconButton* nextButton() const { return m_next; }
  IconButton* restartButton() const { return m_restart; }
  IconButton* previousChapterButton() const { return m_previousChapter; }
  IconButton* nextChapterButton() const { return m_nextChapter; }
  IconButton* revisionButton() const { return m_revision; }
  IconButton* fullscreenButton() const { return m_fullscreen; }
  QAbstractButton* speedChip() const { return m_speed; }
  VolumeControl* volumeControl() const { return m_volume; }

  // The speeds of the speed menu, and the text of one ("0.75×", "1×").
  static QList<double> speeds();
  static QString speedText(double speed);
  // Opens the speed menu at the chip; a test picks from it.
  QMenu* openSpeedMenu();

  void scrollTranscriptTo(int index);
  // While the sentence at `share` (0 to 1) of a tall current row is spoken, moves that part into view.
  void followLongRow(int index, double share);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* _buildPdfPane();
  QWidget* _buildTranscriptPane();
  QWidget* _buildTransport();
  void _refresh();
  void _layoutPanes();
  void _layoutPdfLayers();
  void _makePenLayer();

  EbookAiTeachWidget& m_view;
  const bool m_copy;
  bool m_penLayerDrawing = false;

  QWidget* m_audioBanner = nullptr;
  AppText* m_audioText = nullptr;
  QWidget* m_panes = nullptr;
  QWidget* m_pdfPane = nullptr;
  QStackedLayout* m_pdfStack = nullptr;
  QWidget* m_pdfEmpty = nullptr;
  QWidget* m_pdfLive = nullptr;
  QWidget* m_handle = nullptr;
  QWidget* m_divider = nullptr;
  QWidget* m_transcriptPane = nullptr;
  QStackedLayout* m_transcriptStack = nullptr;
  QWidget* m_transcriptEmpty = nullptr;
  QWidget* m_transcriptLive = nullptr;
  engine::PdfPageView* m_pdfView = nullptr;
  AppText* m_pageBadge = nullptr;
  DigitalWhiteboard* m_penLayer = nullptr;
  IconButton* m_penButton = nullptr;
  AppText* m_counter = nullptr;
  BeatTranscript* m_transcript = nullptr;
  QWidget* m_quizBanner = nullptr;
  QWidget* m_quizClose = nullptr;
  QWidget* m_transport = nullptr;
  QSlider* m_slider = nullptr;
  bool m_settingSlider = false;
  QAbstractButton* m_play = nullptr;
  IconButton* m_previous = nullptr;
  IconButton* m_next = nullptr;
  IconButton* m_restart = nullptr;
  IconButton* m_previousChapter = nullptr;
  IconButton* m_nextChapter = nullptr;
  IconButton* m_revision = nullptr;
  IconButton* m_fullscreen = nullptr;
  QAbstractButton* m_speed = nullptr;
  VolumeControl* m_volume = nullptr;
  int m_dragStartX = 0;
  double m_dragStartRatio = 0;
};

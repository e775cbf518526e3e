#pragma once

#include "engine/plugins/media_engine.h"
#include "features/content/domain/chapter_content.h"
#include "features/whiteboard/domain/whiteboard_controller.h"
#include "kit/clock.h"

#include "shared/widgets/page_states.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace kit {
class ProviderContainer;
}
class AnnotationToolbar;
class DigitalWhiteboard;
class QStackedLayout;
class IconButton;
class QToolButton;

// What the owner of an offline player wires: each chapter button shows only when its callback is given.
struct OfflineVideoPlayerOptions {
  std::function<void()> onVideoEnd{};  // once, when the last part has played to its end
  std::function<void()> onNextChapter{};
  std::function<void()> onPreviousChapter{};
  std::function<void()> onChapterDone{};
  // Start the part it opens at once, without the start veil.
  bool autoPlay = false;
  // Where the resume point is kept; the chapter's id when not given.
  std::optional<QString> resumeKey{};
};

// Plays the video parts of one chapter from local files, one after the other: resumes at the stored part
// and second, stores the resume point every 3 s, counts watched time, lets the teacher draw on the
// video, and keeps only one offline video playing in the whole program.
class OfflineVideoPlayer : public QWidget {
  Q_OBJECT
 public:
  using Options = OfflineVideoPlayerOptions;
  static constexpr std::chrono::milliseconds kSaveInterval{3000};
  static constexpr std::chrono::milliseconds kFlashTime{600};
  static constexpr int kTopBand = 44;     // free of the tap area: the control bar
  static constexpr int kBottomBand = 56;  // free of the tap area: the standard controls
  static constexpr double kSpeeds[] = {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0};

  OfflineVideoPlayer(kit::ProviderContainer& container, std::optional<ChapterContent> chapter,
                     Options options = {}, QWidget* parent = nullptr);
  ~OfflineVideoPlayer() override;

  // The owner shows another chapter: a different id opens that chapter's stored part with the same
  // media player, speed and drawing; the same id changes nothing.
  void setChapter(std::optional<ChapterContent> chapter);

  const std::optional<ChapterContent>& chapter() const { return m_chapter; }
  QString videoKey() const;
  bool isReady() const { return m_ready; }
  bool isLoading() const { return m_loading; }
  bool isStarted() const { return m_started; }
  bool isDrawing() const { return m_drawing; }
  bool isFlashShown() const { return m_flashShown; }
  std::optional<QString> message() const { return m_message; }
  int partIndex() const { return m_partIndex; }
  int partCount() const { return static_cast<int>(m_parts.size()); }
  double speed() const { return m_speed; }
  // The badge text ("Part 1/2"), empty for a one-part chapter.
  QString partBadgeText() const;
  // "1.0x", "0.75x".
  static QString speedText(double speed);

  // Null without a media engine on this host.
  engine::MediaPlayer* mediaPlayer() const { return m_player; }
  WhiteboardController& annotationController() const { return *m_annotations; }

  // What the layers do on a tap.
  void startFromVeil();
  void togglePlayPause();
  void setSpeed(double speed);
  void setDrawing(bool on);

  // Layers, for whoever looks at the screen: null while not shown.
  QWidget* videoOutput() const { return m_output; }
  QWidget* tapArea() const;
  QWidget* startVeil() const;
  QWidget* partBadge() const;
  QWidget* flashCircle() const;
  QWidget* controlBar() const { return m_controlBar; }
  DigitalWhiteboard* drawingLayer() const { return m_drawingLayer; }
  AnnotationToolbar* annotationToolbar() const { return m_annotationToolbar; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Stage;

  void _openStoredPart();
  void _initPlayer(int index, bool autoContinue = false);
  void _fail(const QString& error);
  void _showMessage(const QString& message);
  void _saveTick();
  void _onCompleted(bool completed);
  void _onPlaying(bool playing);
  void _flash(bool playing);
  void _refresh();
  void _layoutStage();
  void _buildControlBar();
  void _refreshControlBar();

  kit::ProviderContainer& m_container;
  std::optional<ChapterContent> m_chapter;
  Options m_options;
  QStringList m_parts;

  QPointer<engine::MediaPlayer> m_player;
  QPointer<WhiteboardController> m_annotations;

  bool m_ready = false;
  bool m_loading = false;
  bool m_endHandled = false;
  bool m_drawing = false;
  bool m_started = false;
  bool m_wasPlaying = false;
  bool m_flashShown = false;
  bool m_flashPlaying = true;
  std::optional<QString> m_message;
  int m_partIndex = 0;
  double m_speed = 1.0;

  QStackedLayout* m_pages = nullptr;
  PageStates m_states;
  Stage* m_stage = nullptr;
  QWidget* m_output = nullptr;
  QWidget* m_tapArea = nullptr;
  QWidget* m_flashCircle = nullptr;
  QWidget* m_badge = nullptr;
  class Notice* m_silentNotice = nullptr;
  QWidget* m_veil = nullptr;
  DigitalWhiteboard* m_drawingLayer = nullptr;
  QWidget* m_controlBar = nullptr;
  IconButton* m_drawButton = nullptr;
  IconButton* m_undoButton = nullptr;
  IconButton* m_clearButton = nullptr;
  QToolButton* m_speedButton = nullptr;
  AnnotationToolbar* m_annotationToolbar = nullptr;

  kit::TimerHandle m_saveTimer;
  kit::TimerHandle m_flashTimer;
};

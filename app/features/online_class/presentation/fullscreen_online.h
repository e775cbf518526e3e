#pragma once

#include "features/content/domain/chapter_content.h"
#include "features/online_class/data/online_class_link_service.h"
#include "features/online_class/presentation/fullscreen_player_frame.h"
#include "features/online_class/presentation/yt_playback.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace kit {
class ProviderContainer;
}
class PlayerControlBar;
class PlayerStage;
class WhiteboardController;
class DigitalWhiteboard;
class AppText;

// The online lesson in full screen, laid over the whole window above the classroom. It plays the
// chapter's saved links with its own page server, control bar and pen layer, and at the ends of a
// chapter moves on to the neighbouring link-only chapter of the same class and subject. The remote's
// back closes it; the embedded player below is told nothing and stays paused.
class FullscreenOnline : public FullscreenPlayerFrame {
  Q_OBJECT
 public:
  FullscreenOnline(kit::ProviderContainer& container, ChapterContent chapter, std::function<void()> onNextChapter,
                   QWidget* parent = nullptr);

  const ChapterContent& chapter() const { return m_chapter; }
  const QList<ChapterContent>& chapters() const { return m_chapters; }
  const QStringList& links() const { return m_links; }
  int partIndex() const { return m_partIndex; }
  std::optional<QString> videoId() const { return m_videoId; }
  QString error() const { return m_error; }
  bool isPlaying() const { return m_playback.playing; }
  bool isPenOn() const { return m_penOn; }
  bool isServerReady() const { return m_serverReady; }
  double position() const { return m_playback.position; }
  QString positionKey() const;
  QUrl pageAddress() const;
  // The label at the top left: class › subject › chapter.
  QString titleText() const;

  PlayerControlBar* controlBar() const { return m_controlBar; }
  DigitalWhiteboard* whiteboard() const { return m_whiteboard; }
  QWidget* messageText() const { return m_message; }

  void play();
  void pause();
  void togglePlay();
  void previous();
  void next();
  void loadPart(int index);
  void gotoChapter(int step);
  void seekPreview(double seconds);
  void seekCommit(double seconds);
  void applyVolume(int volume);
  void applyQuality(const QString& code);
  void togglePen();
  void openSettings();
  bool onRemote(RemoteAction action) override;

 private:
  void _load();
  void _rebuild();
  void _buildPlayer();
  void _refreshPlayer();
  void _layout();
  void _onPos(const YtPosReport& report);
  void _onState(int state);
  void _onEnded();
  void _runScript(const QString& script);

  kit::ProviderContainer& m_container;
  ChapterContent m_chapter;
  std::function<void()> m_onNextChapter;
  OnlineClassLinkService m_linkService;
  QList<ChapterContent> m_chapters;
  bool m_serverReady = false;
  QStringList m_links;
  int m_partIndex = 0;
  std::optional<QString> m_videoId;
  QString m_error;  // "", "no_link" or "bad_link"
  bool m_penOn = false;
  YtPlayback m_playback;

  QWidget* m_body = nullptr;  // the message, the ring or the player
  QWidget* m_message = nullptr;
  PlayerStage* m_stage = nullptr;
  QWidget* m_bigPlay = nullptr;
  QWidget* m_topStrip = nullptr;
  AppText* m_title = nullptr;
  QWidget* m_partPicker = nullptr;
  PlayerControlBar* m_controlBar = nullptr;
  QWidget* m_penButtons = nullptr;
  WhiteboardController* m_whiteboardController = nullptr;
  DigitalWhiteboard* m_whiteboard = nullptr;
};

// Opens the full-screen view over the whole window of `context`, above everything on it; null
// without a window.
FullscreenOnline* openFullscreenOnline(QWidget* context, kit::ProviderContainer& container,
                                       const ChapterContent& chapter, std::function<void()> onNextChapter);

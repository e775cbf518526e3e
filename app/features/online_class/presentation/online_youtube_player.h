#pragma once

#include "features/content/domain/chapter_content.h"
#include "features/online_class/data/online_class_link_service.h"
#include "features/online_class/presentation/yt_playback.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace kit {
class ProviderContainer;
}
namespace engine {
class WebView;
}
enum class RemoteAction;
class YtPageServer;
class PlayerControlBar;
class PlayerStage;
class WhiteboardController;
class DigitalWhiteboard;
class FullscreenOnline;

// What the teaching area does for the online player.
struct OnlinePlayerActions {
  std::function<void()> onNextChapter;
  std::function<void()> onPreviousChapter;
  std::function<void()> onOfflineClass;
  std::function<void()> onEbook;
};

// The teaching area's player of the online class: it plays the chapter's saved video links one part
// at a time in an embedded web view showing the page of its own loopback page server, with its own
// controls laid over the video (big play button, part picker, control bar), a pen that draws over a
// still frame of the video, and a full-screen view. With nothing to play it shows a branded panel
// saying why. It remembers each part's position, answers the classroom remote and, while the
// internet is away, waits for it and then starts the chapter again.
class OnlineYoutubePlayer : public QWidget {
  Q_OBJECT
 public:
  // What the player shows, decided in this order.
  enum class Shown { noChapter, offline, preparing, noLink, badLink, player };

  OnlineYoutubePlayer(kit::ProviderContainer& container, std::optional<ChapterContent> chapter,
                      OnlinePlayerActions actions, QWidget* parent = nullptr);
  ~OnlineYoutubePlayer() override;

  // Another chapter loads from its first part; the same chapter id keeps everything.
  void setChapter(std::optional<ChapterContent> chapter);

  Shown shown() const { return m_shown; }
  const QStringList& links() const { return m_links; }
  int partIndex() const { return m_partIndex; }
  std::optional<QString> videoId() const { return m_videoId; }
  bool isPlaying() const { return m_playback.playing; }
  bool isPenOn() const { return m_penOn; }
  bool isOnline() const { return m_online; }
  bool isServerReady() const { return m_serverReady; }
  int volume() const { return m_playback.volume; }
  QString quality() const { return m_playback.quality; }
  double position() const { return m_playback.position; }
  double duration() const { return m_playback.duration; }
  const QImage& frozenFrame() const { return m_frozenFrame; }
  // The position store's key of the current part.
  QString positionKey() const;
  // The page server's port (0 until bound) and the address of its current page load.
  quint16 serverPort() const;
  QUrl pageAddress() const;

  // Null while the player layer is not shown (or the program has no web view).
  engine::WebView* webView() const;
  PlayerControlBar* controlBar() const { return m_controlBar; }
  QWidget* bigPlayButton() const { return m_bigPlay; }
  QWidget* partPicker() const { return m_partPicker; }
  DigitalWhiteboard* whiteboard() const { return m_whiteboard; }
  QWidget* penOffButton() const { return m_penOff; }
  QWidget* panel() const { return m_panel; }
  FullscreenOnline* fullscreenView() const;

  // What the controls and the remote do.
  void play();
  void pause();
  void togglePlay();
  void previous();
  void next();
  void loadPart(int index);
  void seekPreview(double seconds);
  void seekCommit(double seconds);
  void applyVolume(int volume);
  void applyQuality(const QString& code);
  void togglePen();
  void openSettings();
  void openFullscreen();
  void retry();
  bool onRemote(RemoteAction action);

  // Where a chapter without saved links keeps its one link: the first non-empty of "youtube.txt",
  // "online.txt" and "link.txt" in its folder. None for a chapter without a folder.
  static std::optional<QString> readFolderLink(const QString& chapterPath);

 private:
  void _watchConnectivity();
  void _onConnectivity();
  void _load();
  void _rebuild();
  void _showPanel(Shown shown);
  void _buildPlayerLayer();
  void _refreshPlayerLayer();
  void _layoutStage();
  void _onPos(const YtPosReport& report);
  void _onState(int state);
  void _onEnded();
  void _runScript(const QString& script);
  QString _chapterId() const;

  kit::ProviderContainer& m_container;
  std::optional<ChapterContent> m_chapter;
  OnlinePlayerActions m_actions;
  OnlineClassLinkService m_linkService;
  QString m_embedOrigin;
  std::unique_ptr<YtPageServer> m_server;
  bool m_serverReady = false;
  QStringList m_links;
  int m_partIndex = 0;
  std::optional<QString> m_videoId;
  QString m_error;  // "", "no_chapter", "no_link" or "bad_link"
  bool m_penOn = false;
  QImage m_frozenFrame;
  YtPlayback m_playback;
  bool m_online = true;
  bool m_watching = false;

  Shown m_shown = Shown::preparing;
  QWidget* m_panel = nullptr;
  PlayerStage* m_stage = nullptr;
  QPointer<engine::WebView> m_webView;
  QWidget* m_frozen = nullptr;
  QWidget* m_bigPlay = nullptr;
  QWidget* m_topStrip = nullptr;
  QWidget* m_partPicker = nullptr;
  PlayerControlBar* m_controlBar = nullptr;
  QWidget* m_penOff = nullptr;
  WhiteboardController* m_whiteboardController = nullptr;
  DigitalWhiteboard* m_whiteboard = nullptr;
  QPointer<FullscreenOnline> m_fullscreen;
};

#pragma once

#include "plugins/media_engine/mpv_media_player.h"

#include <QOpenGLWidget>
#include <QPointer>
#include <QWidget>

struct mpv_render_context;
class QSlider;
class QToolButton;

namespace plugins {

// The picture of one libmpv player, drawn through libmpv's render API into an OpenGL widget (the player
// must use the "libmpv" video output). Needs a real display: the offscreen platform has no OpenGL widget.
class MpvVideoSurface final : public QOpenGLWidget {
  Q_OBJECT
 public:
  MpvVideoSurface(MpvMediaPlayer& player, QWidget* parent);
  ~MpvVideoSurface() override;

  bool hasRenderContext() const { return m_render != nullptr; }

 protected:
  void initializeGL() override;
  void paintGL() override;

 private:
  void _freeRenderContext();

  QPointer<MpvMediaPlayer> m_player;
  mpv_render_context* m_render = nullptr;
};

// The video output: the surface with a strip of standard controls along its bottom (play and pause,
// seek, volume).
class MpvVideoOutput final : public QWidget {
  Q_OBJECT
 public:
  MpvVideoOutput(MpvMediaPlayer& player, QWidget* parent);

  MpvVideoSurface* surface() const { return m_surface; }
  QWidget* controls() const { return m_controls; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _refresh();

  QPointer<MpvMediaPlayer> m_player;
  MpvVideoSurface* m_surface = nullptr;
  QWidget* m_controls = nullptr;
  QToolButton* m_playPause = nullptr;
  QSlider* m_seek = nullptr;
  QSlider* m_volume = nullptr;
  bool m_seeking = false;
  int m_shownPlaying = -1;  // the play state the button's symbol shows; -1 before the first
};

}  // namespace plugins

#include "plugins/media_video/mpv_video_output.h"

#include <QHBoxLayout>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QPalette>
#include <QSlider>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <cmath>

namespace plugins {

namespace {

// The play and pause symbols in white: the style's own media icons are dark, unreadable on the black strip.
QIcon whiteMediaIcon(bool pause) {
  QPixmap pixmap(QSize(48, 48));
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  if (pause) {
    p.drawRect(QRectF(13, 10, 8, 28));
    p.drawRect(QRectF(27, 10, 8, 28));
  } else {
    const QPointF triangle[3] = {{15, 9}, {15, 39}, {39, 24}};
    p.drawPolygon(triangle, 3);
  }
  return QIcon(pixmap);
}

void* mpvGlProcAddress(void*, const char* name) {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

}  // namespace

MpvVideoSurface::MpvVideoSurface(MpvMediaPlayer& player, QWidget* parent) : QOpenGLWidget(parent), m_player(&player) {
  setObjectName(QStringLiteral("mpvVideoSurface"));
  player.holdUntilOutputReady();
}

MpvVideoSurface::~MpvVideoSurface() {
  _freeRenderContext();
}

void MpvVideoSurface::_freeRenderContext() {
  if (!m_render) return;
  // The render context goes with its GL context current, before the player's instance ends.
  makeCurrent();
  mpv_render_context_free(m_render);
  m_render = nullptr;
  doneCurrent();
}

void MpvVideoSurface::initializeGL() {
  if (!m_player || !m_player->handle() || m_render) return;
  mpv_opengl_init_params gl{.get_proc_address = &mpvGlProcAddress, .get_proc_address_ctx = nullptr};
  // Without advanced control: with it the core waits for this thread at times (freeing the context
  // among them) and a surface being destroyed can deadlock.
  int advanced = 0;
  mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
                               {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                               {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  if (mpv_render_context_create(&m_render, m_player->handle(), params) < 0) {
    m_render = nullptr;
    m_player->outputReady();  // the sound still plays
    return;
  }
  // A new frame is announced on one of libmpv's threads: the repaint is queued onto ours.
  mpv_render_context_set_update_callback(
      m_render,
      [](void* context) {
        auto* surface = static_cast<MpvVideoSurface*>(context);
        QMetaObject::invokeMethod(surface, [surface] { surface->update(); }, Qt::QueuedConnection);
      },
      this);
  m_player->outputReady();
  // The instance may end before the surface: its render context goes first.
  connect(m_player, &MpvMediaPlayer::aboutToTerminate, this, &MpvVideoSurface::_freeRenderContext,
          Qt::DirectConnection);
}

void MpvVideoSurface::paintGL() {
  if (!m_render) return;
  // Harmless without advanced control, and with it frames stay black unless the context is updated.
  mpv_render_context_update(m_render);
  const qreal dpr = devicePixelRatioF();
  mpv_opengl_fbo fbo{.fbo = static_cast<int>(defaultFramebufferObject()),
                     .w = static_cast<int>(std::lround(width() * dpr)),
                     .h = static_cast<int>(std::lround(height() * dpr)),
                     .internal_format = 0};
  int flipY = 1;
  mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                               {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  mpv_render_context_render(m_render, params);
}

MpvVideoOutput::MpvVideoOutput(MpvMediaPlayer& player, QWidget* parent) : QWidget(parent), m_player(&player) {
  setObjectName(QStringLiteral("mpvVideoOutput"));
  setAutoFillBackground(true);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  m_surface = new MpvVideoSurface(player, this);

  m_controls = new QWidget(this);
  m_controls->setObjectName(QStringLiteral("mediaStandardControls"));
  m_controls->setAutoFillBackground(true);
  QPalette strip = m_controls->palette();
  strip.setColor(QPalette::Window, QColor(0, 0, 0, 160));
  strip.setColor(QPalette::ButtonText, Qt::white);
  m_controls->setPalette(strip);
  auto* row = new QHBoxLayout(m_controls);
  row->setContentsMargins(8, 4, 8, 4);
  m_playPause = new QToolButton(m_controls);
  m_playPause->setAutoRaise(true);
  row->addWidget(m_playPause);
  m_seek = new QSlider(Qt::Horizontal, m_controls);
  m_seek->setRange(0, 0);
  row->addWidget(m_seek, 1);
  m_volume = new QSlider(Qt::Horizontal, m_controls);
  m_volume->setRange(0, 100);
  m_volume->setFixedWidth(90);
  row->addWidget(m_volume);

  connect(m_playPause, &QToolButton::clicked, this, [this] {
    if (!m_player) return;
    if (m_player->playing()) {
      m_player->pause();
    } else {
      m_player->play();
    }
  });
  connect(m_seek, &QSlider::sliderPressed, this, [this] { m_seeking = true; });
  connect(m_seek, &QSlider::sliderReleased, this, [this] {
    m_seeking = false;
    if (m_player) (void)m_player->seek(m_seek->value());
  });
  connect(m_volume, &QSlider::valueChanged, this, [this](int v) {
    if (m_player && m_player->volume() != v) m_player->setVolume(v);
  });
  connect(&player, &engine::MediaPlayer::playingChanged, this, &MpvVideoOutput::_refresh);
  connect(&player, &engine::MediaPlayer::positionChanged, this, &MpvVideoOutput::_refresh);
  connect(&player, &engine::MediaPlayer::durationChanged, this, &MpvVideoOutput::_refresh);
  _refresh();
}

void MpvVideoOutput::_refresh() {
  if (!m_player) return;
  const int playing = m_player->playing() ? 1 : 0;
  if (playing != m_shownPlaying) {
    m_shownPlaying = playing;
    m_playPause->setIcon(whiteMediaIcon(playing == 1));
  }
  m_seek->setRange(0, static_cast<int>(m_player->duration()));
  if (!m_seeking) m_seek->setValue(static_cast<int>(m_player->position()));
  if (m_volume->value() != m_player->volume()) m_volume->setValue(m_player->volume());
}

void MpvVideoOutput::resizeEvent(QResizeEvent*) {
  m_surface->setGeometry(rect());
  const int h = m_controls->sizeHint().height();
  m_controls->setGeometry(0, height() - h, width(), h);
  m_controls->raise();
}

}  // namespace plugins

// Its meta-object code is compiled with this file: on its own it would parse the Qt headers again.
#include "moc_mpv_video_output.cpp"

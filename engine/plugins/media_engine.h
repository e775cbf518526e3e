#pragma once

#include "engine/plugin.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <optional>

namespace engine {

// One media player: opens a local file, plays it and reports what it does. Every operation runs on the
// UI thread; events arrive there too.
class MediaPlayer : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~MediaPlayer() override;

  // Opens `path` and starts playing it at once when `play` is set. Returns an error text when the file
  // cannot be opened (a file that is no media at all fails later, through `failed`).
  virtual std::optional<QString> open(const QString& path, bool play) = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  // Seconds from the start; an error text when the player cannot seek.
  virtual std::optional<QString> seek(double seconds) = 0;
  // 1.0 is normal speed; an error text when the rate is refused.
  virtual std::optional<QString> setRate(double rate) = 0;
  // 0 to 100; values outside are clamped.
  virtual void setVolume(int volume) = 0;

  virtual bool playing() const = 0;
  virtual double position() const = 0;  // seconds
  virtual double duration() const = 0;  // seconds, 0 until known
  virtual bool completed() const = 0;
  virtual int volume() const = 0;
  virtual QString path() const = 0;
  // False once the player found no sound output to play to: it then plays on without sound, at the
  // media's own pace, so that a lesson keeps its timing on a PC whose audio device is missing.
  virtual bool hasSound() const { return true; }

 signals:
  void playingChanged(bool playing);
  // True once the open file has played to its end, false when another one is opened.
  void completedChanged(bool completed);
  void positionChanged(double seconds);
  void durationChanged(double seconds);
  // The open file could not be played (not a media file, a decoder error).
  void failed(const QString& error);
  // Sent once, when the player goes on without a sound output (hasSound() turns false).
  void soundUnavailable();
};

// The media engine kind: makes players.
class MediaEngine : public Plugin {
 public:
  ~MediaEngine() override;
  // A new player owned by `parent`.
  virtual MediaPlayer* createPlayer(QObject* parent) = 0;
};

// The video output kind: a surface that shows a player's picture, fitted inside it with black bars,
// with a strip of standard controls (seek, play and pause, volume) along its bottom.
class MediaVideo : public Plugin {
 public:
  ~MediaVideo() override;
  // A new output of `player` (made by the media engine of the same host) owned by `parent`.
  virtual QWidget* createVideoOutput(MediaPlayer& player, QWidget* parent) = 0;
};

}  // namespace engine

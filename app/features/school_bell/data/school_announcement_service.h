#pragma once

#include "core/platform/app_plugins.h"
#include "features/school_bell/data/announcement_event.h"
#include "features/school_bell/data/bell_style.h"
#include "features/timetable/domain/period.h"
#include "kit/alive.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace engine {
class MediaPlayer;
class TextToSpeechEngine;
}  // namespace engine

struct AuthSessionState;

// The one announcer of this PC: plans a school day from its periods, rings the synthesised bells,
// speaks Hindi announcements and keeps their history, all in the "settings" box. Every announcement
// (automatic, manual, bell-only, emergency) waits for the one before it to end. Its speaking engine and
// its players are made at the first ring or announcement, so nothing opens the speech or media modules
// before the bell is used.
class SchoolAnnouncementService {
 public:
  using PluginSource = std::function<AppPlugins()>;
  using SessionSource = std::function<AuthSessionState()>;

  static constexpr std::chrono::milliseconds kBusyPoll{300};
  static constexpr std::chrono::seconds kRingLimit{12};
  // The speech wait ends at 20 s plus 150 ms per character: a voice that never reports its end would
  // otherwise hold every later bell and every emergency.
  static constexpr std::chrono::seconds kSpeechBase{20};
  static constexpr std::chrono::milliseconds kSpeechPerCharacter{150};
  static constexpr int kHistoryLimit = 200;

  SchoolAnnouncementService(PluginSource plugins, SessionSource session);
  ~SchoolAnnouncementService();
  SchoolAnnouncementService(const SchoolAnnouncementService&) = delete;
  SchoolAnnouncementService& operator=(const SchoolAnnouncementService&) = delete;

  // The day's events ordered by time (events of one time in the order they were planned); reads the
  // settings, changes nothing.
  QList<AnnouncementEvent> planForDay(QDate date, const QList<Period>& periods) const;

  // The once-only record of the day's event.
  static QString firedKey(QDate date, const QString& eventId);
  bool alreadyFired(QDate date, const QString& eventId) const;
  // Stores the record; throws kit::StoreError when the box does not take it.
  void markFired(QDate date, const QString& eventId);
  // Removes the records of every day but `today` (only today's are ever read).
  void forgetFiredExcept(QDate today);

  // Why an announcement was not heard (no sound device, no voice), else nothing.
  using Unheard = std::optional<QString>;
  // What the school is told of an announcement that was not heard, in the active language.
  static QString unheardMessage(const QString& reason);

  // Waits its turn, rings the configured bell when asked, speaks the text and adds it to the history.
  // A failing bell alone leaves the speech; a text that could not be spoken is kept in the history
  // with the reason under "unheard", and the reason is the task's value. A failing history write
  // fails the task.
  QCoro::Task<Unheard> announce(QString text, bool withBell);
  // The siren and the text at full volume; logged as "🚨 " and the text.
  QCoro::Task<Unheard> announceEmergency(QString text);
  // A ring without speech (the configured style when none is given), logged as the bell-only line;
  // a ring that could not be heard is kept with its reason as for speech.
  QCoro::Task<Unheard> ringBellOnly(std::optional<BellStyle> style = std::nullopt);

  bool busy() const { return m_busy; }
  kit::Alive alive() const { return m_life.alive(); }

  bool enabled() const;
  bool welcomeEnabled() const;
  bool overEnabled() const;
  bool specialDaysEnabled() const;
  BellStyle bellStyle() const;
  int bellVolume() const;
  int announceVolume() const;
  // Newest first; empty when nothing readable is stored.
  QList<QVariantMap> log() const;

  // Each stores its key; a session that is not staff gets a StateError and nothing is written, a
  // failing write throws kit::StoreError.
  void setEnabled(bool value);
  void setWelcomeEnabled(bool value);
  void setAssemblyEnabled(bool value);
  void setPeriodsEnabled(bool value);
  void setEndWarnEnabled(bool value);
  void setBreaksEnabled(bool value);
  void setOverEnabled(bool value);
  void setSpecialDaysEnabled(bool value);
  void setBellStyle(BellStyle style);
  void setBellVolume(int value);      // clamped to 0..100
  void setAnnounceVolume(int value);  // clamped to 0..100

  // Rings the style's file at the override or the configured volume; ends at the player's end, at
  // 12 s, or at once on any failure. Why it was not heard, else nothing.
  QCoro::Task<Unheard> _ringBell(BellStyle style, std::optional<int> volumeOverride = std::nullopt);
  // Speaks in "hi-IN" at rate 0.45, until spoken or until the cap. Why it was not heard (a voice that
  // ran past the cap was heard in part), else nothing.
  QCoro::Task<Unheard> _speakLoud(QString text, std::optional<int> volumeOverride = std::nullopt);
  void _appendLog(const QString& text, const Unheard& unheard = std::nullopt);

 private:
  struct Turn;
  QCoro::Task<> _waitForTurn();
  void _put(const QString& key, const QVariant& value);
  engine::TextToSpeechEngine* _speaker();
  void _releasePlayer();

  PluginSource m_plugins;
  SessionSource m_session;
  std::unique_ptr<engine::TextToSpeechEngine> m_tts;
  QPointer<engine::MediaPlayer> m_player;
  bool m_busy = false;
  kit::Lifetime m_life;
};

extern const kit::Provider<SchoolAnnouncementService> schoolAnnouncementServiceProvider;

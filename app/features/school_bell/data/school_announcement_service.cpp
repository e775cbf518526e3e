/*
 * Plans a school day's announcements from its periods and plays them as bell, speech and history
 * entry. planForDay gives the events in time order, while alreadyFired and markFired keep the
 * once-a-day record; waiting for an event's time and marking it are left to the caller. The three
 * playing methods share m_busy through _waitForTurn and Turn, so one sounds at a time. They are
 * coroutines that may outlive the service, so they test an alive token after a wait before
 * touching members again. Settings, fired records and history share the "settings" box, but only
 * the setters ask for a staff session.
 */
#include "features/school_bell/data/school_announcement_service.h"

#include "core/admin/domain/state_error.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/auth/session/staff_session.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/tts/sound_device_notice.h"
#include "engine/plugins/media_engine.h"
#include "engine/plugins/text_to_speech.h"
#include "features/school_bell/data/bell_sound_synth.h"
#include "kit/async.h"
#include "kit/box_store.h"
#include "kit/format.h"
#include "kit/json.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

namespace {

const QString kAnnouncerTag = QStringLiteral("SchoolAnnouncementService");
// forgetFiredExcept removes keys by this prefix from the box that also holds the settings, so no
// setting's key may begin with it.
const QString kFiredPrefix = QStringLiteral("bell_fired_");
const QString kLogKey = QStringLiteral("bell_announcement_log");

const QString kWelcomeText = QStringLiteral(
    "सुप्रभात विद्यार्थियों एवं आदरणीय शिक्षकों। लुमोरा में आपका हार्दिक स्वागत है। कृपया सभी विद्यार्थी "
    "अपनी-अपनी कक्षाओं में शांतिपूर्वक बैठ जाएँ। कुछ ही क्षणों में आज का शिक्षण कार्य प्रारम्भ होगा।");
const QString kAssemblyText =
    QStringLiteral("सभी विद्यार्थी एवं शिक्षक कृपया प्रार्थना स्थल पर पहुँचें। प्रार्थना सभा प्रारम्भ होने वाली है।");
const QString kLunchStartText = QStringLiteral(
    "मध्याह्न भोजन अवकाश प्रारम्भ हो चुका है। कृपया शांतिपूर्वक भोजन करें तथा विद्यालय स्वच्छ रखें।");
const QString kShortBreakStartText = QStringLiteral("अब अल्प विश्राम प्रारम्भ हो गया है। कृपया अनुशासन बनाए रखें।");
const QString kLunchOverText =
    QStringLiteral("मध्याह्न अवकाश समाप्त हो चुका है। सभी विद्यार्थी अपनी-अपनी कक्षाओं में पहुँचें।");
const QString kShortBreakOverText =
    QStringLiteral("अल्प विश्राम समाप्त हुआ। सभी विद्यार्थी अपनी-अपनी कक्षाओं में पहुँचें।");
const QString kLastPeriodText = QStringLiteral("आज का अंतिम कालांश प्रारम्भ हो चुका है।");
// The leading space separates it from the ordinal that planForDay puts in front.
const QString kPeriodStartTail = QStringLiteral(" कालांश प्रारम्भ हो चुका है।");
const QString kEndWarnText =
    QStringLiteral("विद्यार्थियों, कृपया अपना कार्य पूर्ण करें। यह कालांश समाप्त होने वाला है।");
const QString kSchoolOverText =
    QStringLiteral("आज का शिक्षण कार्य समाप्त हुआ। सभी विद्यार्थी सुरक्षित अपने घर जाएँ। धन्यवाद।");
const QString kBellOnlyLine = QStringLiteral("🔔 (केवल घंटी)");
const QString kEmergencyPrefix = QStringLiteral("🚨 ");
// Given back by _ringBell as a reason. unheardMessage passes reasons to
// SoundDeviceNotice::meansNoDevice, so check that test before rewording this.
constexpr char kNoSoundDevice[] = "No sound output device";

const char* const kOrdinals[] = {"प्रथम", "द्वितीय", "तृतीय", "चतुर्थ", "पंचम",
                                 "षष्ठ",  "सप्तम",   "अष्टम",  "नवम",    "दशम"};

struct SpecialDay {
  // Zero-padded month and day, in the same form as the key built in specialDayGreeting; "6-5"
  // would not match 5 June.
  const char* monthDay;
  const char* greeting;
};

// The first match wins, so a second entry for the same day would not be reached.
const SpecialDay kSpecialDays[] = {
    {"01-26", "आज गणतंत्र दिवस है। सभी को गणतंत्र दिवस की हार्दिक शुभकामनाएँ। जय हिन्द!"},
    {"08-15", "आज स्वतंत्रता दिवस है। सभी को स्वतंत्रता दिवस की हार्दिक शुभकामनाएँ। जय हिन्द!"},
    {"09-05", "आज शिक्षक दिवस है। सभी आदरणीय शिक्षकों को शिक्षक दिवस की हार्दिक शुभकामनाएँ।"},
    {"10-02", "आज गांधी जयंती है। राष्ट्रपिता महात्मा गांधी को शत-शत नमन।"},
    {"11-14", "आज बाल दिवस है। सभी प्यारे बच्चों को बाल दिवस की हार्दिक शुभकामनाएँ।"},
    {"04-14", "आज अंबेडकर जयंती है। संविधान निर्माता डॉ. भीमराव अंबेडकर को शत-शत नमन।"},
    {"06-21", "आज अंतर्राष्ट्रीय योग दिवस है। आइए, सब मिलकर योग करें।"},
    {"06-05", "आज विश्व पर्यावरण दिवस है। आइए, पेड़ लगाएँ और धरती बचाएँ।"},
    {"01-25", "आज राष्ट्रीय मतदाता दिवस है।"},
    {"02-28", "आज राष्ट्रीय विज्ञान दिवस है।"},
};

// Gives an empty string on an ordinary day, which planForDay takes as no greeting.
QString specialDayGreeting(QDate date) {
  const QString key = date.toString(QStringLiteral("MM-dd"));
  for (const SpecialDay& day : kSpecialDays) {
    if (key == QLatin1String(day.monthDay)) return QString::fromUtf8(day.greeting);
  }
  return {};
}

// 1 to 10 have their own words (1 reads kOrdinals[0]); from 11 on the number is written in digits
// with a suffix.
QString periodOrdinal(int n) {
  if (n >= 1 && n <= 10) return QString::fromUtf8(kOrdinals[n - 1]);
  return QString::number(n) + QStringLiteral(" वाँ");
}

// The settings value, or none while the box is not open (the announcer then runs on its defaults).
QVariant bellSetting(const QString& key) {
  kit::BoxStore& store = kit::BoxStore::instance();
  if (!store.isBoxOpen(QStringLiteral("settings"))) return {};
  return store.box(QStringLiteral("settings")).get(key);
}

// Goes straight to the box without the open check that bellSetting makes, so its users count on an
// open box.
kit::Box& bellSettingsBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

// Only a stored boolean counts; a number or a text such as "false" gives the fallback.
bool bellFlag(const char* key, bool fallback) {
  const QVariant value = bellSetting(QString::fromLatin1(key));
  return value.typeId() == QMetaType::Bool ? value.toBool() : fallback;
}

int bellPercent(const char* key, int fallback) {
  const QVariant value = bellSetting(QString::fromLatin1(key));
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
      // Clamped while still 64 bits wide, so a huge stored number becomes 100 instead of wrapping.
      // 95.6 gives 96 and -5 gives 0; a stored text "80" takes the fallback.
      return static_cast<int>(std::clamp<qint64>(kit::roundToInt(value.toDouble()), 0, 100));
    default:
      return fallback;
  }
}

// The stored history as JSON objects; anything else stored there counts as no history.
std::vector<kit::OrderedJson> storedHistory() {
  std::vector<kit::OrderedJson> entries;
  const QVariant stored = bellSetting(kLogKey);
  if (stored.typeId() != QMetaType::QString) return entries;
  const std::optional<kit::OrderedJson> json = kit::parseJson(stored.toString().toUtf8());
  if (!json || !json->is_array()) return entries;
  for (const kit::OrderedJson& entry : *json) {
    if (entry.is_object()) entries.push_back(entry);
  }
  return entries;
}

kit::LocalDateTime atClock(QDate date, int hour, int minute) {
  return kit::LocalDateTime(date.year(), date.month(), date.day(), hour, minute);
}

// ("break_", 10, 5) gives "break_10_5". The underscore keeps 1:15 and 11:5 apart, and a moved
// break gets a new id and so a fresh fired record.
QString clockId(const char* kind, int hour, int minute) {
  return QString::fromLatin1(kind) + QString::number(hour) + QLatin1Char('_') + QString::number(minute);
}

}  // namespace

// Holds the busy flag for one announcement and clears it however the announcement ends.
struct SchoolAnnouncementService::Turn {
  // Made right after _waitForTurn has set the flag; a suspension between the two could leave the
  // flag set for good.
  Turn(SchoolAnnouncementService* owner, kit::Alive ownerAlive) : service(owner), alive(std::move(ownerAlive)) {}
  // A copy would clear the flag a second time, perhaps during someone else's turn.
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;
  ~Turn() {
    // The service may have been destroyed while the announcement was suspended; the pointer is
    // then dangling.
    if (alive) service->m_busy = false;
  }

  SchoolAnnouncementService* service;
  kit::Alive alive;
};

SchoolAnnouncementService::SchoolAnnouncementService(PluginSource plugins, SessionSource session)
    : m_plugins(std::move(plugins)), m_session(std::move(session)) {}

SchoolAnnouncementService::~SchoolAnnouncementService() {
  // The guarded pointer is null if the player has already gone, and deleting null does nothing.
  delete m_player.data();
}

// Reads the switches at the time of the call, so a plan made earlier does not follow a later
// change. With lessons 8:00-8:40 and 8:40-9:20 and everything on: welcome 7:55, p1_start 8:00,
// p1_endwarn 8:39, p2_start 8:40, p2_endwarn 9:19, over 9:20.
QList<AnnouncementEvent> SchoolAnnouncementService::planForDay(QDate date, const QList<Period>& periods) const {
  QList<AnnouncementEvent> events;
  if (periods.isEmpty()) return events;
  const QList<Period> sorted = periodsInStartOrder(periods);

  if (welcomeEnabled()) {
    QString text = kWelcomeText;
    if (specialDaysEnabled()) {
      const QString greeting = specialDayGreeting(date);
      // The greeting travels inside the welcome text, so with the welcome off a special day goes
      // unmentioned.
      if (!greeting.isEmpty()) text = greeting + QLatin1Char(' ') + kWelcomeText;
    }
    // The earliest entry of any kind, so an assembly or a break can set the welcome's time too.
    const Period& first = sorted.front();
    events.append({.id = QStringLiteral("welcome"),
                   .at = atClock(date, first.startHour, first.startMinute) - std::chrono::minutes(5),
                   .text = text,
                   .withBell = true});
  }

  // Found before the main loop because the last lesson gets its own start text; breaks and
  // assemblies after it do not count. It stays -1 on a day without lessons.
  qsizetype lastTeaching = -1;
  for (qsizetype i = 0; i < sorted.size(); ++i) {
    if (!sorted[i].isBreak && !sorted[i].isAssembly) lastTeaching = i;
  }
  const bool assemblies = bellFlag("bell_assembly_enabled", true);
  const bool breaks = bellFlag("bell_breaks_enabled", true);
  const bool periodStarts = bellFlag("bell_periods_enabled", true);
  const bool endWarnings = bellFlag("bell_endwarn_enabled", true);
  int n = 0;
  for (qsizetype i = 0; i < sorted.size(); ++i) {
    const Period& p = sorted[i];
    const kit::LocalDateTime start = atClock(date, p.startHour, p.startMinute);
    const kit::LocalDateTime end = atClock(date, p.endHour, p.endMinute);
    // Tested first, so an entry marked both assembly and break is announced as an assembly.
    if (p.isAssembly) {
      if (assemblies) {
        events.append({.id = clockId("assembly_", p.startHour, p.startMinute),
                       .at = start,
                       .text = kAssemblyText,
                       .withBell = true});
      }
    } else if (p.isBreak) {
      if (!breaks) continue;
      const int minutes = (p.endHour * 60 + p.endMinute) - (p.startHour * 60 + p.startMinute);
      // Half an hour or more is lunch whatever its name: 10:20-10:50 is 30 minutes and counts. A
      // shorter break is lunch only when its subject says so, in English or Hindi.
      const bool lunch = minutes >= 30 || p.subject.toLower().contains(QLatin1String("lunch")) ||
                         p.subject.contains(QStringLiteral("भोजन"));
      events.append({.id = clockId("break_", p.startHour, p.startMinute),
                     .at = start,
                     .text = lunch ? kLunchStartText : kShortBreakStartText,
                     .withBell = true});
      // Its id uses the end time, while the start event's id uses the start time.
      events.append({.id = clockId("breakover_", p.endHour, p.endMinute),
                     .at = end,
                     .text = lunch ? kLunchOverText : kShortBreakOverText,
                     .withBell = true});
    } else {
      // Counted even when start announcements are off, so switching them does not renumber the end
      // warnings. The ids follow this count rather than the clock: a lesson inserted earlier in
      // the day takes over the number, and the fired record, of the one it displaces.
      ++n;
      const QString number = QString::number(n);
      if (periodStarts) {
        events.append({.id = QLatin1Char('p') + number + QStringLiteral("_start"),
                       .at = start,
                       .text = i == lastTeaching ? kLastPeriodText : periodOrdinal(n) + kPeriodStartTail,
                       .withBell = true});
      }
      if (endWarnings) {
        events.append({.id = QLatin1Char('p') + number + QStringLiteral("_endwarn"),
                       .at = end - std::chrono::minutes(1),
                       .text = kEndWarnText,
                       .withBell = false});
      }
    }
  }

  if (overEnabled()) {
    // The entry with the latest start, of any kind; its end closes the day.
    const Period& last = sorted.back();
    events.append({.id = QStringLiteral("over"),
                   .at = atClock(date, last.endHour, last.endMinute),
                   .text = kSchoolOverText,
                   .withBell = true});
  }
  // Stable, so events at the same minute keep the order in which they were added: the end of a
  // break is announced before the lesson that starts then, and "over" comes last.
  std::stable_sort(events.begin(), events.end(),
                   [](const AnnouncementEvent& a, const AnnouncementEvent& b) { return a.at < b.at; });
  return events;
}

// The id is the last part, after the prefix and the zero-padded date; forgetFiredExcept relies on
// this order to tell days apart by prefix.
QString SchoolAnnouncementService::firedKey(QDate date, const QString& eventId) {
  return kFiredPrefix + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('_') + eventId;
}

// Also false while the settings box is closed, so an event then looks as if it had not fired.
bool SchoolAnnouncementService::alreadyFired(QDate date, const QString& eventId) const {
  const QVariant value = bellSetting(firedKey(date, eventId));
  return value.typeId() == QMetaType::Bool && value.toBool();
}

void SchoolAnnouncementService::markFired(QDate date, const QString& eventId) {
  // Written without _put, so the record is kept whoever is signed in.
  bellSettingsBox().put(firedKey(date, eventId), true);
}

void SchoolAnnouncementService::forgetFiredExcept(QDate today) {
  kit::Box& box = bellSettingsBox();
  // The record prefix of the day to keep; settings lack kFiredPrefix and are left alone.
  const QString kept = kFiredPrefix + today.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('_');
  for (const QString& key : box.keys()) {
    if (key.startsWith(kFiredPrefix) && !key.startsWith(kept)) box.remove(key);
  }
}

QCoro::Task<> SchoolAnnouncementService::_waitForTurn() {
  const kit::Alive alive = m_life.alive();
  // Polls instead of queueing, so waiters have no promised order. Nothing suspends between seeing
  // the flag clear and setting it, so on one thread two waiters cannot both pass.
  while (m_busy) {
    co_await kit::delay(kBusyPoll);
    // Checked before the loop reads m_busy again, which would be gone with the service. The
    // exception passes through the playing method to its caller.
    if (!alive) throw std::runtime_error("the announcer has closed");
  }
  m_busy = true;
}

// A missing device gets a full translated sentence; any other reason is appended as it stands,
// untranslated.
QString SchoolAnnouncementService::unheardMessage(const QString& reason) {
  if (SoundDeviceNotice::meansNoDevice(reason))
    return ::tr("No sound device: the announcement was not heard", "ध्वनि उपकरण नहीं मिला: घोषणा सुनाई नहीं दी");
  return ::tr("The announcement was not heard: ", "घोषणा सुनाई नहीं दी: ") + reason;
}

// Gives none when no failure was noticed, otherwise the reason. A failed bell does not hold back
// the speech, and with both parts played the result and the history entry tell of the speech
// alone.
QCoro::Task<SchoolAnnouncementService::Unheard> SchoolAnnouncementService::announce(QString text, bool withBell) {
  const kit::Alive alive = m_life.alive();
  co_await _waitForTurn();
  const Turn turn{this, alive};
  if (withBell) {
    // Read after the wait, so a style changed meanwhile is the one that rings.
    const BellStyle style = bellStyle();
    const Unheard bell = co_await _ringBell(style);
    if (!alive) co_return bell;
  }
  const Unheard speech = co_await _speakLoud(text);
  if (!alive) co_return speech;
  _appendLog(text, speech);
  co_return speech;
}

// Waits for its turn like the others and does not cut off a running announcement. Siren and speech
// both run at 100, whatever the volume settings say.
QCoro::Task<SchoolAnnouncementService::Unheard> SchoolAnnouncementService::announceEmergency(QString text) {
  const kit::Alive alive = m_life.alive();
  co_await _waitForTurn();
  const Turn turn{this, alive};
  const Unheard siren = co_await _ringBell(BellStyle::siren, 100);
  if (!alive) co_return siren;
  const Unheard speech = co_await _speakLoud(text, 100);
  if (!alive) co_return speech;
  _appendLog(kEmergencyPrefix + text, speech);
  co_return speech;
}

QCoro::Task<SchoolAnnouncementService::Unheard> SchoolAnnouncementService::ringBellOnly(std::optional<BellStyle> style) {
  const kit::Alive alive = m_life.alive();
  co_await _waitForTurn();
  const Turn turn{this, alive};
  // No style given means the one in the settings.
  const BellStyle chosen = style.value_or(bellStyle());
  const Unheard bell = co_await _ringBell(chosen);
  if (!alive) co_return bell;
  _appendLog(kBellOnlyLine, bell);
  co_return bell;
}

void SchoolAnnouncementService::_releasePlayer() {
  if (!m_player) return;
  // A player may be let go from inside one of its own signals: it is deleted once that has returned.
  QPointer<engine::MediaPlayer> old = std::exchange(m_player, nullptr);
  // Late signals of the old player must not reach the handlers of a ring that is over.
  QObject::disconnect(old.data(), nullptr, nullptr, nullptr);
  // Queued on the application rather than on this service, so the player is deleted even if the
  // service goes first. The guarded pointer makes the call harmless when the player is already
  // gone.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [old] { delete old.data(); }, Qt::QueuedConnection);
}

// Gives none after a ring that ended, one that ran past its limit, or when the service closed
// meanwhile; otherwise the reason it was not heard.
QCoro::Task<SchoolAnnouncementService::Unheard> SchoolAnnouncementService::_ringBell(
    BellStyle style, std::optional<int> volumeOverride) {
  const kit::Alive alive = m_life.alive();
  QString path;
  try {
    // May synthesise and write the file on the spot, which delays the first ring of a style.
    path = BellSoundSynth::ensureBellFile(style);
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Bell file unavailable, ringing nothing: ") + QString::fromUtf8(e.what()),
                       kAnnouncerTag);
    co_return QStringLiteral("The bell's sound file could not be made");
  }
  auto* media = m_plugins().find<engine::MediaEngine>();
  if (!media) {
    AppLogger::warning(QStringLiteral("No media player on this PC: the bell stays silent"), kAnnouncerTag);
    co_return QStringLiteral("No media player on this PC");
  }
  _releasePlayer();
  co_await kit::NextEventTurn{};  // the previous player is gone before the next one starts
  if (!alive) co_return std::nullopt;
  engine::MediaPlayer* player = media->createPlayer(nullptr);
  if (!player) co_return QStringLiteral("No media player on this PC");
  // Kept after the ring; the next ring or the destructor lets it go.
  m_player = player;
  // Guarded because the player could be deleted during the wait below.
  const QPointer<engine::MediaPlayer> ringing(player);
  player->setVolume(std::clamp(volumeOverride.value_or(bellVolume()), 0, 100));
  // Connected before open, so an end or failure signalled early is not missed. The handlers hold
  // copies that complete the same result.
  kit::Future<bool> ended;
  QObject::connect(player, &engine::MediaPlayer::completedChanged, player, [ended](bool completed) mutable {
    if (completed) ended.complete(true);
  });
  QObject::connect(player, &engine::MediaPlayer::failed, player,
                   [ended](const QString&) mutable { ended.complete(false); });
  if (const std::optional<QString> error = player->open(path, true)) {
    AppLogger::warning(QStringLiteral("Bell not played: ") + *error, kAnnouncerTag);
    co_return *error;
  }
  // No value means the limit passed, false that playback failed, true that it ended. Sound is
  // tested before this value because a silent run can also end normally.
  const std::optional<bool> outcome = co_await kit::withTimeout(ended, kRingLimit);
  if (!alive) co_return std::nullopt;
  // A player without a sound device plays on in silence: that ring was not heard.
  if (ringing && !ringing->hasSound()) {
    AppLogger::warning(QStringLiteral("No sound device: the bell was not heard"), kAnnouncerTag);
    co_return QString::fromLatin1(kNoSoundDevice);
  }
  if (!outcome) {
    // Counts as heard, so the code falls through to none. The 12 s is plain text and must be
    // changed together with kRingLimit.
    AppLogger::warning(QStringLiteral("The bell did not end within 12 s; the announcement goes on"), kAnnouncerTag);
  } else if (!*outcome) {
    AppLogger::warning(QStringLiteral("The bell could not be played"), kAnnouncerTag);
    co_return QStringLiteral("The bell could not be played");
  }
  co_return std::nullopt;
}

// Made at first use and then kept. Without an engine it gives null and tries again at the next
// call.
engine::TextToSpeechEngine* SchoolAnnouncementService::_speaker() {
  if (!m_tts) {
    if (auto* kind = m_plugins().find<engine::TextToSpeech>()) m_tts.reset(kind->createEngine(nullptr));
  }
  return m_tts.get();
}

QCoro::Task<SchoolAnnouncementService::Unheard> SchoolAnnouncementService::_speakLoud(
    QString text, std::optional<int> volumeOverride) {
  const kit::Alive alive = m_life.alive();
  engine::TextToSpeechEngine* tts = _speaker();
  if (!tts) {
    AppLogger::warning(QStringLiteral("No speech engine on this PC: the announcement stays silent"), kAnnouncerTag);
    co_return QStringLiteral("No speech engine on this PC");
  }
  // Ends speech still running from before, ahead of the new settings and text.
  tts->stop();
  tts->setLanguage(QStringLiteral("hi-IN"));
  tts->setSpeechRate(0.45);
  // Percent to a fraction: the default 95 becomes 0.95.
  tts->setVolume(std::clamp(volumeOverride.value_or(announceVolume()), 0, 100) / 100.0);
  tts->awaitSpeakCompletion(true);
  kit::Future<Unheard> spoken;
  tts->speak(text, [spoken](std::optional<QString> error) mutable { spoken.complete(std::move(error)); });
  // Counts code points, so a Devanagari vowel sign adds to the time allowed: "की" counts as two.
  const auto characters = static_cast<int>(text.toUcs4().size());
  const std::chrono::milliseconds limit = kSpeechBase + kSpeechPerCharacter * characters;
  // Two layers: the outer is empty when the time ran out, the inner when the engine reported no
  // error.
  const std::optional<Unheard> outcome = co_await kit::withTimeout(spoken, limit);
  if (!alive) co_return std::nullopt;
  if (!outcome) {
    AppLogger::warning(QStringLiteral("The announcement was not spoken to its end in time; stopped"), kAnnouncerTag);
    // Stops the voice so that it does not run into the next announcement. The result is still
    // none, as part of the text may have been heard.
    if (m_tts) m_tts->stop();
    co_return std::nullopt;
  }
  if (*outcome) {
    AppLogger::warning(QStringLiteral("The announcement could not be spoken: ") + **outcome, kAnnouncerTag);
    // A voice that gives no reason still was not heard.
    co_return (*outcome)->isEmpty() ? QStringLiteral("The voice could not speak") : **outcome;
  }
  co_return std::nullopt;
}

// Puts the new entry first and copies older ones until kHistoryLimit is reached, so the oldest
// drop out: with a limit of 3 and three stored, the new one and the first two remain. Unreadable
// stored history is replaced by a list of this entry alone.
void SchoolAnnouncementService::_appendLog(const QString& text, const Unheard& unheard) {
  std::vector<kit::OrderedJson> entries = storedHistory();
  kit::OrderedJson list = kit::OrderedJson::array();
  kit::OrderedJson entry = kit::OrderedJson::object();
  entry["at"] = kit::LocalDateTime::now().toIso8601().toStdString();
  entry["text"] = text.toStdString();
  // The key is present only for an unheard announcement.
  if (unheard) entry["unheard"] = unheard->toStdString();
  list.push_back(std::move(entry));
  for (std::size_t i = 0; i < entries.size() && list.size() < static_cast<std::size_t>(kHistoryLimit); ++i) {
    list.push_back(std::move(entries[i]));
  }
  // Bypasses _put, so an announcement is recorded without a staff session.
  bellSettingsBox().put(kLogKey, QString::fromUtf8(kit::compactJson(list)));
}

// Off until switched on, unlike the other switches here. The playing methods do not test it, so a
// caller that should respect it has to ask.
bool SchoolAnnouncementService::enabled() const {
  return bellFlag("bell_engine_enabled", false);
}
bool SchoolAnnouncementService::welcomeEnabled() const {
  return bellFlag("bell_welcome_enabled", true);
}
bool SchoolAnnouncementService::overEnabled() const {
  return bellFlag("bell_over_enabled", true);
}
bool SchoolAnnouncementService::specialDaysEnabled() const {
  return bellFlag("bell_special_days_enabled", true);
}

BellStyle SchoolAnnouncementService::bellStyle() const {
  const QString name = bellSetting(QStringLiteral("bell_style")).toString();
  // The digital bell's earlier name.
  if (name == QLatin1String("electronic")) return BellStyle::digital;
  return bellStyleFromName(name).value_or(BellStyle::electric);
}

int SchoolAnnouncementService::bellVolume() const {
  return bellPercent("bell_volume", 100);
}
int SchoolAnnouncementService::announceVolume() const {
  return bellPercent("bell_announce_volume", 95);
}

// Newest first, as _appendLog stores them; empty when there is no readable history.
QList<QVariantMap> SchoolAnnouncementService::log() const {
  QList<QVariantMap> entries;
  for (const kit::OrderedJson& entry : storedHistory()) entries.append(kit::fromOrderedJson(entry).toMap());
  return entries;
}

void SchoolAnnouncementService::_put(const QString& key, const QVariant& value) {
  // The session is asked for at each call, and the throw comes before the write, so a refused
  // change leaves the box as it was.
  if (!isStaffSession(m_session())) {
    throw StateError(::tr("Only staff can change the bell settings.", "घंटी की सेटिंग केवल स्टाफ़ बदल सकता है।"));
  }
  bellSettingsBox().put(key, value);
}

void SchoolAnnouncementService::setEnabled(bool value) {
  _put(QStringLiteral("bell_engine_enabled"), value);
}
void SchoolAnnouncementService::setWelcomeEnabled(bool value) {
  _put(QStringLiteral("bell_welcome_enabled"), value);
}
// planForDay reads this key, and those for periods, end warnings and breaks, as literals of its
// own; rename them in both places.
void SchoolAnnouncementService::setAssemblyEnabled(bool value) {
  _put(QStringLiteral("bell_assembly_enabled"), value);
}
void SchoolAnnouncementService::setPeriodsEnabled(bool value) {
  _put(QStringLiteral("bell_periods_enabled"), value);
}
void SchoolAnnouncementService::setEndWarnEnabled(bool value) {
  _put(QStringLiteral("bell_endwarn_enabled"), value);
}
void SchoolAnnouncementService::setBreaksEnabled(bool value) {
  _put(QStringLiteral("bell_breaks_enabled"), value);
}
void SchoolAnnouncementService::setOverEnabled(bool value) {
  _put(QStringLiteral("bell_over_enabled"), value);
}
void SchoolAnnouncementService::setSpecialDaysEnabled(bool value) {
  _put(QStringLiteral("bell_special_days_enabled"), value);
}
// Stored by name, so reordering the enum does not change a saved choice.
void SchoolAnnouncementService::setBellStyle(BellStyle style) {
  _put(QStringLiteral("bell_style"), bellStyleName(style));
}
// Clamped on writing, and again by bellPercent on reading for values stored some other way.
void SchoolAnnouncementService::setBellVolume(int value) {
  _put(QStringLiteral("bell_volume"), std::clamp(value, 0, 100));
}
void SchoolAnnouncementService::setAnnounceVolume(int value) {
  _put(QStringLiteral("bell_announce_volume"), std::clamp(value, 0, 100));
}

const kit::Provider<SchoolAnnouncementService> schoolAnnouncementServiceProvider{
    QStringLiteral("schoolAnnouncementServiceProvider"), [](kit::Ref& ref) {
      // The lambdas keep a reference to the container, so it must outlive the service. They read
      // it at each call, so a later sign-in or sign-out is seen without a new service.
      kit::ProviderContainer& container = ref.container();
      return std::make_shared<SchoolAnnouncementService>(
          [&container] { return container.read(appPluginsProvider); },
          [&container] { return container.read(authSessionProvider).state(); });
    }};

/*
 * Follows announcements through the service: the bell rings, the voice speaks, and the text goes
 * into the stored history, newest first. Fake media and speech record each call and can be told to
 * fail, stall or go on without end, while run moves the clock. Announcements take turns, so a
 * second one, even an emergency, waits for the first. Faults of the bell or the voice do not
 * throw; the caller gets the reason back and the history entry carries it. The setters are tested
 * with them, since they are open to staff only and limit the values they store.
 */
#include "features/school_bell/data/school_announcement_service.h"

#include "core/admin/domain/state_error.h"
#include "core/l10n/app_locale.h"
#include "features/school_bell/data/bell_sound_synth.h"
#include "kit/box_store.h"
#include "kit/json.h"

#include "bell_fixture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using namespace lumora::test;

const QString kElectricFile = QStringLiteral("school_bell_electric_v2.wav");

class AnnouncementServiceTest : public BellFixture {
 protected:
  // The raw stored text, for checking the format itself and not what log() makes of it.
  QString storedLog() { return settings().get("bell_announcement_log").toString(); }
};

}  // namespace

TEST_F(AnnouncementServiceTest, AnAnnouncementRingsThenSpeaksThenKeepsTheHistory) {
  setNow(2026, 3, 9, 9, 15, 4);
  SchoolAnnouncementService& bell = service();
  EXPECT_TRUE(speech->engines.isEmpty()) << "nothing is made before the first announcement";
  EXPECT_TRUE(media->players.isEmpty());

  // The fake voice now speaks until finishSpeaking is called, which makes the wait for the end of
  // the text visible.
  speechEnds = false;
  // The task is started without being awaited, and the service has to count as busy from this
  // moment.
  auto started = start(bell.announce("द्वितीय कालांश प्रारम्भ हो चुका है।", true));
  EXPECT_TRUE(bell.busy());
  run(300ms);
  ASSERT_EQ(rung(), QStringList{kElectricFile});
  EXPECT_EQ(media->opens.front().second, 100);
  EXPECT_TRUE(spoken().isEmpty()) << "the bell first";
  run(500ms);
  ASSERT_EQ(speech->engines.size(), 1);
  // The order matters: language, rate and volume are set before the text, and waiting for
  // completion is switched on before speak. The volume 0.95 is the default of 95 percent.
  EXPECT_EQ(speech->calls, (QStringList{"stop", "setLanguage hi-IN", "setSpeechRate 0.45", "setVolume 0.95",
                                        "awaitSpeakCompletion true", "speak द्वितीय कालांश प्रारम्भ हो चुका है।"}));
  EXPECT_FALSE(started->done) << "waits until the text has been spoken";
  speech->engines.front()->finishSpeaking();
  run(100ms);
  ASSERT_TRUE(started->done);
  EXPECT_FALSE(started->failure);
  EXPECT_FALSE(bell.busy());
  const QList<QVariantMap> log = bell.log();
  ASSERT_EQ(log.size(), 1);
  EXPECT_EQ(log.front().value("text").toString(), "द्वितीय कालांश प्रारम्भ हो चुका है।");
  const QString at = log.front().value("at").toString();
  // The last digit of the seconds is left open because the clock has moved on since 09:15:04 while
  // the bell and the voice ran.
  EXPECT_TRUE(at.startsWith("2026-03-09T09:15:0") && kit::LocalDateTime::parseStrict(at)) << at.toStdString();
  EXPECT_TRUE(storedLog().startsWith("[{\"at\":\"2026-03-09T09:15:0")) << storedLog().toStdString();

  // Without the bell: speech only, and the next announcement comes first in the history.
  finish(bell.announce("दूसरी घोषणा", false));
  EXPECT_EQ(rung().size(), 1);
  EXPECT_EQ(spoken().size(), 2);
  EXPECT_EQ(loggedTexts(), (QStringList{"दूसरी घोषणा", "द्वितीय कालांश प्रारम्भ हो चुका है।"}));
}

// Stored values are mended when read. Volumes are held to 0 to 100, so 150 plays at 100 and -5 at
// 0, and "loud" is no number and gives the default of 100. 72.5 is rounded to 73 and reaches the
// voice as 0.73. "electronic" still means the digital bell, and an unknown or missing style rings
// the electric one.
TEST_F(AnnouncementServiceTest, StoredStyleAndVolumesAreReadAsTheyWerePlayed) {
  const struct {
    QVariant style;
    QVariant bellVolume;
    QVariant speechVolume;
    const char* file;
    int playedAt;
    const char* spokenAt;
  } cases[] = {
      {"electronic", 150, -5, "school_bell_digital_v2.wav", 100, "setVolume 0"},
      {"lunch", -5, 150, "school_bell_lunch_v2.wav", 0, "setVolume 1"},
      {"gong", 40, 60, "school_bell_electric_v2.wav", 40, "setVolume 0.6"},
      {QVariant(), "loud", 72.5, "school_bell_electric_v2.wav", 100, "setVolume 0.73"},
  };
  for (const auto& c : cases) {
    if (c.style.isValid()) {
      settings().put("bell_style", c.style);
    } else {
      // A missing key is a case of its own, different from a stored name that is unknown.
      settings().remove("bell_style");
    }
    settings().put("bell_volume", c.bellVolume);
    settings().put("bell_announce_volume", c.speechVolume);
    // Each case looks at the first opened file and at all speech calls, so what the case before
    // left has to go.
    media->opens.clear();
    speech->calls.clear();
    finish(service().announce("घोषणा", true));
    ASSERT_EQ(media->opens.size(), 1) << c.file;
    EXPECT_EQ(QFileInfo(media->opens.front().first).fileName(), c.file);
    EXPECT_EQ(media->opens.front().second, c.playedAt) << c.file;
    EXPECT_TRUE(speech->calls.contains(c.spokenAt)) << speech->calls.join(", ").toStdString();
  }
}

// An emergency passes over the stored volumes: with 20 and 30 set, the siren still opens at 100
// and the voice speaks at 1. The sign in front of the text goes into the history and is not
// spoken.
TEST_F(AnnouncementServiceTest, AnEmergencySoundsTheSirenAtFullVolume) {
  settings().put("bell_volume", 20);
  settings().put("bell_announce_volume", 30);
  finish(service().announceEmergency("कृपया सभी विद्यार्थी मैदान में पहुँचें।"));
  ASSERT_EQ(rung(), QStringList{"school_bell_siren_v2.wav"});
  EXPECT_EQ(media->opens.front().second, 100);
  EXPECT_TRUE(speech->calls.contains("setVolume 1"));
  EXPECT_EQ(spoken(), QStringList{"कृपया सभी विद्यार्थी मैदान में पहुँचें।"});
  EXPECT_EQ(loggedTexts(), QStringList{"🚨 कृपया सभी विद्यार्थी मैदान में पहुँचें।"});

  // A bell-only ring: the given style, else the configured one, and no speech.
  finish(service().ringBellOnly(BellStyle::assembly));
  settings().put("bell_style", "tripleRing");
  finish(service().ringBellOnly());
  EXPECT_EQ(rung(), (QStringList{"school_bell_siren_v2.wav", "school_bell_assembly_v2.wav",
                                 "school_bell_tripleRing_v2.wav"}));
  EXPECT_EQ(spoken().size(), 1);
  // Only the two newest entries are compared, because the emergency from above is the third.
  EXPECT_EQ(loggedTexts().mid(0, 2), (QStringList{"🔔 (केवल घंटी)", "🔔 (केवल घंटी)"}));
  // Each ring has a player of its own; the earlier ones are let go.
  EXPECT_EQ(media->players.size(), 3);
  EXPECT_EQ(std::count_if(media->players.begin(), media->players.end(), [](const auto& p) { return !p.isNull(); }), 1);
}

TEST_F(AnnouncementServiceTest, TheHistoryKeepsTheNewest200AndMendsAnUnreadableOne) {
  QStringList texts;
  kit::OrderedJson list = kit::OrderedJson::array();
  // Built in the stored order, newest first, so "0" is the newest entry and "199" the oldest.
  for (int i = 0; i < 200; ++i) {
    list.push_back({{"at", "2026-03-08T10:00:00.000"}, {"text", QString::number(i).toStdString()}});
  }
  settings().put("bell_announcement_log", QString::fromUtf8(kit::compactJson(list)));
  ASSERT_EQ(service().log().size(), 200);
  finish(service().announce("नई", false));
  const QStringList logged = loggedTexts();
  ASSERT_EQ(logged.size(), 200);
  EXPECT_EQ(logged.front(), "नई");
  EXPECT_EQ(logged[1], "0");
  // With the new text in front there would be 201 entries, so "199" falls off the end.
  EXPECT_EQ(logged.back(), "198") << "the oldest is dropped";

  // Text that is no JSON, JSON that is an object instead of a list, and a value that is no text at
  // all. Each reads as an empty history, and the next announcement starts a new list in its place.
  for (const QVariant& unreadable : {QVariant("not json"), QVariant("{\"at\":1}"), QVariant(7)}) {
    settings().put("bell_announcement_log", unreadable);
    EXPECT_TRUE(service().log().isEmpty());
    finish(service().announce("फिर", false));
    EXPECT_EQ(loggedTexts(), QStringList{"फिर"});
  }
}

TEST_F(AnnouncementServiceTest, AFailingBellStillSpeaksAndKeepsTheHistory) {
  // A folder where the electric bell's file belongs: it cannot be written.
  ASSERT_TRUE(QDir(home).mkpath(kElectricFile));
  finish(service().announce("बिना घंटी", true));
  EXPECT_TRUE(rung().isEmpty());
  EXPECT_EQ(spoken(), QStringList{"बिना घंटी"});
  EXPECT_EQ(loggedTexts(), QStringList{"बिना घंटी"});
  EXPECT_FALSE(service().busy());

  // A player that fails, and one that cannot open: the same.
  QDir(home).rmdir(kElectricFile);
  // The path is the key under which the fake media looks up its faults, so it has to be the very
  // file the service plays.
  const QString path = BellSoundSynth::bellFilePath(BellStyle::electric);
  media->playErrors.insert(path, "decoder error");
  finish(service().announce("खराब घंटी", true));
  // Cleared so that the next announcement meets the open error alone.
  media->playErrors.clear();
  media->openErrors.insert(path, "no such device");
  finish(service().announce("बंद घंटी", true));
  EXPECT_EQ(spoken(), (QStringList{"बिना घंटी", "खराब घंटी", "बंद घंटी"}));
  EXPECT_EQ(loggedTexts().front(), "बंद घंटी");

  // A failing voice leaves it silent, and the history is still written.
  speech->failing.insert("speak");
  finish(service().announce("चुप", false));
  EXPECT_EQ(loggedTexts().front(), "चुप");
}

TEST_F(AnnouncementServiceTest, ABellThatNeverEndsIsLeftAfter12Seconds) {
  media->stalledOpens.insert(BellSoundSynth::bellFilePath(BellStyle::electric));
  speechEnds = false;
  auto started = start(service().announce("घंटी के बाद", true));
  run(11900ms);
  EXPECT_TRUE(spoken().isEmpty());
  run(300ms);
  EXPECT_EQ(spoken(), QStringList{"घंटी के बाद"});
  speech->engines.front()->finishSpeaking();
  run(100ms);
  EXPECT_TRUE(started->done);
  EXPECT_EQ(loggedTexts(), QStringList{"घंटी के बाद"});
}

// The cap grows with the text: 20 s plus 150 ms for each of the 14 characters makes 22.1 s. The
// checks at 22.0 s and 22.2 s lie on either side of it.
TEST_F(AnnouncementServiceTest, AVoiceThatNeverEndsIsStoppedAtItsCap) {
  speechEnds = false;
  const QString text = QStringLiteral("अटकी हुई आवाज़");  // 14 characters: 20 s + 2.1 s
  // Guards the sum above: a changed text would move the cap away from the two checks.
  ASSERT_EQ(text.size(), 14);
  auto first = start(service().announce(text, false));
  auto second = start(service().announce("अगली", false));
  run(22000ms);
  EXPECT_FALSE(first->done);
  EXPECT_EQ(spoken(), QStringList{text});
  run(200ms);
  EXPECT_TRUE(first->done);
  EXPECT_FALSE(first->failure);
  // The six calls that set up the voice and speak take places 0 to 5, so place 6 is the first call
  // after speak.
  EXPECT_EQ(speech->calls.mid(6, 1), QStringList{"stop"}) << "the engine is stopped at the cap";
  EXPECT_EQ(loggedTexts(), QStringList{text});
  // The next one had waited its turn and now speaks.
  run(400ms);
  EXPECT_EQ(spoken(), (QStringList{text, "अगली"}));
  speech->engines.front()->finishSpeaking();
  run(100ms);
  EXPECT_TRUE(second->done);
  EXPECT_FALSE(service().busy());
}

// The siren does not cut into a running announcement. It rings only after the voice has finished,
// and its own text follows the siren as usual.
TEST_F(AnnouncementServiceTest, AnEmergencyWaitsForTheAnnouncementInProgress) {
  speechEnds = false;
  auto ordinary = start(service().announce("सामान्य घोषणा", true));
  run(1000ms);
  ASSERT_EQ(spoken(), QStringList{"सामान्य घोषणा"});
  auto emergency = start(service().announceEmergency("आपात स्थिति"));
  // Long enough for a siren to have started if the emergency were not waiting, as a bell opens
  // within 300 ms of its turn.
  run(3000ms);
  EXPECT_EQ(rung(), QStringList{kElectricFile}) << "no siren while the announcement speaks";
  speech->engines.front()->finishSpeaking();
  run(400ms);
  EXPECT_TRUE(ordinary->done);
  EXPECT_EQ(rung(), (QStringList{kElectricFile, "school_bell_siren_v2.wav"}));
  run(600ms);
  EXPECT_EQ(spoken(), (QStringList{"सामान्य घोषणा", "आपात स्थिति"}));
  speech->engines.front()->finishSpeaking();
  run(100ms);
  EXPECT_TRUE(emergency->done);
  EXPECT_EQ(loggedTexts(), (QStringList{"🚨 आपात स्थिति", "सामान्य घोषणा"}));
}

TEST_F(AnnouncementServiceTest, OnlyStaffChangeTheSettings) {
  SchoolAnnouncementService& bell = service();
  EXPECT_FALSE(bell.enabled());
  EXPECT_TRUE(bell.welcomeEnabled() && bell.overEnabled() && bell.specialDaysEnabled());
  EXPECT_EQ(bell.bellStyle(), BellStyle::electric);
  EXPECT_EQ(bell.bellVolume(), 100);
  EXPECT_EQ(bell.announceVolume(), 95);

  EXPECT_THROW(bell.setEnabled(true), StateError) << "nobody signed in";
  signInAs(UserRole::student);
  EXPECT_THROW(bell.setBellVolume(10), StateError);
  EXPECT_THROW(bell.setBellStyle(BellStyle::soft), StateError);
  // A refused setter must throw before it writes: the keys are absent, not merely unchanged in
  // effect.
  EXPECT_FALSE(settings().contains("bell_engine_enabled"));
  EXPECT_FALSE(settings().contains("bell_volume"));
  EXPECT_FALSE(settings().contains("bell_style"));

  signInAs(UserRole::teacher);
  bell.setEnabled(true);
  bell.setWelcomeEnabled(false);
  bell.setAssemblyEnabled(false);
  bell.setPeriodsEnabled(false);
  bell.setEndWarnEnabled(false);
  bell.setBreaksEnabled(false);
  bell.setOverEnabled(false);
  bell.setSpecialDaysEnabled(false);
  bell.setBellStyle(BellStyle::doubleRing);
  // Out of range on purpose: 150 is stored as 100 and the -5 below as 0, so the limits apply on
  // writing as well as on reading.
  bell.setBellVolume(150);
  bell.setAnnounceVolume(-5);
  // Comparing with QVariant(false) also rules out a missing key, which toBool would have turned
  // into false.
  for (const char* key : {"bell_welcome_enabled", "bell_assembly_enabled", "bell_periods_enabled",
                          "bell_endwarn_enabled", "bell_breaks_enabled", "bell_over_enabled",
                          "bell_special_days_enabled"}) {
    EXPECT_EQ(settings().get(key), QVariant(false)) << key;
  }
  EXPECT_EQ(settings().get("bell_engine_enabled"), QVariant(true));
  EXPECT_EQ(settings().get("bell_style"), QVariant("doubleRing"));
  EXPECT_EQ(settings().get("bell_volume"), QVariant(qint64(100)));
  EXPECT_EQ(settings().get("bell_announce_volume"), QVariant(qint64(0)));
  EXPECT_TRUE(bell.enabled());
  EXPECT_EQ(bell.bellStyle(), BellStyle::doubleRing);
  // The engine itself is on, but with each kind of event switched off nothing is left to plan.
  EXPECT_TRUE(bell.planForDay(QDate(2026, 3, 9), sixPeriodDay()).isEmpty());
}

// An announcement nobody could hear is no success: the caller learns why, and the history keeps the
// text with the reason instead of taking it as made.
TEST_F(AnnouncementServiceTest, WhatNobodyHeardIsReportedAndKeptAsUnheard) {
  // The messages below are compared in English, and the language is a setting of the whole app.
  AppLocale::setHindi(false);
  finish(service().announce("सुनी गई", true));
  EXPECT_EQ(lastUnheard, std::nullopt);
  EXPECT_FALSE(service().log().value(0).contains("unheard"));

  media->soundless = true;
  finish(service().ringBellOnly());
  EXPECT_EQ(lastUnheard, std::optional<QString>("No sound output device"));
  EXPECT_EQ(SchoolAnnouncementService::unheardMessage(*lastUnheard),
            "No sound device: the announcement was not heard");

  // The sound device is still missing, so in these cases both the bell and the voice fail.
  speech->failing.insert("speak");
  const struct {
    const char* what;
    // A function and not a task, so that an announcement is made only when its case is reached.
    std::function<QCoro::Task<std::optional<QString>>()> make;
    const char* logged;
  } cases[] = {
      {"with the bell", [this] { return service().announce("घंटी के साथ", true); }, "घंटी के साथ"},
      {"voice only", [this] { return service().announce("केवल आवाज़", false); }, "केवल आवाज़"},
      {"emergency", [this] { return service().announceEmergency("आपात"); }, "🚨 आपात"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    finish(c.make());
    // With the bell and the voice both failing, the reason given is the voice's, as the first and
    // third cases show.
    EXPECT_EQ(lastUnheard, std::optional<QString>("speak failed"));
    const QVariantMap newest = service().log().value(0);
    EXPECT_EQ(newest.value("text").toString(), c.logged);
    EXPECT_EQ(newest.value("unheard").toString(), "speak failed");
  }
  // The three cases above each put an entry in front, which moves the bell-only ring to place 3.
  const QVariantMap bellOnly = service().log().value(3);
  EXPECT_EQ(bellOnly.value("unheard").toString(), "No sound output device");
  // The missing device has a sentence of its own, while this reason is put after a general one.
  EXPECT_EQ(SchoolAnnouncementService::unheardMessage("speak failed"), "The announcement was not heard: speak failed");
}

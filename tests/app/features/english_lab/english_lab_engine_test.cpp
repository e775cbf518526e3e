// The English lab's engine: the offline replies, the model's replies and their 8-second limit, the
// pronunciation feedback, the conversation's modes and scenarios, the word of the day, listening on
// the recogniser and speaking with the lab's voice.
#include "core/security/secure_settings_service.h"
#include "features/english_lab/data/english_lab_service.h"
#include "features/english_lab/presentation/providers/english_lab_notifier.h"

#include "english_lab_fixture.h"
#include "support/model_api_replies.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>

namespace {

using namespace english_lab_test;

// The reply in practice mode whenever the model gives none, be it for want of a usable key or
// because it is too late; it is the same in both languages.
const QString kPracticeOffline =
    "Great! Try saying: \"I am learning English every day.\" / मैं हर दिन अंग्रेज़ी सीख रहा हूँ।";

// What one request to the model asked: its system instruction and the texts of its contents.
struct Asked {
  QString instruction;
  QStringList contents;
};

// Takes the first part of the instruction and of each content. Missing JSON fields give empty
// values in Qt, so a malformed request ends as a failed comparison, not a crash. The number of
// contents shows how many messages were sent, which the tests use to prove that the history stays
// out.
Asked asked(const HttpRequestRecord& request) {
  const QJsonObject body = QJsonDocument::fromJson(request.body).object();
  Asked out;
  out.instruction =
      body["systemInstruction"].toObject()["parts"].toArray().at(0).toObject()["text"].toString();
  for (const QJsonValue& content : body["contents"].toArray())
    out.contents << content.toObject()["parts"].toArray().at(0).toObject()["text"].toString();
  return out;
}

class EnglishLabEngineTest : public EnglishLabTest {
 protected:
  // Waits until the key is stored, so that a message sent afterwards already finds it.
  void useKey(const QString& key) { await(read(secureSettingsServiceProvider).saveGeminiApiKey(key)); }
  EnglishLabNotifier& lab() {
    EnglishLabNotifier& n = read(englishLabProvider);
    drainEvents();  // the speech set-up runs on the next turn of the event loop
    return n;
  }
  // Sends `text` and waits until its reply is in.
  void say(EnglishLabNotifier& n, const QString& text) {
    // A message adds two entries, the student's text at once and the reply later, so the count is
    // taken before sending. Feedback arrives together with the reply, so once this returns both
    // can be checked. It suits one message at a time; overlapping messages are counted by hand in
    // their own test.
    const qsizetype before = n.state().messages.size();
    n.startSendText(text);
    ASSERT_TRUE(spinUntil([&] { return n.state().messages.size() == before + 2; }));
  }
  const EnglishLabMessage& last(EnglishLabNotifier& n) { return n.state().messages.last(); }
};

}  // namespace

// Without a stored key neither replies nor feedback may reach the network, which the empty request
// list confirms after all four modes have answered.
TEST_F(EnglishLabEngineTest, WithoutAKeyEachModeAnswersOffline) {
  AppLocale::setHindi(false);
  EnglishLabNotifier& n = lab();
  say(n, "  Hello teacher  ");
  // The blanks around the typed text are gone from the stored message, not just from what is
  // displayed.
  EXPECT_EQ(n.state().messages.first(), (EnglishLabMessage{.text = "Hello teacher", .isStudent = true}));
  EXPECT_EQ(last(n).text, kPracticeOffline);
  EXPECT_EQ(last(n).feedback, std::optional<QString>("Good effort! Keep practicing."));
  EXPECT_FALSE(n.state().isLoading);

  struct Case {
    EnglishLabMode mode;
    RolePlayScenario scenario;
    QString reply;
  };
  const QList<Case> cases{
      {EnglishLabMode::rolePlay, RolePlayScenario::doctor,
       "Doctor: Hello! How can I help you today? (नमस्ते!)"},
      {EnglishLabMode::hindiToEnglish, RolePlayScenario::shop,
       "English: [Connect Gemini API in Settings for live translation]\nHindi input: मैं स्कूल जाता हूँ"},
      {EnglishLabMode::englishToHindi, RolePlayScenario::shop,
       "Hindi: [Connect Gemini API in Settings]\nEnglish: मैं स्कूल जाता हूँ"},
  };
  for (const Case& c : cases) {
    // Changing the mode empties the conversation, so each case starts from no messages. The
    // scenario matters only for role play; the two translation rows carry one merely to fill the
    // field.
    n.setMode(c.mode);
    n.setScenario(c.scenario);
    say(n, "मैं स्कूल जाता हूँ");
    EXPECT_EQ(last(n).text, c.reply);
    // Feedback belongs to practice only.
    EXPECT_EQ(last(n).feedback, std::nullopt);
  }
  EXPECT_TRUE(model.requests().isEmpty());

  AppLocale::setHindi(true);
  n.setMode(EnglishLabMode::practice);
  // The practice reply is the same in both languages, so the feedback is the text that shows the
  // switch to Hindi.
  say(n, "Hello");
  EXPECT_EQ(last(n).feedback, std::optional<QString>("अच्छा प्रयास! अभ्यास जारी रखें।"));
}

// The reply and the feedback judge the key differently: the placeholder counts as no key for the
// reply, yet the feedback request is still sent. That is why exactly one request is expected here.
TEST_F(EnglishLabEngineTest, ThePlaceholderKeyRepliesOfflineButAsksForFeedback) {
  useKey("YOUR_GEMINI_API_KEY");
  model.setHandler([](const auto&) { return modelAnswer("  Say \"every\" clearly.  "); });
  EnglishLabNotifier& n = lab();
  say(n, "I am learning English");
  EXPECT_EQ(last(n).text, kPracticeOffline);
  // The model's answer is trimmed before it is kept as feedback.
  EXPECT_EQ(last(n).feedback, std::optional<QString>("Say \"every\" clearly."));
  ASSERT_EQ(model.requests().size(), 1);
  const Asked feedback = asked(model.requests().first());
  EXPECT_TRUE(feedback.instruction.startsWith("You are an English pronunciation coach for Indian students."));
  EXPECT_EQ(feedback.contents,
            QStringList{"Student spoke: \"I am learning English\"\nGive pronunciation feedback."});
}

TEST_F(EnglishLabEngineTest, EachRequestCarriesOnlyTheStudentsTextAndTheModesInstruction) {
  useKey("AIzaLabKey");
  // Both kinds of request go to the same handler, and only the instruction tells them apart. The
  // feedback request gets an empty text, the others a reply with blanks around it to be trimmed.
  model.setHandler([](const HttpRequestRecord& r) {
    return modelAnswer(asked(r).instruction.startsWith("You are an English pronunciation") ? ""
                                                                                           : "  Reply.  ");
  });
  EnglishLabNotifier& n = lab();
  say(n, "I goes to school");
  EXPECT_EQ(last(n).text, "Reply.");
  // An answer without text is the English-only encouragement.
  EXPECT_EQ(last(n).feedback, std::optional<QString>("Nice try! Practice again."));

  n.setMode(EnglishLabMode::rolePlay);
  n.setScenario(RolePlayScenario::bank);
  say(n, "I want to open an account");
  say(n, "What papers do I need?");
  // Practice makes two requests, the reply and then its feedback, and each role-play message makes
  // one: 2 + 1 + 1 = 4. So index 0 is the practice reply and index 3 the second role-play message.
  ASSERT_EQ(model.requests().size(), 4);
  const Asked practice = asked(model.requests().at(0));
  EXPECT_EQ(practice.instruction,
            "Help student practice spoken English. Correct gently. Hindi-English mix. Max 4 sentences.");
  EXPECT_EQ(practice.contents, QStringList{"I goes to school"});
  const Asked second = asked(model.requests().at(3));
  EXPECT_EQ(
      second.instruction,
      "You are a bank clerk. Student opens account / asks about services. Reply in short English sentences. "
      "Add Hindi hint in brackets if student struggles.");
  // Earlier messages are not sent: every message is answered by itself.
  EXPECT_EQ(second.contents, QStringList{"What papers do I need?"});
  EXPECT_TRUE(model.requests().at(3).path.endsWith("/models/gemini-2.5-flash:generateContent"));
}

TEST_F(EnglishLabEngineTest, ARepliesAndFeedbackLateByEightSecondsGiveTheOfflineTexts) {
  AppLocale::setHindi(false);
  useKey("AIzaLabKey");
  // The delay of ten minutes is far beyond the limit, so no answer from the model can arrive and
  // the time limit alone decides the outcome.
  model.setHandler([](const auto&) { return HttpReply{.delayMs = 600000}; });
  EnglishLabNotifier& n = lab();
  n.startSendText("Hello");
  // The request must be under way before the clock moves; otherwise the advance could pass before
  // the limit has begun to count.
  ASSERT_TRUE(spinUntil([&] { return model.requests().size() == 1; }));
  // The limit is tested from both sides: at 7.9 s only the student's message is there and loading
  // goes on, and another 0.1 s reaches exactly 8 s.
  clock.clock.advance(std::chrono::milliseconds(7900));
  drainEvents();
  EXPECT_EQ(n.state().messages.size(), 1);
  EXPECT_TRUE(n.state().isLoading);
  clock.clock.advance(std::chrono::milliseconds(100));
  // The reply is the offline one; the feedback request now waits its own 8 seconds.
  ASSERT_TRUE(spinUntil([&] { return model.requests().size() == 2; }));
  // The offline reply is already settled but is held back until its feedback is settled too, so a
  // student can wait up to 16 seconds for one practice message.
  EXPECT_TRUE(n.state().isLoading);
  clock.clock.advance(std::chrono::seconds(8));
  ASSERT_TRUE(spinUntil([&] { return n.state().messages.size() == 2; }));
  EXPECT_EQ(last(n).text, kPracticeOffline);
  // Late feedback has its own text, shorter than the "Good effort! Keep practicing." given when
  // there is no key.
  EXPECT_EQ(last(n).feedback, std::optional<QString>("Good effort!"));
  EXPECT_FALSE(n.state().isLoading);
}

TEST_F(EnglishLabEngineTest, TwoMessagesKeepLoadingUntilBothRepliesAreIn) {
  useKey("AIzaLabKey");
  // The first message's reply comes after the second's.
  model.setHandler([](const HttpRequestRecord& r) {
    // The handler recognises the message by its text, not by the order of arrival, so the delay
    // falls on the right one even if the requests come in the other way round.
    const bool first = asked(r).contents.value(0) == "first";
    HttpReply reply = modelAnswer(first ? "reply one" : "reply two");
    reply.delayMs = first ? 400 : 0;
    return reply;
  });
  EnglishLabNotifier& n = lab();
  // Translation asks for no feedback, so each message makes a single request and the delays alone
  // decide the order of the replies.
  n.setMode(EnglishLabMode::englishToHindi);
  n.startSendText("first");
  n.startSendText("second");
  // Three entries are the two student messages and the faster reply. Replies are added as they
  // arrive, so "reply two" comes before "reply one", and loading ends only with the second of
  // them.
  ASSERT_TRUE(spinUntil([&] { return n.state().messages.size() == 3; }));
  EXPECT_EQ(last(n).text, "reply two");
  EXPECT_TRUE(n.state().isLoading);
  ASSERT_TRUE(spinUntil([&] { return n.state().messages.size() == 4; }));
  EXPECT_EQ(last(n).text, "reply one");
  EXPECT_FALSE(n.state().isLoading);
}

TEST_F(EnglishLabEngineTest, ModesEmptyTheConversationScenariosKeepItAndBlankTextAddsNothing) {
  EnglishLabNotifier& n = lab();
  say(n, "Hello");
  // Blank text adds neither a student message nor a reply, so the count stays at the two entries
  // from "Hello".
  n.startSendText("   ");
  drainEvents();
  EXPECT_EQ(n.state().messages.size(), 2);
  n.setScenario(RolePlayScenario::travel);
  EXPECT_EQ(n.state().messages.size(), 2);
  EXPECT_EQ(n.state().scenario, RolePlayScenario::travel);
  // Practice is already the mode here, so choosing the current mode again also empties the
  // conversation.
  n.setMode(EnglishLabMode::practice);
  EXPECT_TRUE(n.state().messages.isEmpty());
}

TEST_F(EnglishLabEngineTest, TheWordOfTheDayFollowsTheDayOfTheMonth) {
  // The fixture's clock stands on the 7th.
  EXPECT_EQ(lab().state().daily.word, "Confidence");
  struct Case {
    int day;
    const char* word;
  };
  // Days five apart share a word: 5 and 10 give the same one, as do 1 and 31. With 7, 13 and 29
  // the rows cover all five remainders of a division by five, and thus five different words.
  for (const Case c :
       {Case{5, "Perseverance"}, Case{10, "Perseverance"}, Case{1, "Gratitude"}, Case{7, "Confidence"},
        Case{13, "Opportunity"}, Case{29, "Knowledge"}, Case{31, "Gratitude"}}) {
    EXPECT_EQ(EnglishLabService::wordOfDayFor(c.day).word, c.word) << c.day;
  }
  const DailyEnglish perseverance = EnglishLabService::wordOfDayFor(10);
  EXPECT_EQ(perseverance.example, "Never give up on your dreams.");
  EXPECT_EQ(perseverance.exampleHindi, "अपने सपनों को कभी मत छोड़ो।");
}

TEST_F(EnglishLabEngineTest, ListeningSendsTheFinalResultOnceAndEndsWhenTheRecogniserStops) {
  EnglishLabNotifier& n = lab();
  ASSERT_TRUE(n.recogniserAvailable());
  n.startListening();
  ASSERT_TRUE(n.state().isListening);
  ASSERT_EQ(stt->listenings.size(), 1);
  // This refers to an entry inside the recorded list, so it is read before a later listening is
  // added to that list.
  const engine::SpeechListenOptions& options = stt->listenings.first();
  EXPECT_EQ(options.localeId, "en_IN");
  EXPECT_EQ(options.phrases, EnglishLabService::listeningPhrases());
  // The phrases are handed to the recogniser with each listening; the exact count makes a lost or
  // doubled phrase visible.
  EXPECT_EQ(options.phrases.size(), 90);
  EXPECT_TRUE(options.phrases.contains("I am fine, thank you."));
  EXPECT_TRUE(options.phrases.contains("I can speak English well."));
  // A second tap while listening starts nothing.
  n.startListening();
  EXPECT_EQ(stt->listenings.size(), 1);

  // A partial result is not sent. Only the final one becomes a message, and it ends the listening
  // as well.
  stt->hear("I am", false);
  drainEvents();
  EXPECT_TRUE(n.state().messages.isEmpty());
  stt->hear("I am fine", true);
  ASSERT_TRUE(spinUntil([&] { return n.state().messages.size() == 2; }));
  EXPECT_FALSE(n.state().isListening);
  // Stopping after the final result must not send the same words again, so the count stays at two.
  n.stopListening();
  drainEvents();
  EXPECT_EQ(n.state().messages.size(), 2);
  EXPECT_EQ(n.state().messages.first().text, "I am fine");

  // The recogniser ends without a final result, with one of nothing but blanks, or with an error.
  n.startListening();
  // Each of the three endings is followed by a new start, which works only if the one before
  // really cleared the listening state, since a start while listening is ignored.
  stt->status(engine::SpeechToText::kNotListening);
  EXPECT_FALSE(n.state().isListening);
  n.startListening();
  stt->hear("   ", true);
  drainEvents();
  EXPECT_FALSE(n.state().isListening);
  n.startListening();
  stt->fail("error_no_match");
  EXPECT_FALSE(n.state().isListening);
  EXPECT_EQ(n.state().messages.size(), 2);

  // Hindi to English listens in Hindi.
  n.setMode(EnglishLabMode::hindiToEnglish);
  n.startListening();
  EXPECT_EQ(stt->listenings.last().localeId, "hi_IN");
  n.stopListening();
  EXPECT_FALSE(n.state().isListening);
}

TEST_F(EnglishLabEngineTest, WithoutARecogniserTheMicrophoneDoesNothing) {
  // Set before lab(), because the speech set-up runs while lab() drains the event loop.
  stt->available = false;
  EnglishLabNotifier& n = lab();
  EXPECT_FALSE(n.recogniserAvailable());
  n.startListening();
  EXPECT_FALSE(n.state().isListening);
  EXPECT_TRUE(stt->listenings.isEmpty());
}

TEST_F(EnglishLabEngineTest, SpeakingUsesTheLabsOwnVoiceUntilTheEngineIsDone) {
  EnglishLabNotifier& n = lab();
  ASSERT_EQ(tts->engines.size(), 1);
  // The language and rate are the first calls the engine receives, so they are in place before
  // anything is spoken.
  EXPECT_EQ(tts->calls.mid(0, 2), (QStringList{"setLanguage en-IN", "setSpeechRate 0.45"}));
  n.speak("Good morning");
  EXPECT_TRUE(n.state().isSpeaking);
  EXPECT_EQ(tts->callsOf("speak "), QStringList{"speak Good morning"});
  // The speaking state lasts until the engine reports its end. That report is handled on the event
  // loop, so events are drained before the state is read.
  ASSERT_TRUE(tts->engines.first()->finishSpeaking());
  drainEvents();
  EXPECT_FALSE(n.state().isSpeaking);
}

/*
 * Drives the AI teacher's notifier without any widgets, from a question typed or heard to the
 * answer shown and spoken. An answer comes either from the cache, filled by the test beforehand,
 * or from the loopback model server, whose stream moves only when the test releases a part. Unless
 * a test calls modelAnswers(), the server hangs up, so a cached answer cannot be mistaken for a
 * model's. The chat starts with the welcome, so one question and its answer make three messages.
 * Questions without a chosen chapter are cached under nullopt, the others under the chapter's id.
 */
#include "ai_teacher_fixture.h"

#include "interface_language.h"

#include "core/tts/sound_device_notice.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace ai_teacher_test;

namespace {

class AITeacherNotifierTest : public AITeacherFixture {};

TEST_F(AITeacherNotifierTest, ABlankQuestionOrOneDuringAnAnswerChangesNothing) {
  AITeacherNotifier& n = teacher();
  const AITeacherState before = n.state();
  await(n.sendMessage("  \t "));
  EXPECT_EQ(n.state().messages, before.messages);
  EXPECT_FALSE(n.state().isLoading);

  modelAnswers({"Cells are the smallest living units."});
  auto first = ask("What is a cell?");
  awaitStream();
  ASSERT_TRUE(n.state().isLoading);
  // The stream is open but no part has been released, so the first question is surely unanswered
  // while the second is tried.
  const QList<AIMessage> during = n.state().messages;
  await(n.sendMessage("And a tissue?"));
  EXPECT_EQ(n.state().messages, during);
  answerAll(*first);
  EXPECT_EQ(texts().mid(1), (QStringList{"What is a cell?", "Cells are the smallest living units."}));
  // One request in all: neither the blank question nor the one asked during the answer reached the
  // model.
  EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(AITeacherNotifierTest, AQuestionAskingForDetailGetsTheWholeAnswerWithTheSwitchOff) {
  AITeacherNotifier& n = teacher();
  ASSERT_FALSE(n.state().wantDetailed);
  modelAnswers(kLongAnswerParts);
  struct Case {
    QString question;
    bool whole;
  };
  // wantDetailed stays off throughout, so only the wording of the question can lift the limit.
  // Without such words four of the five sentences are kept; "in detail" and "विस्तार से" each
  // bring all five.
  for (const Case& c : {Case{"How do plants make food?", false}, Case{"please explain in detail", true},
                        Case{"पौधे कैसे बढ़ते हैं, विस्तार से", true}}) {
    auto asked = ask(c.question);
    answerAll(*asked);
    const QString fourSentences = QStringList(kLongAnswerParts.mid(0, 4)).join(QString()).trimmed();
    EXPECT_EQ(n.state().messages.last().text, c.whole ? joined(kLongAnswerParts) : fourSentences)
        << c.question.toStdString();
  }
}

TEST_F(AITeacherNotifierTest, ACachedAnswerComesAsOneMessageAndASpokenOneLosesItsMarks) {
  select(chapter("Photosynthesis"));
  AITeacherNotifier& n = teacher();
  await(read(aiResponseCacheProvider).put(chapter("Photosynthesis").id(), "What is it?", "**Photo**_synthesis_"));
  int changes = 0;
  QList<int> messageCounts;
  // The message count is noted at every change, because the final state alone could not show
  // whether the answer came whole or in pieces. Speaking causes further changes, so only the first
  // two counts are compared.
  QObject::connect(&n, &kit::NotifierBase::changed, [&] {
    ++changes;
    messageCounts << static_cast<int>(n.state().messages.size());
  });
  await(n.sendMessage("What is it?"));
  // The question (with the typing hint), then the answer appended whole: no piece came before it.
  EXPECT_EQ(messageCounts.mid(0, 2), (QList<int>{2, 3}));
  const AIMessage answer = n.state().messages.last();
  EXPECT_EQ(answer.text, "**Photo**_synthesis_");
  EXPECT_EQ(answer.role, MessageRole::ai);
  EXPECT_FALSE(answer.isStreaming);
  EXPECT_EQ(n.state().lastSource, AiResponseSource::cache);
  EXPECT_FALSE(n.state().isLoading);
  EXPECT_FALSE(n.state().loadingHint.has_value());
  // The marks are removed for the voice only: the message above still holds them, while the spoken
  // text is plain.
  EXPECT_EQ(tts->callsOf("speak"), QStringList{"speak Photosynthesis"});
  EXPECT_TRUE(n.state().isSpeaking);

  // While that is spoken, the next answer is shown but not spoken.
  await(read(aiResponseCacheProvider).put(chapter("Photosynthesis").id(), "And again?", "Leaves"));
  await(n.sendMessage("And again?"));
  EXPECT_EQ(n.state().messages.last().text, "Leaves");
  EXPECT_EQ(tts->callsOf("speak").size(), 1);
  // The fake voice speaks until it is told to finish, which is why the second answer met a voice
  // still busy. Finishing clears isSpeaking without a call to stopSpeaking(), and the stop below
  // then finds nothing to end and changes nothing.
  ASSERT_TRUE(tts->engines.first()->finishSpeaking());
  EXPECT_FALSE(n.state().isSpeaking);

  await(n.stopSpeaking());
  EXPECT_FALSE(n.state().isSpeaking);
}

TEST_F(AITeacherNotifierTest, AnAnswerThatCannotBeSpokenLeavesNoVoiceToStop) {
  select(chapter("Plants"));
  AITeacherNotifier& n = teacher();
  EXPECT_EQ(texts(), QStringList{"नमस्ते! 🙏 आज: \"Plants\" — Science\n⚡ Ultra-Fast Mode: पहले local content, फिर AI।\n"
                                 "2-5 lines में जवाब। \"विस्तार से\" लिखें detailed answer के लिए।"});
  tts->failing.insert("speak");
  // The notice is one object for the whole process, so a reason left by an earlier test has to be
  // forgotten, or the last check could pass on it.
  SoundDeviceNotice::instance().forgetForTests();
  await(read(aiResponseCacheProvider).put(chapter("Plants").id(), "Roots?", "They drink water."));
  await(n.sendMessage("Roots?"));
  EXPECT_EQ(tts->callsOf("speak"), QStringList{"speak They drink water."});
  EXPECT_FALSE(n.state().isSpeaking);
  // The silent answer is not left without a word: the program's one sound notice hears of it.
  EXPECT_EQ(SoundDeviceNotice::instance().lastReason(SoundDeviceNotice::Kind::output),
            std::optional<QString>("speak failed"));
}

TEST_F(AITeacherNotifierTest, AStreamedAnswerGrowsOneBubbleAndEndsWithTheChainsShorterText) {
  AITeacherNotifier& n = teacher();
  modelAnswers(kLongAnswerParts);
  auto asked = ask("How do plants make food?");
  awaitStream();
  EXPECT_EQ(n.state().messages.size(), 2);  // the typing bubble shows until the first piece
  QString grown;
  // The last part ends the stream, and with it the answer: the pieces before it show as they come.
  for (const QString& part : kLongAnswerParts.mid(0, kLongAnswerParts.size() - 1)) {
    grown += part;
    ASSERT_TRUE(server.releasePart());
    // The count stays at three while the text grows, so the pieces go into one message. The
    // growing text still has the space after each sentence; only the finished answer is trimmed.
    ASSERT_TRUE(spinUntil([&] { return n.state().messages.size() == 3 && n.state().messages.last().text == grown; }))
        << n.state().messages.last().text.toStdString();
    EXPECT_TRUE(n.state().messages.last().isStreaming);
    EXPECT_TRUE(n.state().isLoading);
  }
  answerAll(*asked);
  ASSERT_EQ(n.state().messages.size(), 3);
  const AIMessage answer = n.state().messages.last();
  EXPECT_FALSE(answer.isStreaming);
  // When the stream ends, the text of the bubble is replaced by the shortened answer, so the fifth
  // sentence is missing although the model sent it.
  EXPECT_EQ(answer.text, QStringList(kLongAnswerParts.mid(0, 4)).join(QString()).trimmed());
  EXPECT_LT(answer.text.size(), joined(kLongAnswerParts).size());
  EXPECT_EQ(n.state().lastSource, AiResponseSource::gemini);
  EXPECT_FALSE(n.state().isLoading);
}

TEST_F(AITeacherNotifierTest, AnotherChapterStartsTheChatAgainAndTheSameOneChangesNothing) {
  InterfaceLanguage english(false);
  select(chapter("Light_and_Shadow"));
  AITeacherNotifier& n = teacher();
  EXPECT_EQ(texts(), QStringList{"Hello! 🙏 Today: \"Light and Shadow\" — Science\n⚡ Ultra-Fast Mode: local content "
                                 "first, then AI.\nAnswers in 2-5 lines. Type \"explain more\" for a detailed answer."});
  await(read(aiResponseCacheProvider).put(chapter("Light_and_Shadow").id(), "Why?", "Because."));
  await(n.sendMessage("Why?"));
  ASSERT_EQ(n.state().messages.size(), 3);

  // A new object with an equal id is not another chapter. The events are drained before the count
  // is checked, so that a restart of the chat would have had time to show.
  select(chapter("Light_and_Shadow"));  // the same id
  drainEvents();
  EXPECT_EQ(n.state().messages.size(), 3);

  select(chapter("Sound_Waves", "Physics"));
  ASSERT_TRUE(spinUntil([&] { return n.state().messages.size() == 1; }));
  EXPECT_TRUE(texts().first().startsWith("Hello! 🙏 Today: \"Sound Waves\" — Physics\n"));

  const QString freeWelcome = "Hello! 🙏 Free Learning Mode — GK, Science, Maths...\n⚡ Fast answers in 2-5 lines.";
  n.switchMode(AITeacherMode::freeLearning);
  ASSERT_TRUE(spinUntil([&] { return texts() == QStringList{freeWelcome}; }));
  // Another chapter starts the chat again, still with the free-learning welcome.
  const QString greetedAt = n.state().messages.first().id;
  // The old and the new welcome read the same in free learning, so only the changed message id
  // proves that the chat was started again.
  select(chapter("Magnets"));
  ASSERT_TRUE(spinUntil([&] { return n.state().messages.first().id != greetedAt; }));
  EXPECT_EQ(texts(), QStringList{freeWelcome});
  // Magnets was chosen while free learning was on. Going back to the chapter mode must greet with
  // it and not with the chapter that was current before.
  n.switchMode(AITeacherMode::chapterLocked);
  ASSERT_TRUE(spinUntil([&] { return texts().first().startsWith("Hello! 🙏 Today: \"Magnets\""); }));
}

TEST_F(AITeacherNotifierTest, AStreamedAnswerWhoseChapterChangedNeverShowsInTheNewChat) {
  select(chapter("Light"));
  AITeacherNotifier& n = teacher();
  modelAnswers(kLongAnswerParts);
  auto asked = ask("How do plants make food?");
  awaitStream();
  ASSERT_TRUE(server.releasePart());
  ASSERT_TRUE(spinUntil([&] { return n.state().messages.size() == 3; }));

  select(chapter("Sound"));
  ASSERT_TRUE(spinUntil([&] { return n.state().messages.size() == 1; }));
  const QList<AIMessage> fresh = n.state().messages;
  // The old stream is run to its end after the new chat has begun. Its remaining parts and its
  // final text must not touch the new messages, and the loading state must not be left on.
  answerAll(*asked);
  EXPECT_EQ(n.state().messages, fresh);
  EXPECT_FALSE(n.state().isLoading);
  EXPECT_FALSE(n.state().loadingHint.has_value());
  EXPECT_TRUE(tts->callsOf("speak").isEmpty());
}

TEST_F(AITeacherNotifierTest, MessageIdsStayUniqueWhileTheClockStandsStill) {
  AITeacherNotifier& n = teacher();
  for (const char* q : {"One?", "Two?"}) {
    await(read(aiResponseCacheProvider).put(std::nullopt, q, "Yes."));
    await(n.sendMessage(q));
  }
  QStringList ids;
  for (const AIMessage& m : n.state().messages) ids << m.id;
  // Five ids: the welcome and two pairs of question and answer. The clock is held still, so the
  // first id is its time in microseconds and each later one has to be pushed above the id before
  // it.
  ASSERT_EQ(ids.size(), 5);
  for (qsizetype i = 1; i < ids.size(); ++i) EXPECT_GT(ids[i].toLongLong(), ids[i - 1].toLongLong());
  EXPECT_EQ(ids.first().toLongLong(), clock.clock.nowMicros());
}

TEST_F(AITeacherNotifierTest, ARecogniserThatIsNotThereShowsTheMicrophoneError) {
  // Set before teacher() creates the notifier, so the recogniser is already missing whenever the
  // notifier first asks for it.
  stt->available = false;
  AITeacherNotifier& n = teacher();
  await(n.startListening());
  EXPECT_EQ(n.state().error, "Microphone not available on this device.");
  EXPECT_FALSE(n.state().isListening);
  EXPECT_TRUE(stt->listenings.isEmpty());
  n.clearError();
  EXPECT_FALSE(n.state().error.has_value());
}

TEST_F(AITeacherNotifierTest, AFinalResultThenNotListeningSendsTheQuestionOnce) {
  AITeacherNotifier& n = teacher();
  await(read(aiResponseCacheProvider).put(std::nullopt, "what is a cell", "The unit of life."));
  await(n.startListening());
  ASSERT_EQ(stt->listenings.size(), 1);
  const engine::SpeechListenOptions asked = stt->listenings.first();
  EXPECT_EQ(asked.localeId, "hi_IN");
  EXPECT_EQ(asked.listenFor, std::chrono::seconds(10));
  EXPECT_EQ(asked.pauseFor, std::chrono::seconds(2));
  EXPECT_TRUE(asked.partialResults);
  EXPECT_TRUE(asked.cancelOnError);
  EXPECT_TRUE(n.state().isListening);
  EXPECT_EQ(tts->calls.filter("stop").size(), 1);  // the voice stops for the question

  stt->hear("what is", false);
  EXPECT_EQ(n.state().partialTranscript, "what is");
  stt->hear("what is a cell", true);
  // The final result and the end of listening both signal that the question is complete. Only one
  // may send it, and the drain further down gives a second sending time to appear in the texts.
  stt->status(engine::SpeechToText::kNotListening);
  ASSERT_TRUE(spinUntil([&] { return !n.state().isLoading && n.state().messages.size() == 3; }));
  drainEvents();
  EXPECT_EQ(texts().mid(1), (QStringList{"what is a cell", "The unit of life."}));
  EXPECT_FALSE(n.state().isListening);
  EXPECT_TRUE(n.state().partialTranscript.isEmpty());
}

TEST_F(AITeacherNotifierTest, StoppingSendsWhatWasHeardAndAnErrorSendsNothing) {
  AITeacherNotifier& n = teacher();
  await(read(aiResponseCacheProvider).put(std::nullopt, "open the book", "Opened."));
  await(n.startListening());
  stt->hear("open the book", false);
  // No final result has come, so the partial text is what gets sent.
  await(n.stopListening());
  ASSERT_TRUE(spinUntil([&] { return n.state().messages.size() == 3; }));
  EXPECT_EQ(texts().at(1), "open the book");

  await(n.startListening());
  stt->hear("close the", false);
  stt->fail("error_no_match");
  EXPECT_FALSE(n.state().isListening);
  // The recogniser also reports its end after an error. By then "close the" must be forgotten, or
  // this status would send it; the count stays at the three messages of the first question.
  stt->status(engine::SpeechToText::kNotListening);
  drainEvents();
  EXPECT_EQ(n.state().messages.size(), 3);
  EXPECT_FALSE(n.state().isListening);
}

}  // namespace

/*
 * Checks the two small stores behind the AI teacher, the cache of answers and the list of response
 * times, against the settings box they are saved in. Each keeps its data in memory and writes it
 * to the box as JSON text, which a newly created store reads back. The tests therefore go both
 * ways: they compare the exact text written, and they plant text in the box before creating a
 * store. Both stores are bounded, at two hundred answers and fifty times, and drop the oldest
 * entry first.
 */
#include "features/ai_teacher/data/ai_response_cache.h"
#include "features/ai_teacher/data/ai_response_metrics.h"

#include "kit/provider.h"

#include "support/app_fixture.h"

#include <gtest/gtest.h>

namespace {

using lumora::test::await;

class AiResponseStoresTest : public lumora::test::BoxesFixture {
 protected:
  // The program started again: the store's file opened anew, the services created anew.
  void restart() {
    // The directory is read before the store is closed and handed back to init, so the box opened
    // afterwards is the one written before the restart.
    const QString folder = kit::BoxStore::instance().directory();
    kit::BoxStore::instance().closeAll();
    kit::BoxStore::instance().init(folder);
    kit::BoxStore::instance().openBox("settings");
  }
};

TEST_F(AiResponseStoresTest, KeysHashTheNormalisedQuestionUnderTheChapter) {
  EXPECT_EQ(AiResponseCache::_key(std::nullopt, "What is  Photosynthesis? "), "free_2826261017877542810");
  EXPECT_EQ(AiResponseCache::_key(QString("Class_8/Science/Light"), "what is photosynthesis?"),
            "Class_8/Science/Light_2826261017877542810");
  // Case, outer whitespace and runs of spaces, tabs or line breaks do not count, so all three give
  // one key. Punctuation does count: the check after the loop drops only the question mark and
  // must get another key.
  for (const char* same : {"what is photosynthesis?", "\tWHAT   is\nphotosynthesis?  ", " What is Photosynthesis?"}) {
    SCOPED_TRACE(same);
    EXPECT_EQ(AiResponseCache::_key(std::nullopt, same), "free_2826261017877542810");
  }
  EXPECT_NE(AiResponseCache::_key(std::nullopt, "what is photosynthesis"), "free_2826261017877542810");
  // The hash is over UTF-8 bytes: Hindi questions have keys of their own, the same in every run.
  EXPECT_EQ(AiResponseCache::_key(std::nullopt, "प्रकाश संश्लेषण क्या है?"),
            AiResponseCache::_key(std::nullopt, " प्रकाश  संश्लेषण क्या है? "));
  EXPECT_NE(AiResponseCache::_key(std::nullopt, "प्रकाश संश्लेषण क्या है?"),
            AiResponseCache::_key(std::nullopt, "प्रकाश क्या है?"));
}

TEST_F(AiResponseStoresTest, CacheFindsAnswersByChapterAndNormalisedQuestion) {
  AiResponseCache cache;
  const std::optional<QString> light = QString("Class_8/Science/Light");
  const std::optional<QString> sound = QString("Class_8/Science/Sound");
  await(cache.put(std::nullopt, "What  is X", "free answer"));
  await(cache.put(light, "What  is X", "light answer"));
  await(cache.put(sound, "What  is X", "sound answer"));
  EXPECT_EQ(cache.get(std::nullopt, "what is x "), "free answer");
  EXPECT_EQ(cache.get(light, "WHAT IS X"), "light answer");
  EXPECT_EQ(cache.get(sound, "what is x"), "sound answer");
  EXPECT_FALSE(cache.get(light, "what is y"));

  await(cache.put(light, "what is x", "नया \"light\"\nanswer"));
  EXPECT_EQ(cache.get(light, "What is X"), "नया \"light\"\nanswer");
  // One JSON object, in the order keys were first stored.
  EXPECT_EQ(settings().get("ai_teacher_response_cache").toString(),
            QString("{\"free_%1\":\"free answer\",\"Class_8/Science/Light_%1\":\"नया \\\"light\\\"\\nanswer\","
                    "\"Class_8/Science/Sound_%1\":\"sound answer\"}")
                .arg(AiResponseCache::_key(std::nullopt, "what is x").mid(5)));
}

TEST_F(AiResponseStoresTest, CacheDropsTheFirstStoredKeyPastTwoHundredAndComesBackAfterARestart) {
  auto question = [](int i) { return QString("question %1").arg(i); };
  {
    kit::ProviderContainer container;
    AiResponseCache& cache = container.read(aiResponseCacheProvider);
    for (int i = 0; i < 200; ++i) await(cache.put(std::nullopt, question(i), QString("answer %1").arg(i)));
    await(cache.put(std::nullopt, question(0), "answer 0 again"));  // keeps its place: still the oldest
    EXPECT_EQ(cache.get(std::nullopt, question(0)), "answer 0 again");
    // This is the 201st key, so one has to go. Question 0 was rewritten and read a moment ago and
    // is dropped all the same: the order of first storing decides, not the last use.
    await(cache.put(std::nullopt, question(200), "answer 200"));
    EXPECT_FALSE(cache.get(std::nullopt, question(0)));
    EXPECT_EQ(cache.get(std::nullopt, question(1)), "answer 1");
    EXPECT_EQ(cache.get(std::nullopt, question(200)), "answer 200");
  }
  // The first container ended with its block, so the cache read below is a new one that knows only
  // what the box holds.
  restart();
  kit::ProviderContainer container;
  AiResponseCache& cache = container.read(aiResponseCacheProvider);
  for (int i = 1; i <= 200; ++i) EXPECT_EQ(cache.get(std::nullopt, question(i)), QString("answer %1").arg(i));
  await(cache.put(std::nullopt, question(201), "answer 201"));
  EXPECT_FALSE(cache.get(std::nullopt, question(1))) << "the stored order came back: 1 is now the oldest";
  EXPECT_EQ(cache.get(std::nullopt, question(2)), "answer 2");
}

TEST_F(AiResponseStoresTest, AnUnreadableStoredCacheStartsEmpty) {
  const QString key = AiResponseCache::_key(std::nullopt, "what is x");
  // A fault anywhere empties the whole cache. In the third text the entry asked for is well
  // formed, but the number 7 beside it is not a string, so "kept" is not found either.
  const QVariant stored[] = {
      "not json",
      "[\"" + key + "\"]",
      "{\"" + key + "\": \"kept\", \"other\": 7}",
      "{\"" + key + "\": \"kept\"",
      QVariantMap{{key, "kept"}},  // a map, not its JSON text
  };
  for (const QVariant& value : stored) {
    SCOPED_TRACE(value.toString().toStdString());
    settings().put("ai_teacher_response_cache", value);
    AiResponseCache cache;
    EXPECT_FALSE(cache.get(std::nullopt, "what is x"));
  }
  settings().put("ai_teacher_response_cache", "{\"" + key + "\": \"kept\"}");
  EXPECT_EQ(AiResponseCache().get(std::nullopt, "what is x"), "kept");
}

TEST_F(AiResponseStoresTest, StoresKeepWorkingInMemoryWhenTheBoxCannotBeWritten) {
  AiResponseCache cache;
  AiResponseMetrics metrics;
  // Both stores were created while the box was open. Closing it now makes the writes fail, which
  // must neither throw nor lose the value held in memory.
  kit::BoxStore::instance().closeAll();
  EXPECT_NO_THROW(await(cache.put(std::nullopt, "what is x", "answer")));
  EXPECT_EQ(cache.get(std::nullopt, "what is x"), "answer");
  EXPECT_NO_THROW(metrics.record(40));
  EXPECT_DOUBLE_EQ(metrics.averageMs(), 40.0);
  // And without a box to read, both start empty.
  EXPECT_FALSE(AiResponseCache().get(std::nullopt, "what is x"));
  EXPECT_DOUBLE_EQ(AiResponseMetrics().averageMs(), 0.0);
}

TEST_F(AiResponseStoresTest, MetricsKeepTheLastFiftyTimesAndComeBackAfterARestart) {
  {
    kit::ProviderContainer container;
    AiResponseMetrics& metrics = container.read(aiResponseMetricsProvider);
    EXPECT_DOUBLE_EQ(metrics.averageMs(), 0.0);
    // With 51 times recorded the first one, 1, falls out. The numbers 2 to 51 remain, and their
    // average is (2 + 51) / 2 = 26.5.
    for (qint64 t = 1; t <= 51; ++t) metrics.record(t);
    QList<qint64> expected;
    QStringList text;
    for (qint64 t = 2; t <= 51; ++t) {
      expected << t;
      text << QString::number(t);
    }
    EXPECT_EQ(metrics.times(), expected);
    EXPECT_DOUBLE_EQ(metrics.averageMs(), 26.5);
    EXPECT_EQ(settings().get("ai_teacher_response_times").toString(), "[" + text.join(',') + "]");
  }
  restart();
  kit::ProviderContainer container;
  EXPECT_DOUBLE_EQ(container.read(aiResponseMetricsProvider).averageMs(), 26.5);
}

TEST_F(AiResponseStoresTest, UnreadableStoredTimesStartEmpty) {
  // Only JSON text holding an array of whole numbers is accepted. One fraction or one quoted
  // number rejects the list, including the good 10 before it, and so does a list stored as a
  // variant instead of text.
  for (const QVariant& value : {QVariant("[10, 2.5]"), QVariant("{}"), QVariant("x"), QVariant("[10, \"20\"]"),
                                QVariant(QVariantList{10, 20})}) {
    SCOPED_TRACE(value.toString().toStdString());
    settings().put("ai_teacher_response_times", value);
    AiResponseMetrics metrics;
    EXPECT_TRUE(metrics.times().isEmpty());
  }
  settings().put("ai_teacher_response_times", "[10, 20]");
  EXPECT_DOUBLE_EQ(AiResponseMetrics().averageMs(), 15.0);
}

}  // namespace

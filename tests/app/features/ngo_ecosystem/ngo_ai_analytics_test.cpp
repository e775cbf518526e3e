// The NGO's AI analysis: the rule-based insight without a key, with the placeholder key, for an answer
// that is not the asked JSON and when the model never answers (on the program's clock); the model's
// answer decoded from its first "{" to its last "}"; the prompt as sent.
#include "ngo_ecosystem_fixture.h"

#include "core/ai/online_model_request.h"
#include "kit/clock.h"

#include "support/started_task.h"

#include <gtest/gtest.h>

namespace {

using namespace ngo_ecosystem_test;

// Gives the tests one donation of 50000 and one expense of 30000 in the current year, so an
// analysis that falls back to the rules is known by its ratio 1.67.
class NgoAiAnalytics : public NgoEcosystemTest {
 protected:
  void SetUp() override {
    NgoEcosystemTest::SetUp();
    signInNgo();
    // Taken from the clock because analyze() is called without a year; records of a fixed year
    // would drop out of the figures once that year had passed.
    year = kit::LocalDateTime::now().year();
    put("donations", {{"amount", 50000}, {"schoolId", "s1"}, {"donatedAt", at(year, 1, 10)}});
    put("utilization", {{"amount", 30000}, {"projectName", "Library"}, {"expenseDate", at(year, 1, 11)}});
  }
  // Builds figures directly, without the store, for the rule tests. The year is fixed at 2026, so
  // the expected summary doesn't depend on the clock.
  static AnnualTransparencyData figures(double donations, double expenses, double csr = 0) {
    return {.year = 2026,
            .totalDonations = donations,
            .totalExpenses = expenses,
            .beneficiaries = 54,
            .schools = 3,
            .csrTotal = csr};
  }
  int year = 0;
};

TEST_F(NgoAiAnalytics, TheRuleBasedInsight) {
  const NgoAiInsight left = NgoAiAnalyticsService::_fallbackInsight(figures(50000, 30000));
  EXPECT_EQ(left.summary, "Year 2026: ₹50000 received, ₹30000 utilized across 3 schools.");
  // 50000 / 30000 = 1.666…, shown with two decimals as 1.67.
  EXPECT_EQ(left.trends, QStringList({"Donation-to-expense ratio: 1.67", "CSR contributes 0% of funding",
                                      "54 beneficiaries supported"}));
  // 50000 - 30000 leaves 20000, which is above the 10000 limit, so the advice on the remaining
  // money comes first, ahead of the three that stay in either case.
  EXPECT_EQ(left.recommendations, QStringList({"Allocate remaining ₹20000 to Smart Classroom projects",
                                               "Increase girls education scholarship sponsorships",
                                               "Publish monthly gallery updates to boost donor trust",
                                               "Target CSR partnerships for library development"}));
  // Only 5000 is left here, so the advice on the remaining money drops out and three lines stay.
  EXPECT_EQ(NgoAiAnalyticsService::_fallbackInsight(figures(50000, 45000)).recommendations.size(), 3);
  // Exactly 10,000 left is not more than 10,000; a paisa more is.
  EXPECT_EQ(NgoAiAnalyticsService::_fallbackInsight(figures(40000, 30000)).recommendations.size(), 3);
  EXPECT_EQ(NgoAiAnalyticsService::_fallbackInsight(figures(40000.01, 30000)).recommendations.size(), 4);
  // Zero expenses give "N/A" in place of a division by zero.
  const NgoAiInsight none = NgoAiAnalyticsService::_fallbackInsight(figures(50000, 0, 25000));
  EXPECT_EQ(none.trends.value(0), "Donation-to-expense ratio: N/A");
  EXPECT_EQ(none.trends.value(1), "CSR contributes ₹25000 of funding");
}

TEST_F(NgoAiAnalytics, WithoutAUsableKeyNoRequestIsMade) {
  // No key has been saved yet at this point; the placeholder key below must lead to the same
  // rule-based result.
  EXPECT_EQ(await(analytics().analyze()).trends.value(0), "Donation-to-expense ratio: 1.67");
  useKey(OnlineModelRequests::kPlaceholderKey);
  EXPECT_EQ(await(analytics().analyze()).summary,
            QString("Year %1: ₹50000 received, ₹30000 utilized across 1 schools.").arg(year));
  EXPECT_TRUE(model.requests().isEmpty());
}

TEST_F(NgoAiAnalytics, TheModelsAnswerAsAsked) {
  useKey();
  // The object is wrapped in prose and a code fence, so decoding works only if the text around the
  // braces is cut away.
  answer = [](const HttpRequestRecord&) {
    return modelAnswer(
        "Here is the analysis:\n```json\n{\"summary\":\"Good year\",\"trends\":[\"दान बढ़ा\"],"
        "\"recommendations\":[\"More boards\"]}\n``` Hope it helps.");
  };
  EXPECT_EQ(await(analytics().analyze()), (NgoAiInsight{"Good year", {"दान बढ़ा"}, {"More boards"}}));
  ASSERT_EQ(model.requests().size(), 1);
  const QString body = QString::fromUtf8(model.requests()[0].body);
  // The prompt is itself a string inside the JSON body, hence the escaped quotes. The expense was
  // stored without a school, so its 30000 stands under "All Schools" and not under the donation's
  // "s1".
  EXPECT_TRUE(body.contains(
      QString(R"(Data JSON: {\"year\":%1,\"totalDonations\":50000.0,\"totalExpenses\":30000.0,)"
              R"(\"csrTotal\":0.0,\"beneficiaries\":50,\"schools\":1,)"
              R"(\"projectExpenses\":{\"Library\":30000.0},\"schoolImpact\":{\"All Schools\":30000.0}}\n)")
          .arg(year)))
      << body.toStdString();
  EXPECT_FALSE(body.contains("generationConfig"));

  // An empty `insight` means the answer must be refused as a whole and the rules used instead. A
  // missing or null field is accepted as empty, while a wrong type, even of one list entry, is
  // not.
  const struct {
    const char* answer;
    std::optional<NgoAiInsight> insight;
  } cases[] = {
      {R"({"trends":["a"],"recommendations":null})", NgoAiInsight{"", {"a"}, {}}},
      {R"({"summary":"s","trends":5})", std::nullopt},
      {R"({"summary":7})", std::nullopt},
      {R"({"trends":["a",2]})", std::nullopt},
      {"[1,2]", std::nullopt},
      {"} no object {", std::nullopt},
      {"plain words", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string text = c.answer;
    // The text is captured by value, as the handler is kept in the fixture after this round of the
    // loop ends.
    answer = [text](const HttpRequestRecord&) { return modelAnswer(QString::fromStdString(text)); };
    const NgoAiInsight got = await(analytics().analyze());
    if (c.insight) {
      EXPECT_EQ(got, *c.insight) << c.answer;
    } else {
      EXPECT_EQ(got.trends.value(0), "Donation-to-expense ratio: 1.67") << c.answer;
    }
  }
  // An error reply from the model isn't passed on: four recommendations are the rules' answer to
  // 20000 left over.
  answer = [](const HttpRequestRecord&) { return modelError(503, "UNAVAILABLE", "down"); };
  EXPECT_EQ(await(analytics().analyze()).recommendations.size(), 4);
}

TEST_F(NgoAiAnalytics, AModelThatNeverAnswersGivesTheRuleBasedInsightAtTheLimit) {
  useKey();
  // Installed before the analysis starts, so that its time limit is measured on this clock and the
  // test needn't wait for it.
  kit::ScopedFakeClock clock;
  answer = [](const HttpRequestRecord&) { return HttpReply{.delayMs = 600000}; };
  StartedTask<NgoAiInsight> analysis(analytics().analyze());
  // The clock may move only once the request is out; otherwise the time would pass before the wait
  // for the answer had begun.
  ASSERT_TRUE(spinUntil([&] { return !model.requests().isEmpty(); }));
  // Stops 100 ms short of the limit to show that the analysis doesn't give up early; the second
  // step then lands exactly on it.
  clock.clock.advance(OnlineModelRequests::kAnswerLimit - std::chrono::milliseconds(100));
  drainEvents();
  EXPECT_FALSE(analysis.done());
  clock.clock.advance(std::chrono::milliseconds(100));
  ASSERT_TRUE(analysis.finish());
  // The figures of the fake clock's year, by the rules.
  EXPECT_TRUE(analysis.result().summary.startsWith("Year ")) << analysis.result().summary.toStdString();
  // Only the last line is checked, because it doesn't depend on how much money the fake clock's
  // year has left.
  EXPECT_EQ(analysis.result().recommendations.value(analysis.result().recommendations.size() - 1),
            "Target CSR partnerships for library development");
}

TEST_F(NgoAiAnalytics, AFailedReadOfTheFiguresReachesTheCaller) {
  // An amount that is text can't be read as a number. Unlike a failing model, this must not be
  // covered up by the rule-based insight.
  put("donations", {{"amount", "lots"}});
  EXPECT_THROW(await(analytics().analyze()), std::invalid_argument);
}

}  // namespace

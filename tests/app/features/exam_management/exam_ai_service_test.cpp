// The evaluation text: the built-in texts by share of marks without a key, and the one request to the
// model (over the loopback server) with a key, falling back when it gives nothing usable.
#include "exam_fixture.h"

#include "core/l10n/app_locale.h"
#include "kit/json.h"

#include <gtest/gtest.h>

namespace {

using namespace exam_test;

// Compares the feedback text returned for a mark with what is expected when no usable key is
// stored, when the model answers and when the request fails. suggest() fixes the student, exam and
// subject, so the tests vary just the marks, the key, the language and the reply of the loopback
// server. The server also records what it was asked, which lets a test prove that a request was
// made or that none was. Key and language have to be set before suggest() is called.
class ExamAiServiceTest : public ExamTest {
 protected:
  QString suggest(double marks, double maxMarks) {
    return await(ai().suggestEvaluation("Unit Test 1", "Ravi Kumar", "Science", marks, maxMarks));
  }
};

TEST_F(ExamAiServiceTest, WithoutAKeyTheShareOfMarksPicksTheText) {
  struct Case {
    double marks;
    double maxMarks;
    const char* english;
    const char* hindi;
  };
  const Case cases[] = {
      {45, 50, "Excellent performance!", "उत्कृष्ट प्रदर्शन!"},
      {60, 50, "Excellent performance!", "उत्कृष्ट प्रदर्शन!"},
      {37.5, 50, "Good work. Practice weak topics.", "अच्छा काम, कमज़ोर विषयों पर ध्यान दें।"},
      {25, 50, "Needs improvement. Extra study required.", "सुधार की ज़रूरत है।"},
      {24.9, 50, "Requires focused remedial support.", "विशेष मार्गदर्शन आवश्यक है।"},
      {10, 0, "Requires focused remedial support.", "विशेष मार्गदर्शन आवश्यक है।"},
  };
  // The empty key is never saved. The second pass saves this literal text through useKey() and
  // expects the same answers, so it has to count as having no key.
  for (const QString key : {QString(), QStringLiteral("YOUR_GEMINI_API_KEY")}) {
    if (!key.isEmpty()) useKey(key);
    for (const Case& c : cases) {
      SCOPED_TRACE(QString("%1 of %2, key '%3'").arg(c.marks).arg(c.maxMarks).arg(key).toStdString());
      AppLocale::setHindi(false);
      EXPECT_EQ(suggest(c.marks, c.maxMarks), c.english);
      AppLocale::setHindi(true);
      EXPECT_EQ(suggest(c.marks, c.maxMarks), c.hindi);
    }
  }
  // Two keys, six cases and two languages make 24 calls, and none of them may reach the server.
  EXPECT_TRUE(model.requests().isEmpty());
}

TEST_F(ExamAiServiceTest, WithAKeyTheModelIsAskedOnceAndItsAnswerTrimmed) {
  useKey();
  model.setHandler(
      [](const HttpRequestRecord&) { return modelAnswer("  Shabash Ravi! Revise diagrams.\n"); });
  EXPECT_EQ(suggest(45, 50), "Shabash Ravi! Revise diagrams.");
  // Stops the test here if nothing was sent, since first() needs a non-empty list.
  ASSERT_EQ(model.requests().size(), 1);
  const HttpRequestRecord& request = model.requests().first();
  EXPECT_EQ(request.path, "/v1beta/models/gemini-2.5-flash:generateContent");
  const kit::OrderedJson body = *kit::parseJson(request.body);
  EXPECT_EQ(
      body["systemInstruction"]["parts"][0]["text"],
      "You are a school teacher in India. Give brief evaluation feedback in Hindi-English mix for parents. "
      "Mention strength + 1 improvement. Max 3 sentences.");
  ASSERT_EQ(body["contents"].size(), 1u);
  EXPECT_EQ(body["contents"][0]["role"], "user");
  EXPECT_EQ(body["contents"][0]["parts"].size(), 1u);
  EXPECT_EQ(body["contents"][0]["parts"][0]["text"],
            "Student: Ravi Kumar\nExam: Unit Test 1 (Science)\nMarks: 45.0/50.0 (90%)\nGive evaluation "
            "suggestion.");
  EXPECT_FALSE(body.contains("generationConfig"));

  // The percentage rounds halves away from zero; a maximum of 0 sends 0.
  EXPECT_TRUE(ExamAiService::userText("T", "S", "M", 12.5, 20).contains("Marks: 12.5/20.0 (63%)"));
  EXPECT_TRUE(ExamAiService::userText("T", "S", "M", 10, 0).contains("Marks: 10.0/0.0 (0%)"));

  // An answer of nothing but white space is trimmed to an empty text and returned like that, not
  // replaced by a built-in one.
  model.setHandler([](const HttpRequestRecord&) { return modelAnswer(" \n "); });
  EXPECT_EQ(suggest(45, 50), "");
}

TEST_F(ExamAiServiceTest, AFailedRequestGivesTheBuiltInText) {
  useKey();
  AppLocale::setHindi(false);
  for (const HttpReply& reply :
       {modelError(400, "INVALID_ARGUMENT", "API key not valid"),
        modelError(404, "NOT_FOUND", "models/x is not found"), HttpReply{.hangUp = true}}) {
    // The handler stays in the server after the loop has ended, so it holds its own copy of the
    // reply.
    model.setHandler([reply](const HttpRequestRecord&) { return reply; });
    EXPECT_EQ(suggest(37.5, 50), "Good work. Practice weak topics.");
  }
}

}  // namespace

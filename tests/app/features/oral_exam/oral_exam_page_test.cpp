// The oral examiner: who is called (present students, the last three skipped), the face check with a scripted
// matcher and camera, marking and the scoreboard, and pictures of its views.
#include "oral_exam_page_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace oral_exam_test;

}  // namespace

// The tests drive the oral exam page as a teacher would: open it for a class, call a student,
// answer the camera, mark the answer. Each call returns the called student's id, and what follows
// is read from the page's state, its labels and the list of spoken texts. With the face check off
// a call leads straight to the question. With it on, the scripted match in `faces->next` must be
// in place before `takePhoto`, because the photo sets off the matching that moves the page to its
// next state.
TEST_F(OralExamPageTest, FourPresentStudentsAreCalledInARotationAndAbsentOnesNever) {
  AppLocale::setHindi(false);
  // Two of the six are absent. Late c03 still counts as present, which leaves c01, c03, c04 and
  // c06.
  OralExamPage* page = openWith(6, {{"c02", AttendanceStatus::absent},
                                    {"c05", AttendanceStatus::absent},
                                    {"c03", AttendanceStatus::late}});
  page->setFaceCheck(false);
  QStringList called;
  for (int i = 0; i < 12; ++i) called << call(page);
  const QStringList present{"c01", "c03", "c04", "c06"};
  for (int i = 0; i < called.size(); ++i) {
    EXPECT_TRUE(present.contains(called[i])) << called[i].toStdString();
    if (i < 3) continue;
    QStringList left = present;
    // With four present and the last three skipped, one candidate remains. After c01, c04, c03 the
    // next call can be none but c06.
    for (int j = i - 3; j < i; ++j) left.removeAll(called[j]);
    // A size of one also proves that the three calls before this one were different students; a
    // repeat among them would leave two or more.
    ASSERT_EQ(left.size(), 1) << "call " << i;
    EXPECT_EQ(called[i], left.first()) << "call " << i;
  }
  EXPECT_EQ(page->questionNumber(), 12);
  EXPECT_EQ(text(page, "oralExamPresent"), "4 present");
  // With the face check off the question follows the call at once.
  EXPECT_EQ(spoken().last(), "speak " + page->currentStudent()->name + ", here is your question. 2 + 2 = ?");
}

TEST_F(OralExamPageTest, WithThreePresentAnyCanBeCalledAgainAndWithoutAttendanceAllArePresent) {
  // No attendance is given here, and the language is left at Hindi, on which the last expectation
  // relies.
  OralExamPage* page = openWith(3);
  page->setFaceCheck(false);
  QStringList called;
  bool repeated = false;
  for (int i = 0; i < 20; ++i) {
    called << call(page);
    // Skipping the last three of three students would leave nobody to call, so the skipping cannot
    // apply here. The same student twice in a row shows that it does not.
    if (i > 0 && called[i] == called[i - 1]) repeated = true;
  }
  EXPECT_TRUE(repeated);
  called.removeDuplicates();
  called.sort();
  EXPECT_EQ(called, (QStringList{"c01", "c02", "c03"}));
  // Hindi: the Hindi name and the Hindi lead-in.
  EXPECT_EQ(spoken().last(), "speak " + page->currentStudent()->nameHindi + ", यह रहा आपका प्रश्न। 2 + 2 = ?");
}

TEST_F(OralExamPageTest, TheQuestionsComeFromTheLiveChapterOnlyWhenItHasAny) {
  AppLocale::setHindi(false);
  live->chapter = ChapterContent{.className = "Class_8", .subject = "Science", .chapterName = "Light"};
  OralExamPage* page = openWith(2);
  EXPECT_EQ(page->questions().value(0).question, "2 + 2 = ?");
  // The chapter is changed while the page is open. The next `questions()` already returns the new
  // question, so the page must not keep the list it had at opening.
  live->chapter->questions = {quizQuestion("What makes a shadow?", {"Light blocked", "Water"}, 0)};
  EXPECT_EQ(page->questions().value(0).question, "What makes a shadow?");

  // Both sources have to go: the live chapter and the selected one, whose question served as the
  // fallback above.
  live->chapter.reset();
  read(selectedChapterProvider).select(std::nullopt);
  drainEvents();
  EXPECT_TRUE(page->questions().isEmpty());
  EXPECT_TRUE(text(page, "oralExamHint").startsWith("No chapter questions available."));
}

TEST_F(OralExamPageTest, TheFaceCheckConfirmsRefusesOrGivesUpTheCall) {
  AppLocale::setHindi(false);
  OralExamPage* page = openWith(2);
  ASSERT_TRUE(page->faceCheck());

  const QString first = call(page);
  const QString name = page->currentStudent()->name;
  EXPECT_EQ(page->confirmState(), OralExamPage::ConfirmState::checking);
  EXPECT_EQ(spoken().last(), "speak " + name + ", please come to the camera.");
  EXPECT_EQ(camera()->prompt(), name + " — face the camera");
  // The match carries the id of the student just called, which is what makes it a confirmation.
  faces->next = {first, name, 0.9, "embedding"};
  takePhoto(QByteArray("face of the called student"));
  EXPECT_EQ(page->confirmState(), OralExamPage::ConfirmState::matched);
  EXPECT_EQ(text(page, "oralExamBannerText"), "Confirmed: " + name);
  EXPECT_EQ(faces->asked.last(), std::make_pair(QByteArray("face of the called student"), QString("s1")));
  // Order matters: the thanks come first and the question follows as the last text spoken.
  EXPECT_EQ(
      spoken().mid(spoken().size() - 2),
      (QStringList{"speak Thank you " + name + ".", "speak " + name + ", here is your question. 2 + 2 = ?"}));
  EXPECT_NE(button(page, "oralExamCorrect"), nullptr);

  // Nobody recognised (also a failing matcher): the teacher decides, nothing is said.
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "matching fails" : "nobody recognised");
    // Marking closes the question still open from the round before, so that the next call can
    // start.
    page->markAnswer(true);
    call(page);
    // Counted after the call, because the call itself speaks the invitation to the camera.
    const qsizetype said = spoken().size();
    faces->next = FaceMatchResult::noMatch();
    faces->fails = fails;
    takePhoto(QByteArray("someone"));
    EXPECT_EQ(page->confirmState(), OralExamPage::ConfirmState::unknown);
    EXPECT_EQ(text(page, "oralExamBannerText"), "Could not verify the face. Tap \"Ask anyway\" to continue.");
    EXPECT_EQ(spoken().size(), said);
    EXPECT_NE(button(page, "oralExamRetry"), nullptr);
    EXPECT_NE(button(page, "oralExamSkip"), nullptr);
    // Reset at once, so that the mismatch further down gets its scripted result instead of a
    // failure.
    faces->fails = false;
    // The teacher's override ends in the same state as a real match, and the question is then
    // asked as usual.
    button(page, "oralExamAskAnyway")->button()->click();
    drainEvents();
    EXPECT_EQ(page->confirmState(), OralExamPage::ConfirmState::matched);
    EXPECT_TRUE(spoken().last().endsWith(", here is your question. 2 + 2 = ?"));
  }

  // Another student came forward.
  page->markAnswer(false);
  const QString called = call(page);
  const QString calledName = page->currentStudent()->name;
  // The class has two students, so the other id is sure to be wrong whichever one was called.
  faces->next = {called == "c01" ? "c02" : "c01", "Somebody Else", 0.8, "perceptual"};
  takePhoto(QByteArray("the wrong face"));
  EXPECT_EQ(page->confirmState(), OralExamPage::ConfirmState::mismatch);
  EXPECT_EQ(text(page, "oralExamBannerText"),
            "This is not " + calledName + " — looks like Somebody Else. Please send " + calledName + ".");
  EXPECT_EQ(spoken().last(),
            "speak This is not " + calledName + ". Please send " + calledName + " to the camera.");

  // Retrying and closing the camera gives the call up; its number stays counted.
  const int number = page->questionNumber();
  button(page, "oralExamRetry")->button()->click();
  drainEvents();
  // No photo means that the camera was closed without a picture.
  takePhoto(std::nullopt);
  EXPECT_EQ(page->confirmState(), OralExamPage::ConfirmState::none);
  EXPECT_FALSE(page->currentStudent().has_value());
  EXPECT_FALSE(page->isAwaitingAnswer());
  EXPECT_EQ(page->questionNumber(), number);
  EXPECT_FALSE(text(page, "oralExamWaiting").isEmpty());
  EXPECT_NE(button(page, "oralExamCall"), nullptr);
}

TEST_F(OralExamPageTest, OneTapRecordsOneMarkAndTheScoreboardCountsPerStudent) {
  AppLocale::setHindi(false);
  OralExamPage* page = openWith(1);
  page->setFaceCheck(false);
  call(page);
  AppButton* correct = button(page, "oralExamCorrect");
  ASSERT_NE(correct, nullptr);
  QTest::mouseClick(correct->button(), Qt::LeftButton, {}, correct->button()->rect().center());
  // A second mark for the same question, made before the events run. The single stored mark below
  // shows that it is ignored.
  page->markAnswer(true);
  drainEvents();
  const QList<OralMark> marks = read(oralExamServiceProvider).marksFor("s1");
  ASSERT_EQ(marks.size(), 1);
  EXPECT_EQ(marks[0].studentId, "c01");
  EXPECT_EQ(marks[0].question, "2 + 2 = ?");
  EXPECT_TRUE(marks[0].correct);
  // The key joins the school id and the day, so each school has one list per day.
  EXPECT_TRUE(settings().contains("oral_marks_s1_2025-03-05"));
  EXPECT_EQ(text(page, "oralExamFeedback"), "✅ Correct — well done!");
  EXPECT_EQ(spoken().last(), "speak Correct! Well done.");

  // The class has one student, so the next question goes to c01 again and both marks add up on one
  // scoreboard row.
  button(page, "oralExamNext")->button()->click();
  drainEvents();
  page->markAnswer(false);
  drainEvents();
  ASSERT_EQ(page->scores().size(), 1);
  EXPECT_EQ(page->scores()[0].second.asked, 2);
  EXPECT_EQ(page->scores()[0].second.correct, 1);
  // One right answer out of two asked. The row number is part of the label's name.
  EXPECT_EQ(text(page, "oralExamScore:0"), "1/2");
  EXPECT_EQ(read(oralExamServiceProvider).marksFor("s1").size(), 2);
}

TEST_F(OralExamPageTest, TheSampleStudentsAnswerButNoMarkIsStored) {
  AppLocale::setHindi(false);
  chapterWith();  // no class cached: the sample roster
  OralExamPage* page = pageAt<OralExamPage>("/oral_exam", {1280, 720});
  drainEvents();
  ASSERT_TRUE(read(studentListProvider).isDemo);
  page->setFaceCheck(false);
  ASSERT_FALSE(call(page).isEmpty());
  page->markAnswer(true);
  drainEvents();
  EXPECT_EQ(text(page, "oralExamFeedback"), "✅ Correct — well done!");
  // The feedback is shown as for a real class, yet neither the service nor the settings box holds
  // a mark for the school.
  EXPECT_TRUE(read(oralExamServiceProvider).marksFor("s1").isEmpty());
  EXPECT_FALSE(settings().contains("oral_marks_s1_2025-03-05"));
}

TEST_F(OralExamPageTest, AnAnswerIndexBeyondTheOptionsShowsNoAnswer) {
  AppLocale::setHindi(false);
  cacheClass(1);
  // One option has the single valid index 0, so index 3 points past the end.
  chapterWith({quizQuestion("Name a planet", {"Mars"}, 3)});
  OralExamPage* page = pageAt<OralExamPage>("/oral_exam", {1280, 720});
  page->setFaceCheck(false);
  call(page);
  EXPECT_EQ(text(page, "oralExamAnswer"), "Answer: ");
}

// The English speaking lab page: the modes and what each shows, the scenario chips, the course card,
// the conversation's bubbles, the input bar, the phrasebook and the grammar tips.
#include "features/english_lab/domain/english_phrasebook.h"
#include "features/english_lab/presentation/english_speaking_lab_page.h"
#include "features/english_lab/presentation/providers/english_lab_notifier.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/folding_card.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/text_field.h"

#include "english_lab_fixture.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

using namespace english_lab_test;

// Page and state are looked at side by side: the page for what is shown, and lab() for the
// notifier's messages and scenario.
class EnglishLabPageTest : public EnglishLabTest {
 protected:
  EnglishSpeakingLabPage* openLab(QSize size = {1280, 720}) {
    openRoute("/english_lab", size);
    return shown<EnglishSpeakingLabPage>();
  }
  EnglishLabNotifier& lab() { return read(englishLabProvider); }
  // A missing button fails the test here, but ASSERT_TRUE only returns from this helper; the test
  // that called it runs on.
  static void tap(QAbstractButton* button) {
    ASSERT_TRUE(button);
    button->click();
    drainEvents();
  }
  static QStringList texts(QWidget* in, const char* name) {
    QStringList out;
    for (AppText* text : in->findChildren<AppText*>(name)) {
      // Visibility is asked relative to `in`, so labels hidden inside it are left out whether or
      // not `in` itself is on the screen.
      if (text->isVisibleTo(in)) out << text->text();
    }
    return out;
  }
  // Sends `text` through the input bar and waits for the reply.
  void send(EnglishSpeakingLabPage* page, const QString& text) {
    // Read before the key press: a round adds two messages, the student's and the coach's reply,
    // so an empty conversation goes from 0 to 2.
    const qsizetype before = lab().state().messages.size();
    page->inputField()->setText(text);
    QTest::keyClick(page->inputField()->edit(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return lab().state().messages.size() == before + 2; }));
    drainEvents();
  }
};

}  // namespace

TEST_F(EnglishLabPageTest, ReferenceModesReplaceTheConversationAndTheInputBar) {
  EnglishSpeakingLabPage* page = openLab();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->modeChip(EnglishLabMode::practice)->isSelected());
  // A message is sent first, so that the empty conversation after the return shows that changing
  // the mode cleared it.
  send(page, "Hello");
  EXPECT_TRUE(page->inputBar()->isVisible());
  EXPECT_EQ(page->currentBody(), page->conversation());

  tap(page->modeChip(EnglishLabMode::phrasebook));
  EXPECT_FALSE(page->inputBar()->isVisible());
  EXPECT_FALSE(page->conversation()->isVisible());
  EXPECT_EQ(page->currentBody()->objectName(), "labPhrasebook");

  tap(page->modeChip(EnglishLabMode::practice));
  EXPECT_TRUE(page->inputBar()->isVisible());
  EXPECT_TRUE(page->conversation()->isVisible());
  EXPECT_TRUE(page->conversation()->findChildren<QWidget*>("labStudentBubble").isEmpty());

  // The current mode's chip empties the conversation too.
  send(page, "Hello");
  EXPECT_EQ(page->conversation()->findChildren<QWidget*>("labStudentBubble").size(), 1);
  tap(page->modeChip(EnglishLabMode::practice));
  EXPECT_TRUE(lab().state().messages.isEmpty());
  EXPECT_TRUE(page->conversation()->findChildren<QWidget*>("labStudentBubble").isEmpty());
}

TEST_F(EnglishLabPageTest, ScenarioChipsStandBetweenTheModesAndTheConversationInRolePlayOnly) {
  EnglishSpeakingLabPage* page = openLab();
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->scenarioRow()->isVisible());
  tap(page->modeChip(EnglishLabMode::rolePlay));
  ASSERT_TRUE(page->scenarioRow()->isVisible());
  const QWidget* modes = page->findChild<QWidget*>("labModeRow");
  // The rows are measured in the page's coordinates, since positions in different parents can't be
  // compared. From the top down: modes, scenarios, conversation.
  const int scenarioTop = page->scenarioRow()->mapTo(page, QPoint()).y();
  EXPECT_GT(scenarioTop, modes->mapTo(page, QPoint()).y());
  EXPECT_LT(scenarioTop, page->conversation()->mapTo(page, QPoint()).y());
  // The shop is the scenario chosen before any tap.
  EXPECT_TRUE(page->scenarioChip(RolePlayScenario::shop)->isSelected());
  tap(page->scenarioChip(RolePlayScenario::doctor));
  EXPECT_EQ(lab().state().scenario, RolePlayScenario::doctor);
  EXPECT_TRUE(page->scenarioChip(RolePlayScenario::doctor)->isSelected());
  EXPECT_FALSE(page->scenarioChip(RolePlayScenario::shop)->isSelected());
  tap(page->modeChip(EnglishLabMode::grammar));
  EXPECT_FALSE(page->scenarioRow()->isVisible());
}

TEST_F(EnglishLabPageTest, TheCourseCardLeadsToTheTestUntilALevelIsStored) {
  AppLocale::setHindi(false);
  EnglishSpeakingLabPage* page = openLab();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->courseCard()->titleText(), "Zero to Fluent Course — find your level");
  EXPECT_EQ(page->courseCard()->lineText(0), "A short tap-only test — no reading needed");
  // With no level stored the card opens the test; further down the same card, with a level stored,
  // opens the course.
  tap(page->courseCard());
  EXPECT_EQ(router->currentLocation(), "/english_level_test");

  // The level test stored a level and counted the day.
  ASSERT_EQ(progress.setLevel(EnglishStudentLevel::sentences), std::nullopt);
  ASSERT_EQ(progress.touchStreak(), std::nullopt);
  // Going back must show the new level, though the lab was first opened without one.
  router->pop();
  drainEvents(10);
  page = shown<EnglishSpeakingLabPage>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->courseCard()->titleText(),
            EnglishStudentLevels::label(EnglishStudentLevel::sentences).text());
  EXPECT_EQ(page->courseCard()->lineText(0), "🔥 1 day streak — continue course");
  AppLocale::setHindi(true);
  EXPECT_EQ(page->courseCard()->lineText(0), "🔥 1 दिन की लगन — कोर्स जारी रखें");
  tap(page->courseCard());
  EXPECT_EQ(router->currentLocation(), "/english_course");
}

TEST_F(EnglishLabPageTest, BubblesShowFeedbackAndSpeakersOnlyOnTheCoachsMessages) {
  EnglishSpeakingLabPage* page = openLab();
  ASSERT_TRUE(page);
  // Enter in an empty field adds nothing.
  QTest::keyClick(page->inputField()->edit(), Qt::Key_Return);
  drainEvents();
  EXPECT_TRUE(lab().state().messages.isEmpty());

  send(page, "Hello");  // practice: the reply carries feedback
  tap(page->modeChip(EnglishLabMode::englishToHindi));
  send(page, "Good night");  // no feedback here
  EXPECT_TRUE(page->inputField()->text().isEmpty());
  const QList<QWidget*> student = page->conversation()->findChildren<QWidget*>("labStudentBubble");
  const QList<QWidget*> coach = page->conversation()->findChildren<QWidget*>("labCoachBubble");
  // One bubble each, not two: the earlier "Hello" and its reply went when the mode changed.
  ASSERT_EQ(student.size(), 1);
  ASSERT_EQ(coach.size(), 1);
  EXPECT_TRUE(student.first()->findChildren<IconButton*>().isEmpty());
  EXPECT_TRUE(texts(coach.first(), "labFeedback").isEmpty());
  IconButton* speaker = coach.first()->findChild<IconButton*>("labSpeakMessage");
  tap(speaker);
  // The button speaks the reply it stands beside, which is the last message of the conversation.
  EXPECT_EQ(tts->callsOf("speak "), QStringList{"speak " + lab().state().messages.last().text});

  tap(page->modeChip(EnglishLabMode::practice));
  send(page, "Hello");
  const QList<QWidget*> practised = page->conversation()->findChildren<QWidget*>("labCoachBubble");
  // Again one, because the change back to practice dropped the translation round.
  ASSERT_EQ(practised.size(), 1);
  ASSERT_EQ(texts(practised.first(), "labFeedback").size(), 1);
  EXPECT_TRUE(texts(practised.first(), "labFeedback").first().startsWith("💡 "));
}

TEST_F(EnglishLabPageTest, ThePhrasebookStartsAtGreetingsAndSpeaksOnlyEnglish) {
  int phrases = 0;
  // The contents are counted here, so adding or removing a category or phrase means changing these
  // numbers and, where they are touched, the counts of chips and speakers below.
  for (const PhraseCategory& category : phrasebook()) phrases += static_cast<int>(category.phrases.size());
  EXPECT_EQ(phrasebook().size(), 10u);
  EXPECT_EQ(phrases, 59);
  EXPECT_EQ(phrasebook().at(0).phrases.at(0).hindi, "सुप्रभात");

  EnglishSpeakingLabPage* page = openLab();
  ASSERT_TRUE(page);
  tap(page->modeChip(EnglishLabMode::phrasebook));
  QWidget* book = page->currentBody();
  auto* greetings = book->findChild<ChoiceChip*>("labCategory_0");
  ASSERT_TRUE(greetings);
  EXPECT_TRUE(greetings->isSelected());
  EXPECT_EQ(book->findChildren<ChoiceChip*>().size(), 10);
  // Categories are numbered from 0, so this is the fourth; its phrases take the place of the
  // greetings.
  tap(book->findChild<ChoiceChip*>("labCategory_3"));
  drainEvents();
  EXPECT_FALSE(greetings->isSelected());
  EXPECT_EQ(texts(book, "labPhraseEnglish").first(), "How much is this?");
  EXPECT_EQ(texts(book, "labPhraseHindi").first(), "यह कितने का है?");
  QList<IconButton*> speakers = book->findChildren<IconButton*>("labSpeakPhrase");
  ASSERT_EQ(speakers.size(), 6);
  // Each speaker is tapped in the order shown. The expected list holds the English of the
  // category's phrases alone, so a spoken Hindi line would make the lists differ.
  for (IconButton* speaker : speakers) tap(speaker);
  QStringList spoken;
  for (const Phrase& phrase : phrasebook().at(3).phrases) spoken << "speak " + phrase.english;
  EXPECT_EQ(tts->callsOf("speak "), spoken);

  // Leaving the mode and coming back starts at "Greetings" again.
  tap(page->modeChip(EnglishLabMode::practice));
  tap(page->modeChip(EnglishLabMode::phrasebook));
  // The chosen category isn't kept over a change of mode. The body is asked for again, as `book`
  // belongs to the earlier visit.
  EXPECT_TRUE(page->currentBody()->findChild<ChoiceChip*>("labCategory_0")->isSelected());
}

TEST_F(EnglishLabPageTest, AGrammarTipOpensToItsExplanationAndExamples) {
  EnglishSpeakingLabPage* page = openLab();
  ASSERT_TRUE(page);
  tap(page->modeChip(EnglishLabMode::grammar));
  const QList<FoldingCard*> tips = page->currentBody()->findChildren<FoldingCard*>();
  ASSERT_EQ(tips.size(), 8);
  for (FoldingCard* tip : tips) EXPECT_FALSE(tip->isOpen());
  // Tips count from 0, so this is the seventh.
  FoldingCard* plural = page->currentBody()->findChild<FoldingCard*>("labTip_6");
  tap(plural->header());
  EXPECT_TRUE(plural->isOpen());
  // texts() leaves out hidden labels, so the three lines also show that the card has opened.
  EXPECT_EQ(texts(plural, "labTipExample"),
            (QStringList{"• one book → two books", "• box → boxes", "• child → children"}));
  // Index 2 is the third example. It is spoken without the "• " that stands before it on the page.
  tap(plural->findChildren<IconButton*>("labSpeakExample").at(2));
  EXPECT_EQ(tts->callsOf("speak "), QStringList{"speak child → children"});
  tap(plural->header());
  EXPECT_FALSE(plural->isOpen());
}

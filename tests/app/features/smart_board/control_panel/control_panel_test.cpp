// The control panel on screen: the choice through mode, class, subject and chapter with the lesson it
// records, the register in its place, and the cards; with pictures in both languages and display modes.
#include "core/routing/presentation/app_screens.h"
#include "../board_fixture.h"

#include "core/attendance/attendance_provider.h"
#include "core/lesson_sync/unified_lesson_notifier.h"
#include "core/navigation/app_navigation_drawer.h"
#include "core/platform/app_plugins.h"
#include "core/ui/ui_scale.h"
#include "engine/plugin_registry.h"
#include "engine/plugins/file_selector.h"
#include "features/content/presentation/providers/teaching_selection_providers.h"
#include "features/learning/presentation/providers/learning_flow_notifier.h"
#include "features/ai_teacher/presentation/widgets/ai_teacher_panel.h"
#include "features/ai_teaching/domain/teaching_day_log.h"
#include "features/smart_board/presentation/pages/smart_board/control_panel/control_panel.h"
#include "features/smart_board/presentation/pages/smart_board/control_panel/control_panel_cards.h"
#include "features/smart_board/presentation/pages/smart_board/control_panel/control_panel_parts.h"
#include "features/smart_board/presentation/pages/smart_board/control_panel/inline_register_panel.h"
#include "features/smart_board/presentation/pages/smart_board/teaching_area.h"
#include "features/smart_board/presentation/providers/smart_board_cells.h"
#include "features/timetable/data/auto_period_engine.h"
#include "features/academic_planning/data/syllabus_engine.h"
#include "features/academic_planning/domain/syllabus_notifier.h"
#include "kit/box_store.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/chapter_register_grid.h"

#include "support/cut_text.h"

#include <QDir>
#include <QFile>
#include <QScrollArea>

#include <gtest/gtest.h>

using namespace board_test;

namespace {

// Stands in for the platform's file dialogs. Each method calls its callback before it returns, so
// a test gets the answer without a real dialog; the two file methods answer with nothing, and the
// directory method answers with whatever the test put in the folder field.
class PanelFolderPicker : public engine::FileSelector {
 public:
  // An empty value acts as a cancelled dialog.
  std::optional<QString> folder;
  // Counts directory requests only, so a test can tell a cancelled dialog from one that was never
  // opened.
  int asked = 0;
  void openFile(const engine::OpenFileOptions&, std::function<void(std::optional<QString>)> done) override {
    done(std::nullopt);
  }
  void openFiles(const engine::OpenFileOptions&, std::function<void(QStringList)> done) override { done({}); }
  void selectDirectory(const QString&, const QString&, std::function<void(std::optional<QString>)> done) override {
    ++asked;
    done(folder);
  }
};

// Keeps the order of the buttons, so a comparison with a list checks the order on screen as well
// as the texts.
QStringList panelLabels(const QList<ChoiceChip*>& buttons) {
  QStringList out;
  for (ChoiceChip* b : buttons) out << b->label();
  return out;
}

// Gives the first selected chip in list order, or nothing when none is selected; the tests use the
// empty result to check that a fresh pick has cleared the row.
std::optional<QString> selectedLabel(const QList<ChoiceChip*>& buttons) {
  for (ChoiceChip* b : buttons) {
    if (b->isSelected()) return b->label();
  }
  return std::nullopt;
}

class ControlPanelTest : public BoardFixture {
 protected:
  // Safe to run more than once: the picker is registered on the first call only, and later calls
  // reuse it. The raw pointer has to be taken before the move, because afterwards the registry
  // owns the object and the local unique_ptr is null.
  std::vector<kit::Override> extraOverrides() override {
    if (!m_picker) {
      auto picker = std::make_unique<PanelFolderPicker>();
      m_picker = picker.get();
      m_registry.registrarForPlugin("file_selector").addPlugin(std::move(picker));
    }
    return {platformScreenProvider.overrideWithValue(screen),
            appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry))};
  }
  // The language and the route check are static state shared by all tests in the process, so both
  // are set here. English is needed because the tests compare label texts, and a check that
  // accepts every path leaves the tile counts to depend on the role.
  void SetUp() override {
    BoardFixture::SetUp();
    AppLocale::setHindi(false);
    ScreenEntries::setCheck([](const QString&) { return true; });
  }
  // The panel was built on the container, so it is destroyed before the base fixture tears down.
  // The route check is cleared as well, since a test may have replaced it with a narrower one.
  void TearDown() override {
    m_panel.reset();
    ScreenEntries::setCheck({});
    BoardFixture::TearDown();
  }

  // Builds the panel in its own window and returns a pointer that m_panel owns through that
  // window, valid until m_panel is reset or panel() runs again. The new window is made before the
  // old one is released, so a test that must not have two panels alive resets m_panel first.
  ControlPanel* panel(QSize size = {420, 1000}) {
    m_panel = showInWindow(new ControlPanel(*container), size.width(), size.height());
    drainEvents();
    return m_panel->findChild<ControlPanel*>();
  }

  // A PDF chapter with its lesson pack on disk.
  ChapterContent ebookChapter(const QString& cls, const QString& subject, const QString& name) {
    // The three names make the folder unique for each chapter: "Class 7", "Hindi" and "Ch 3 Poem"
    // give cp_Class_7HindiCh_3_Poem.
    const QString folder = lumora::test::freshDir("cp_" + QString(cls + subject + name).replace(' ', '_'));
    QDir().mkpath(folder + "/ai_pack");
    // Both files hold just {}, the PDF included, so a test can rely on their being there but not
    // on any pages inside.
    for (const QString& file : {folder + "/notes.pdf", folder + "/ai_pack/teacher_script.json"}) {
      QFile f(file);
      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("{}");
    }
    ChapterContent c{cls, subject, name, folder, {}};
    c.pdf = folder + "/notes.pdf";
    return c;
  }

  // Describes a video chapter without creating anything on disk. Parts count from 1: "07_Motion"
  // of Class 1 Science with two parts lists /content/Class 1/Science/07_Motion/1.mp4 and 2.mp4.
  static ChapterContent video(const QString& cls, const QString& subject, const QString& name, int parts = 1) {
    ChapterContent c{cls, subject, name, "/content/" + cls + "/" + subject + "/" + name};
    for (int i = 1; i <= parts; ++i) c.videoParts << c.chapterPath + QString("/%1.mp4").arg(i);
    return c;
  }

  engine::PluginRegistry m_registry;
  // Borrowed from the registry, which owns the picker; null until extraOverrides has run, which is
  // also how that method knows whether to register one.
  PanelFolderPicker* m_picker = nullptr;
  std::unique_ptr<QWidget> m_panel;
};

TEST_F(ControlPanelTest, WithoutContentOnlyTheSlotsAndCardsShow) {
  setScanned({});
  ControlPanel* p = panel();
  EXPECT_TRUE(p->modeButtons().isEmpty());
  EXPECT_TRUE(p->classChips().isEmpty());
  EXPECT_FALSE(p->pickHint());
  EXPECT_FALSE(p->chapterSelector());
  // The slots are looked up by object name, so renaming one in the panel breaks this test. The
  // checks don't stop at the first miss, and each failure prints the name of its slot.
  for (const char* slot : {"emergencySirenSlot", "todayScheduleSlot", "aiTeacherSlot", "learningPhaseCard",
                           "autoPlayCard", "quickActionsRow", "attendanceCard", "progressCard"}) {
    EXPECT_TRUE(p->findChild<QWidget*>(slot)) << slot;
  }
}

TEST_F(ControlPanelTest, TheAiTeachersChatFillsItsStrip) {
  setScanned({});
  ControlPanel* p = panel();
  auto* slot = p->findChild<QWidget*>("aiTeacherSlot");
  ASSERT_TRUE(slot);
  auto* chat = slot->findChild<AITeacherPanel*>();
  ASSERT_TRUE(chat);
  // The slot and the chat are measured separately: a slot of the right height could still hold a
  // chat that fills only part of it.
  EXPECT_EQ(slot->height(), 360);
  EXPECT_EQ(chat->height(), 360);
  EXPECT_TRUE(chat->isVisibleTo(p));
}

TEST_F(ControlPanelTest, OnlineWithoutLinksShowsTheModeAlone) {
  setScanned({video("Class 9", "Science", "1 Motion")});
  // The mode is stored before the panel is built, so this checks what the panel makes of a state
  // it finds, not of a click. The single scanned chapter has videos but no online link, which
  // leaves the online mode with no classes to offer.
  read(sbContentKindProvider).setState(ContentKind::online);
  ControlPanel* p = panel();
  EXPECT_EQ(panelLabels(p->modeButtons()), (QStringList{"Offline Class", "Online Class", "e Book"}));
  EXPECT_EQ(selectedLabel(p->modeButtons()), "Online Class");
  EXPECT_TRUE(p->classChips().isEmpty());
  EXPECT_FALSE(p->pickHint());
  EXPECT_FALSE(p->chapterSelector());
}

TEST_F(ControlPanelTest, AStoredOfflineModeShowsTheEbooksAndRecordsOffline) {
  const ChapterContent book = ebookChapter("Class 7", "Hindi", "Ch 3 Poem");
  // Only a PDF chapter is scanned while the stored mode is video, so the stored mode has nothing
  // to list and the panel has to fall back.
  setScanned({book});
  read(sbContentKindProvider).setState(ContentKind::video);
  ControlPanel* p = panel();
  EXPECT_EQ(selectedLabel(p->modeButtons()), "e Book");
  // The fallback is for display only: the e Book button looks selected, yet the stored mode stays
  // video. Writing it back would lose the teacher's mode as soon as a scan held no videos.
  EXPECT_EQ(read(sbContentKindProvider).state(), ContentKind::video);
  // The size is asserted before first() is called, because first() on an empty list is undefined.
  // The chips are fetched again at each step, since every choice changes what the panel shows
  // next.
  ASSERT_EQ(p->classChips().size(), 1);
  p->classChips().first()->click();
  ASSERT_EQ(p->subjectChips().size(), 1);
  p->subjectChips().first()->click();
  ASSERT_TRUE(p->chapterSelector());
  EXPECT_EQ(p->chapterSelector()->itemTexts(), QStringList{QString::fromUtf8("Class 7 › Hindi › Ch 3 Poem")});
  EXPECT_EQ(p->chapterSelector()->placeholderText(), "Select Chapter");
  ASSERT_TRUE(p->chapterSelector()->choose(0));
  ASSERT_TRUE(read(unifiedLessonProvider).state());
  // The lesson is recorded as offline although the selected button reads e Book.
  EXPECT_EQ(read(unifiedLessonProvider).state()->mode, "offline");
  // The number is read out of the chapter's name: "Ch 3 Poem" gives 3.
  EXPECT_EQ(read(unifiedLessonProvider).state()->chapterNo, 3);
  EXPECT_EQ(read(unifiedLessonProvider).state()->classLabel, "Class 7");
}

TEST_F(ControlPanelTest, AModeSwitchAsksForAFreshPickThroughClassSubjectAndChapter) {
  const ChapterContent taught = video("Class 10", "Science", "2 Light");
  const ChapterContent other = video("Class 10", "Science", "5 Sound");
  // The classes are scanned as 10, 9 and KG, out of order on purpose, so the expected chip order
  // can't come from the scan alone.
  setScanned({taught, other, video("Class 9", "Maths", "1 Numbers"), video("KG", "Rhymes", "1 Song")});
  read(sbContentKindProvider).setState(ContentKind::video);
  read(selectedChapterProvider).select(taught);
  ControlPanel* p = panel();
  // Classes are ordered by their number, 9 before 10, and a class without a number comes last. The
  // register further down orders the same kind of labels as plain text.
  EXPECT_EQ(panelLabels(p->classChips()), (QStringList{"Class 9", "Class 10", "KG"}));
  // No chip has been clicked yet: the selected chapter alone supplies the class, the subject and
  // the selector's current entry.
  EXPECT_EQ(selectedLabel(p->classChips()), "Class 10");
  ASSERT_TRUE(p->chapterSelector());
  EXPECT_EQ(p->chapterSelector()->current()->id(), taught.id());

  p->modeButtons()[0]->click();  // the shown mode again still asks afresh
  EXPECT_TRUE(read(sbAwaitingFreshPickProvider).state());
  EXPECT_FALSE(selectedLabel(p->classChips()));
  ASSERT_TRUE(p->pickHint());
  EXPECT_EQ(p->pickHint()->text(), "Choose a class first");
  // Asking afresh clears only what the panel shows as chosen. The chapter being taught stays
  // selected, so the lesson on the board is not interrupted by a mode button.
  EXPECT_EQ(read(selectedChapterProvider).state()->id(), taught.id());

  // A class chip ends the fresh pick: the chapter being taught gives the subject again.
  p->classChips()[1]->click();
  EXPECT_FALSE(read(sbAwaitingFreshPickProvider).state());
  EXPECT_EQ(read(selectedClassProvider).state(), "Class 10");
  ASSERT_TRUE(p->chapterSelector());
  EXPECT_EQ(p->chapterSelector()->current()->id(), taught.id());
  // The chapter being taught belongs to Class 10, so it can't supply a subject for Class 9, and
  // the panel asks for one.
  p->classChips()[0]->click();
  EXPECT_EQ(read(selectedClassProvider).state(), "Class 9");
  ASSERT_TRUE(p->pickHint());
  EXPECT_EQ(p->pickHint()->text(), "Now choose a subject");
  p->classChips()[1]->click();
  p->subjectChips()[0]->click();
  ASSERT_TRUE(p->chapterSelector());
  EXPECT_EQ(p->chapterSelector()->current()->id(), taught.id());
  // While a fresh pick is awaited the selector shows no chapter as chosen.
  read(sbAwaitingFreshPickProvider).setState(true);
  // Only the flag was set here; class and subject are still chosen, so the selector stays on
  // screen and just loses its current entry.
  ASSERT_TRUE(p->chapterSelector());
  EXPECT_FALSE(p->chapterSelector()->current());
  // Index 1 is "5 Sound". A single choice has three effects, checked in turn below: the chapter
  // changes, the fresh pick ends, and the lesson is recorded with chapter number 5.
  ASSERT_TRUE(p->chapterSelector()->choose(1));
  EXPECT_EQ(read(selectedChapterProvider).state()->id(), other.id());
  EXPECT_FALSE(read(sbAwaitingFreshPickProvider).state());
  EXPECT_EQ(read(unifiedLessonProvider).state()->chapterNo, 5);
  EXPECT_EQ(read(unifiedLessonProvider).state()->mode, "offline");
}

TEST_F(ControlPanelTest, ChoosingTheChapterBeingTaughtOnlyEndsTheFreshPick) {
  const ChapterContent taught = video("Class 10", "Science", "2 Light");
  setScanned({taught});
  read(sbContentKindProvider).setState(ContentKind::video);
  ControlPanel* p = panel();
  read(selectedChapterProvider).select(taught);
  ASSERT_TRUE(read(unifiedLessonProvider).state());
  // A copy, not a reference, so the comparison at the end is against the lesson as it was and not
  // against itself.
  const UnifiedLesson before = *read(unifiedLessonProvider).state();
  ControlPanel::switchModeAskFresh(*container, ContentKind::online);
  read(sbContentKindProvider).setState(ContentKind::video);  // back to a mode that lists it
  // Class and subject are set through their providers because a click on a class chip would end
  // the fresh pick, and the flag must still be up when the chapter is chosen.
  read(selectedClassProvider).setState(QString("Class 10"));
  read(selectedSubjectProvider).setState(QString("Science"));
  ASSERT_TRUE(p->chapterSelector());
  int changes = 0;
  // Subscribed after the setup, so only changes caused by the choice below are counted.
  kit::subscribe(m_panel.get(), &read(selectedChapterProvider), [&] { ++changes; });
  ASSERT_TRUE(p->chapterSelector()->choose(0));
  // Choosing the chapter that is already selected must not notify: listeners would treat it as a
  // new chapter and start the running lesson over.
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(read(sbAwaitingFreshPickProvider).state());
  EXPECT_EQ(*read(unifiedLessonProvider).state(), before);
}

TEST_F(ControlPanelTest, TheRegisterTakesThePanelsPlaceAndStartsChapters) {
  AutoPeriodEngine& progress = read(autoPeriodEngineProvider);
  // The two names cover both kinds of tile label: "07_Motion" is shown as 7, without the leading
  // zero, while "Introduction" has no number and gets a bullet.
  const ChapterContent motion = video("Class 1", "Science", "07_Motion", 2);
  const ChapterContent intro = video("Class 1", "Science", "Introduction", 1);
  setScanned({video("Class 9", "Maths", "1 A"), motion, intro, video("Class 10", "Maths", "1 B")});
  progress.markCompleted(motion);
  ControlPanel* p = panel();
  // The flag alone swaps the views: the register panel comes into being and the column is hidden,
  // without the control panel being rebuilt.
  read(sbRegisterShownProvider).setState(true);
  InlineRegisterPanel* r = p->registerPanel();
  ASSERT_TRUE(r);
  EXPECT_FALSE(p->column()->isVisible());
  // Plain text order, in which "Class 10" comes before "Class 9"; the first class in that order is
  // the one chosen at the start.
  EXPECT_EQ(panelLabels(r->classChips()), (QStringList{"Class 1", "Class 10", "Class 9"}));
  EXPECT_EQ(selectedLabel(r->classChips()), "Class 1");
  EXPECT_EQ(r->classChoice(), "Class 1");
  ASSERT_TRUE(r->grid());
  // Asserted, since the lines below index both entries.
  ASSERT_EQ(r->grid()->entries().size(), 2);
  EXPECT_EQ(r->grid()->entries()[0].label, "7");
  EXPECT_TRUE(r->grid()->entries()[0].taught);
  EXPECT_TRUE(r->grid()->entries()[0].icon.has_value());
  EXPECT_EQ(r->grid()->entries()[1].label, QString::fromUtf8("•"));
  EXPECT_FALSE(r->grid()->entries()[1].icon.has_value());

  // A tap while a quiz runs: the flow starts over before the chapter changes, and the pick is recorded.
  read(selectedChapterProvider).select(intro);
  // The quiz runs on the introduction, so the tap on the other tile really changes the chapter and
  // the listener below fires.
  read(learningFlowProvider).skipToQuiz(intro);
  // Holds the phase seen at the very moment the chapter changes. Reading the phase after the click
  // couldn't show whether the flow was reset before or after the change; if no change is reported,
  // this stays empty and the check fails.
  std::optional<LearningPhase> phaseAtChange;
  kit::subscribe(m_panel.get(), &read(selectedChapterProvider),
                 [&] { phaseAtChange = read(learningFlowProvider).state().phase; });
  r->grid()->tiles()[0]->click();
  EXPECT_EQ(phaseAtChange, LearningPhase::videoPlaying);
  EXPECT_EQ(read(selectedChapterProvider).state()->id(), motion.id());
  // The tap sets the class as well, so the control panel's own choice agrees with the register's.
  EXPECT_EQ(read(selectedClassProvider).state(), "Class 1");
  EXPECT_EQ(read(unifiedLessonProvider).state()->chapterNo, 7);

  // The chosen class vanishes in a rescan: no subject row and the grid's empty state.
  r->classChips()[2]->click();
  EXPECT_EQ(r->classChoice(), "Class 9");
  // Class 9 is gone from this scan, but the register keeps it as its choice instead of jumping to
  // another class; the check after the cancelled picker relies on that.
  setScanned({motion, intro});
  EXPECT_TRUE(r->subjectChips().isEmpty());
  ASSERT_TRUE(r->grid());
  EXPECT_TRUE(r->grid()->isEmptyState());

  // A cancelled picker changes nothing and says nothing.
  m_picker->folder.reset();
  // A guarded pointer, which turns null by itself if the panel is deleted while the events of the
  // wait below are processed.
  QPointer<InlineRegisterPanel> shown(r);
  await(r->changeFolder());
  // Shows that the picker was really opened, so the unchanged state below is the result of the
  // cancel and not of a call that did nothing.
  EXPECT_EQ(m_picker->asked, 1);
  EXPECT_EQ(r->classChoice(), "Class 9");
  EXPECT_EQ(read(contentScanProvider).state().chapters.size(), 2);
  EXPECT_FALSE(AppSnackBar::current(shown));

  read(sbRegisterShownProvider).setState(false);
  EXPECT_FALSE(p->registerPanel());
  // The visibility is asked relative to the panel, so the answer depends on the column's own state
  // and not on whether the window is on screen.
  EXPECT_TRUE(p->column()->isVisibleTo(p));
}

TEST_F(ControlPanelTest, CardsFollowRoleWindowAttendanceAndProgress) {
  struct RoleCase {
    UserRole role;
    // The number of quick action tiles expected for the role while every route is accepted.
    int tiles;
  } roles[] = {{UserRole::superAdmin, 8}, {UserRole::principal, 9}, {UserRole::teacherAdmin, 9}, {UserRole::ngoAdmin, 9}};
  for (const RoleCase& c : roles) {
    SCOPED_TRACE(UserRoleX::name(c.role).toStdString());
    // The previous role's panel goes before the role changes, so it never has to react to the new
    // role and the cards found below belong to the new panel.
    m_panel.reset();
    useRole(c.role);
    ControlPanelCards* cards = panel({720, 900})->findChild<ControlPanelCards*>();
    ASSERT_TRUE(cards);
    EXPECT_EQ(cards->quickActionTiles().size(), c.tiles);
    EXPECT_EQ(cards->quickActionTiles().first()->width(), 224);
  }
  // The same panel is widened rather than rebuilt, so this also checks that the tiles are laid out
  // again on a resize. The tiles are narrower in the wider panel, 84 against 224, so their width
  // doesn't simply grow with the window.
  m_panel->resize(1000, 900);
  drainEvents();
  ControlPanelCards* cards = m_panel->findChild<ControlPanelCards*>();
  EXPECT_EQ(cards->quickActionTiles().first()->width(), 84);
  EXPECT_EQ(cards->autoClassButtons().size(), 5);

  // Only routes that have landed offer a tile.
  ScreenEntries::setCheck([](const QString& path) { return path == "/whiteboard"; });
  // A new panel is built under the narrower check, which now accepts one path. The buttons for
  // automatic classes depend on that check too, and all five are gone.
  m_panel.reset();
  cards = panel()->findChild<ControlPanelCards*>();
  EXPECT_EQ(cards->quickActionTiles().size(), 1);
  EXPECT_TRUE(cards->autoClassButtons().isEmpty());

  DailyAttendanceState day;
  // One present, one late and one absent pupil: the total is 3 and the fraction 1/3, so a late
  // pupil is counted in the total but not as present.
  day.statusMap = {{"a", AttendanceStatus::present}, {"b", AttendanceStatus::late}, {"c", AttendanceStatus::absent}};
  read(attendanceProvider).setState(day);
  EXPECT_EQ(cards->attendance().total, 3);
  EXPECT_DOUBLE_EQ(cards->attendance().fraction, 1.0 / 3);

  // Once the flow is in the quiz, the card follows the phase and offers no button for it.
  read(learningFlowProvider).skipToQuiz(video("Class 8", "Science", "1 Light"));
  EXPECT_EQ(cards->shownPhase(), LearningPhase::quizMode);
  EXPECT_FALSE(cards->phaseButton());

  QList<ChapterContent> four;
  for (int i = 1; i <= 4; ++i) four << video("Class 8", "Science", QString("%1 Ch").arg(i));
  setScanned(four);
  // The plan is made by a temporary engine object that is given neither the container nor the
  // cards, so it can reach the bars only through state outside that object.
  SyllabusEngine().generateSchedule(SyllabusEngine::defaultAcademicYear(), four);
  // One of four planned chapters is done, which gives the 25% expected below.
  read(autoPeriodEngineProvider).markCompleted(four[1]);
  read(selectedChapterProvider).select(four[0]);
  EXPECT_EQ(progressPercentText(cards->progress()[0].fraction), "25%");

  // The quiz bar follows the day's concept-quiz answers as they are marked.
  EXPECT_EQ(progressPercentText(cards->progress()[2].fraction), "0%");
  // Three right out of four is 75%. The open cards show it without being rebuilt; the 0% before it
  // proves that the day's log started empty.
  TeachingDayLog::addQuizResult(3, 4);
  EXPECT_EQ(progressPercentText(cards->progress()[2].fraction), "75%");
}

// The board's bars and the principal's home count one record each: the syllabus plan (which a chapter
// taught on the board marks) and the day's quiz answers (which the board's own chapter quiz adds to).
TEST_F(ControlPanelTest, TheBoardCountsTheRecordsThePrincipalsHomeShows) {
  ControlPanelCards* cards = panel()->findChild<ControlPanelCards*>();
  ASSERT_TRUE(cards);
  const QList<ChapterContent> two{video("Class 8", "Science", "1 Light"), video("Class 8", "Science", "2 Sound")};
  setScanned(two);
  read(selectedChapterProvider).select(two[0]);
  // Taught before any plan: the home shows an empty plan, and so does the board.
  read(autoPeriodEngineProvider).markCompleted(two[0]);
  // Lets pending events run before the bars are read, here and after each later change.
  drainEvents();
  // A taught chapter creates no plan by itself. With no chapters planned there is nothing to
  // divide by, and the bars must show 0% and not an undefined fraction.
  EXPECT_EQ(read(syllabusProvider).state().totalChapters(), 0);
  EXPECT_EQ(progressPercentText(cards->progress()[0].fraction), "0%");
  EXPECT_EQ(progressPercentText(cards->progress()[1].fraction), "0%");
  // The plan made afterwards keeps what was taught; both screens read it at once.
  SyllabusEngine().generateSchedule(SyllabusEngine::defaultAcademicYear(), two);
  drainEvents();
  // The chapter taught before the plan existed is counted in it: 1 of 2, hence 0.5 in the provider
  // and 50% on the board.
  EXPECT_EQ(read(syllabusProvider).state().completedChapters(), 1);
  EXPECT_DOUBLE_EQ(read(syllabusProvider).state().overallProgress(), 0.5);
  EXPECT_EQ(progressPercentText(cards->progress()[0].fraction), "50%");
  read(autoPeriodEngineProvider).markCompleted(two[1]);
  drainEvents();
  EXPECT_EQ(read(syllabusProvider).state().completedChapters(), 2);
  EXPECT_EQ(progressPercentText(cards->progress()[0].fraction), "100%");

  // The board's chapter quiz with one answer wrong: the quiz bar and the home's "Quiz correct" agree.
  LearningFlowNotifier& flow = read(learningFlowProvider);
  flow.skipToQuiz(two[0]);
  const int questions = static_cast<int>(flow.state().quizItems.size());
  // With a single question the one wrong answer would leave the bar at 0%, which looks the same as
  // a bar that never moved.
  ASSERT_GE(questions, 2);
  for (int i = 0; i < questions; ++i) {
    // Fetched anew for each question and used before the flow moves on.
    const QuizItem& item = flow.state().quizItems[i];
    // Only the first answer is wrong. The remainder keeps the index within the options: with four
    // options and the correct one at index 3, (3 + 1) % 4 picks index 0.
    flow.selectAnswer(i == 0 ? (item.correctIndex + 1) % static_cast<int>(item.options.size()) : item.correctIndex);
    flow.nextQuestion();
  }
  // Moving on from the last question has to end the quiz; the totals below are compared only once
  // the result phase is reached.
  ASSERT_EQ(flow.state().phase, LearningPhase::quizResult);
  drainEvents();
  const TeachingDayLog::Today today = TeachingDayLog::today();
  // Exactly one wrong answer, and a total equal to this quiz's questions, so nothing from another
  // quiz may be in the day's log.
  EXPECT_EQ(today.right, questions - 1);
  EXPECT_EQ(today.total, questions);
  EXPECT_EQ(progressPercentText(cards->progress()[2].fraction),
            progressPercentText(static_cast<qreal>(questions - 1) / questions));
}

// Every visible widget of the panel's column that reaches past the column's visible width (the column
// scrolls only up and down, so such a widget is cut at the right edge).
QStringList cutAtTheRight(ControlPanel* panel) {
  QStringList cut;
  // Positions are measured against the viewport, the part of the column that can be seen, and not
  // against the content widget, which may be wider.
  QWidget* viewport = panel->column()->viewport();
  // The search goes through all levels, so a label deep inside a card is checked as well as the
  // card itself.
  for (QWidget* w : panel->column()->widget()->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(viewport) || w->width() <= 0) continue;
    const QRect box(w->mapTo(viewport, QPoint(0, 0)), w->size());
    // QRect::right() is left + width - 1, the last pixel covered. In a viewport 420 wide the last
    // pixel is 419: a widget at 20 with width 400 ends at 419 and fits, while one of width 401
    // ends at 420 and is listed.
    if (box.right() > viewport->width() - 1)
      cut << QStringLiteral("%1 %2: %3 > %4")
                 .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                 .arg(box.right())
                 .arg(viewport->width() - 1);
  }
  return cut;
}

// The tiles that overlap another or are not whole within their row.
QStringList misplacedTiles(const ControlPanelCards* cards) {
  QStringList wrong;
  const QList<QAbstractButton*> tiles = cards->quickActionTiles();
  // Found by object name. It has to be an ancestor of the tiles, as mapTo requires.
  const QWidget* row = cards->findChild<QWidget*>(QStringLiteral("quickActionsRow"));
  for (int i = 0; i < tiles.size(); ++i) {
    // Tiles are compared in the row's coordinates, so they may sit in nested widgets and still be
    // measured alike.
    const QRect box(tiles[i]->mapTo(row, QPoint(0, 0)), tiles[i]->size());
    if (!tiles[i]->isVisibleTo(row) || !row->rect().contains(box)) wrong << QStringLiteral("tile %1 outside its row").arg(i);
    // Starting at i + 1 compares each pair once and never a tile with itself.
    for (int j = i + 1; j < tiles.size(); ++j) {
      // Neighbours that merely touch are fine: a tile covering pixels 0 to 83 and one starting at
      // 84 share no pixel.
      if (box.intersects(QRect(tiles[j]->mapTo(row, QPoint(0, 0)), tiles[j]->size())))
        wrong << QStringLiteral("tiles %1 and %2 overlap").arg(i).arg(j);
    }
  }
  return wrong;
}

// The tiles stand side by side in rows and the column fits its panel at every width the window takes,
// opened at it or shrunk to it from the widest.
TEST_F(ControlPanelTest, TilesAndColumnFitThePanelAtEveryWindowWidth) {
  // The widest size comes first because the shrinking pass opens the board at sizes[0] and then
  // works down the list.
  const QSize sizes[] = {{1920, 1080}, {1600, 900}, {1366, 768}, {1280, 720}, {1024, 768}};
  // The roles differ in their tiles (the dashboard's), the languages in their labels' widths.
  const struct {
    UserRole role;
    bool hindi;
  } cases[] = {{UserRole::teacherAdmin, true}, {UserRole::superAdmin, false}};
  for (const auto& c : cases) {
    const UserRole role = c.role;
    const bool hindi = c.hindi;
    useRole(role);
    setScanned({video("Class_8", "Science", "Chapter_3_Light", 2), video("Class_9", "Maths", "01_Numbers")});
    AppLocale::setHindi(hindi);
    for (const bool shrunk : {false, true}) {
      if (shrunk) {
        // The shrinking pass opens one board and keeps it for all sizes, so each layout starts
        // from the wider one before it. That catches widgets that keep an earlier width, which a
        // freshly opened board would not show.
        ASSERT_TRUE(opened(openBoard(sizes[0], true)));
      }
      for (const QSize& size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3x%4 %5")
                         .arg(UserRoleX::name(role), hindi ? "hi" : "en")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(shrunk ? "shrunk" : "opened")
                         .toStdString());
        if (shrunk) {
          window->resize(size);
        } else {
          // In the opening pass every size gets a new board, and the previous window and its
          // router are dropped before the next one is opened.
          window.reset();
          router.reset();
          ASSERT_TRUE(opened(openBoard(size, true)));
        }
        drainEvents();
        // Looked up again for each size, because in the opening pass the earlier panel was
        // destroyed with its window.
        auto* panel = board()->findChild<ControlPanel*>();
        ASSERT_TRUE(panel);
        auto* cards = panel->findChild<ControlPanelCards*>();
        ASSERT_TRUE(cards);
        // Without this, an empty list of tiles would pass the overlap check. Eight is the smallest
        // count the role test expects while every route is accepted.
        EXPECT_GE(cards->quickActionTiles().size(), 8);
        const QStringList tiles = misplacedTiles(cards);
        EXPECT_TRUE(tiles.isEmpty()) << tiles.join("\n").toStdString();
        const QStringList cut = cutAtTheRight(panel);
        EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
        if (size.width() == 1024)
          EXPECT_FALSE(savePicture(*panel->column()->widget(), QStringLiteral("panel_column_%1_1024_%2").arg(hindi ? "hi" : "en", shrunk ? "shrunk" : "opened"))
                           .isEmpty());
        // Tile pictures are kept for 1280 and 1024 in both passes and for 1920 only when opened at
        // that size; 1600 and 1366 are checked but not pictured.
        if (size.width() != 1280 && size.width() != 1024 && (shrunk || size.width() != 1920)) continue;
        EXPECT_FALSE(savePicture(*cards, QStringLiteral("panel_tiles_%1_%2_%3")
                                             .arg(hindi ? "hi" : "en")
                                             .arg(size.width())
                                             .arg(shrunk ? "shrunk" : "opened"))
                         .isEmpty());
      }
      // Closes the board before the next pass, so a change of role, scan or language never meets
      // an open one.
      window.reset();
      router.reset();
      drainEvents();
    }
  }
  AppLocale::setHindi(false);
}

// One picture of the panel: the mode to store, whether the register takes the column's place, and
// whether to use the large window in smart board mode.
struct PanelShot {
  const char* name;
  ContentKind kind;
  bool registerShown;
  bool board;
};

// The parameter is true for Hindi and false for English; all the helpers come from the panel
// fixture.
class ControlPanelScreensTest : public ControlPanelTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ControlPanelScreensTest, ThePanelInEachModeAndTheRegister) {
  const bool hindi = GetParam();
  const ChapterContent book = ebookChapter("Class_8", "Science", "Chapter_5 Cell");
  const ChapterContent light = video("Class_8", "Science", "Chapter_3_Light", 2);
  setScanned({light, video("Class_9", "Maths", "01_Numbers"), video("Class_10", "Science", "Ch 2 Acids"), book});
  read(selectedChapterProvider).select(light);
  // Marked as completed so that the register pictures include a taught chapter.
  read(autoPeriodEngineProvider).markCompleted(light);
  const PanelShot shots[] = {{"offline", ContentKind::video, false, false},
                             {"online", ContentKind::online, false, false},
                             {"ebook", ContentKind::ebook, false, true},
                             {"register", ContentKind::video, true, false},
                             {"register_board", ContentKind::video, true, true}};
  for (const PanelShot& shot : shots) {
    SCOPED_TRACE(shot.name);
    AppLocale::setHindi(hindi);
    // The display mode is set and awaited before the board is opened, so the page is built at the
    // scale it is pictured in.
    if (shot.board) await(UiScale::setMode(UiDisplayMode::smartBoard));
    read(sbContentKindProvider).setState(shot.kind);
    // The e Book picture is taken while a fresh pick is awaited; the others show the chapter that
    // is already chosen.
    read(sbAwaitingFreshPickProvider).setState(shot.kind == ContentKind::ebook);
    read(sbRegisterShownProvider).setState(shot.registerShown);
    SmartBoardPage* page = openBoard(shot.board ? QSize(1920, 1080) : QSize(1366, 900));
    ASSERT_TRUE(opened(page));
    drainEvents();
    EXPECT_FALSE(savePicture(*window, QStringLiteral("control_panel_%1_%2")
                                          .arg(QString::fromLatin1(shot.name), hindi ? "hi" : "en"))
                     .isEmpty());
    window.reset();
    router.reset();
    // Put back at once, because the next shot may be a standard one: "register" follows "ebook",
    // which uses the board mode.
    if (shot.board) await(UiScale::setMode(UiDisplayMode::standard));
    drainEvents();
  }
}

// A window size together with a display mode. The large accessibility mode is paired with both
// windows, since larger text is hardest to fit in the small one.
struct BoardSize {
  const char* name;
  QSize window;
  UiDisplayMode mode;
};

TEST_P(ControlPanelScreensTest, EveryBoardLabelFitsAtEverySizeAndMode) {
  const bool hindi = GetParam();
  const ChapterContent light = video("Class_8", "Science", "Chapter_3_Light", 2);
  setScanned({light, video("Class_9", "Maths", "01_Numbers"), ebookChapter("Class_8", "Science", "Chapter_5 Cell")});
  read(selectedChapterProvider).select(light);
  read(autoPeriodEngineProvider).markCompleted(light);
  const BoardSize sizes[] = {{"laptop", {1280, 720}, UiDisplayMode::standard},
                             {"board", {1920, 1080}, UiDisplayMode::smartBoard},
                             {"large_laptop", {1280, 720}, UiDisplayMode::largeAccessibility},
                             {"large_board", {1920, 1080}, UiDisplayMode::largeAccessibility}};
  for (const BoardSize& size : sizes) {
    for (const LearningPhase phase : {LearningPhase::videoPlaying, LearningPhase::quizResult}) {
      SCOPED_TRACE(std::string(size.name) + (phase == LearningPhase::videoPlaying ? " video" : " result"));
      AppLocale::setHindi(hindi);
      await(UiScale::setMode(size.mode));
      // The flow lives in the container and outlasts the window, so without the reset the result
      // phase of one size would carry over into the video round of the next.
      read(learningFlowProvider).reset();
      if (phase == LearningPhase::quizResult) read(learningFlowProvider).restoreFromSession(light, phase, 0);
      read(sbContentKindProvider).setState(ContentKind::video);
      SmartBoardPage* page = openBoard(size.window);
      ASSERT_TRUE(opened(page));
      drainEvents();
      // The teaching area and the panel (the app bar's chips are the bar's own affair).
      for (QWidget* part : {static_cast<QWidget*>(page->findChild<TeachingArea*>()),
                            static_cast<QWidget*>(page->findChild<ControlPanel*>())}) {
        // findChild gives null when a part is missing, and that has to stop the test before the
        // part is searched for cut texts.
        ASSERT_TRUE(part);
        const QStringList cut = cutTexts(part, {"phaseStep", "modeButton"});
        EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
      }
      // Pictures are taken in the video phase only; the result phase is checked for cut labels
      // without one.
      if (phase == LearningPhase::videoPlaying) {
        const QString suffix = QString::fromLatin1(size.name) + (hindi ? "_hi" : "_en");
        EXPECT_FALSE(savePicture(*window, "board_labels_" + suffix).isEmpty());
        auto* panel = page->findChild<ControlPanel*>();
        ASSERT_TRUE(panel);
        // The scroll area's inner widget is passed here, which is as tall as the content and not
        // just the part in view.
        EXPECT_FALSE(savePicture(*panel->column()->widget(), "board_labels_panel_" + suffix).isEmpty());
      }
      window.reset();
      router.reset();
      drainEvents();
    }
  }
  // Display mode and flow are put back once, after all sizes, since each round sets both for
  // itself.
  await(UiScale::setMode(UiDisplayMode::standard));
  read(learningFlowProvider).reset();
}

// Runs every parameterized test once in each language and names the runs hi and en, so a failure
// shows its language in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Languages, ControlPanelScreensTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? std::string("hi") : std::string("en"); });

}  // namespace

// The control panel's rules apart from its screen: the mode lists, the shown mode, chips, hint and
// selector; the register's classes, numbers, badges and defaults; the cards' looks and figures.
#include "features/smart_board/presentation/pages/smart_board/control_panel/control_panel_cards.h"
#include "features/smart_board/presentation/pages/smart_board/control_panel/control_panel_model.h"
#include "features/smart_board/presentation/pages/smart_board/control_panel/register_model.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Builds a chapter in memory only; none of its paths need exist on disk. Left at the defaults it
// has neither videos nor a PDF, which several tests use as the chapter with nothing to show.
ChapterContent cpChapter(const QString& cls, const QString& subject, const QString& name, int videos = 0,
                         bool pdf = false) {
  ChapterContent c{cls, subject, name, "/c/" + cls + "/" + subject + "/" + name};
  // Parts are numbered from 1, so two videos for "3 Light" of Class 10 Science give /c/Class
  // 10/Science/3 Light/1.mp4 and 2.mp4; zero leaves the list empty.
  for (int i = 1; i <= videos; ++i) c.videoParts << c.chapterPath + QString("/%1.mp4").arg(i);
  if (pdf) c.pdf = c.chapterPath + "/notes.pdf";
  return c;
}

// Comparing ids, such as "Class 1/Maths/10 Z", checks both which chapters are there and their
// order, and a failure prints readable text.
QStringList cpIds(const QList<ChapterContent>& chapters) {
  QStringList ids;
  for (const ChapterContent& c : chapters) ids << c.id();
  return ids;
}

const FileExists cpAllExist = [](const QString&) { return true; };

TEST(ControlPanelModelTest, ModeListsTakeTheDiskAndLessonPackIntoAccount) {
  // Each chapter here differs from a listable one in one respect: withPack passes everything,
  // noPack lacks the lesson pack, pdfGone names a file that the check denies, and bare has no
  // material.
  const ChapterContent video = cpChapter("Class 8", "Science", "1 Light", 1);
  const ChapterContent withPack = cpChapter("Class 8", "Maths", "2 Numbers", 0, true);
  const ChapterContent noPack = cpChapter("Class 8", "Maths", "3 Shapes", 0, true);
  const ChapterContent pdfGone = cpChapter("Class 8", "Maths", "4 Lines", 0, true);
  const ChapterContent bare = cpChapter("Class 8", "Maths", "5 Empty");
  const ChapterContent online{"Class 6", "Maths", "Ch 1", QString()};
  // The two callbacks stand in for the disk and the lesson packs. Each refuses exactly one
  // chapter, so an e-book missing from the result can be traced to one rule.
  const LessonLists lists = panelModeLists(
      {video, withPack, noPack, pdfGone, bare}, {online},
      [&](const QString& path) { return path != *pdfGone.pdf; },
      [&](const ChapterContent& c) { return c.id() != noPack.id(); });
  EXPECT_EQ(cpIds(lists.video), QStringList{video.id()});
  // An e-book needs all three: a PDF named, the file present and a lesson pack. Of the four Maths
  // chapters only withPack meets them.
  EXPECT_EQ(cpIds(lists.ebook), QStringList{withPack.id()});
  EXPECT_EQ(cpIds(lists.online), QStringList{online.id()});
}

TEST(ControlPanelModelTest, TheShownModeSwapsOnlyBetweenOfflineAndEbook) {
  // The three lists are video, e-book and online, in that order; the online list stays empty in
  // all four sets.
  const LessonLists both{{cpChapter("C1", "S", "1", 1)}, {cpChapter("C1", "S", "2", 0, true)}, {}};
  const LessonLists onlyBook{{}, {cpChapter("C1", "S", "2", 0, true)}, {}};
  const LessonLists onlyVideo{{cpChapter("C1", "S", "1", 1)}, {}, {}};
  const LessonLists none{};
  // The stored mode gives way only when its own list is empty and the other offline list is not:
  // video with books only shows e-books. Online is kept even without links, and with nothing at
  // all the stored mode stands.
  struct Case {
    ContentKind stored;
    const LessonLists* lists;
    ContentKind shown;
  } cases[] = {{ContentKind::video, &both, ContentKind::video},     {ContentKind::video, &onlyBook, ContentKind::ebook},
               {ContentKind::ebook, &onlyVideo, ContentKind::video}, {ContentKind::ebook, &both, ContentKind::ebook},
               {ContentKind::online, &onlyVideo, ContentKind::online}, {ContentKind::video, &none, ContentKind::video},
               {ContentKind::ebook, &none, ContentKind::ebook}};
  for (const Case& c : cases) {
    EXPECT_EQ(shownContentKind(c.stored, *c.lists), c.shown) << static_cast<int>(c.stored);
  }
}

TEST(ControlPanelModelTest, ClassesAreOrderedByTheirNumberThenText) {
  // Numbers compare by value, so 9 comes before 10, and classes without a number follow in text
  // order. Equal numbers fall back to the text, 8A before 8B, and a repeated class appears once.
  struct Case {
    QStringList classes;
    QStringList ordered;
  } cases[] = {{{"Class 10", "Class 9", "KG"}, {"Class 9", "Class 10", "KG"}},
               {{"Nursery", "KG", "Class 1"}, {"Class 1", "KG", "Nursery"}},
               {{"Class 8B", "Class 8A", "Class 8A"}, {"Class 8A", "Class 8B"}}};
  for (const Case& c : cases) {
    QList<ChapterContent> chapters;
    for (const QString& cls : c.classes) chapters << cpChapter(cls, "S", "1", 1);
    EXPECT_EQ(panelClassOrder(chapters), c.ordered) << c.classes.join(',').toStdString();
  }
}

// The panel from the state holders: a table over the edge cases of choice, fresh pick and lists.
TEST(ControlPanelModelTest, ChipsHintAndSelectorFollowTheStateHolders) {
  // Two subjects in Class 9 and one in Class 10 let the table tell a class filter from a subject
  // filter. Science is scanned before Maths, while the chips are expected in text order.
  const ChapterContent v9a = cpChapter("Class 9", "Science", "1 Motion", 1);
  const ChapterContent v9b = cpChapter("Class 9", "Maths", "2 Numbers", 1);
  const ChapterContent v10 = cpChapter("Class 10", "Science", "3 Light", 2);
  const ChapterContent book = cpChapter("Class 7", "Hindi", "1 Poem", 0, true);
  const LessonLists offline{{v9a, v9b, v10}, {}, {}};
  const LessonLists bookOnly{{}, {book}, {}};
  // Has both offline kinds but no links, so the online case shows that the panel does not borrow
  // chapters from the other modes.
  const LessonLists scannedNoLink{{v9a}, {book}, {}};
  struct Case {
    const char* name;
    // Filled in the order: lists, stored mode, whether a fresh pick is awaited, chosen class,
    // chosen subject, chapter being taught.
    ControlPanelInputs in;
    // The mode row is hidden only in the case where all the lists are empty.
    bool modeRow;
    ContentKind shown;
    QStringList classChips;
    // The class in force need not be among the chips: "Class 4" set elsewhere stays in force with
    // no chip for it and no subjects. An empty optional means that none is in force.
    std::optional<QString> cls;
    QStringList subjectChips;
    // A taught chapter supplies class and subject only while neither was chosen and no fresh pick
    // is awaited. With Class 10 chosen and v9a taught, Science is not carried over although Class
    // 10 has it, so the teacher is asked for a subject.
    std::optional<QString> subject;
    // Class first, then subject, then the selector: the follow-up names the first of these still
    // open. A class and subject that match no chapter still lead to the selector, with an empty
    // list.
    PanelFollowUp follow;
    QStringList choices;
    // A value is preselected only for the taught chapter and not during a fresh pick: with Class 9
    // and Science chosen again, v9a is offered as a choice but left unselected.
    std::optional<QString> value;
  } cases[] = {
      {"nothing at all", {}, false, ContentKind::ebook, {}, {}, {}, {}, PanelFollowUp::nothing, {}, {}},
      {"online without links", {scannedNoLink, ContentKind::online}, true, ContentKind::online, {}, {}, {}, {},
       PanelFollowUp::nothing, {}, {}},
      {"video stored, e-books only", {bookOnly, ContentKind::video}, true, ContentKind::ebook, {"Class 7"}, {}, {},
       {}, PanelFollowUp::chooseClass, {}, {}},
      {"taught chapter gives class and subject", {offline, ContentKind::video, false, {}, {}, v9a}, true,
       ContentKind::video, {"Class 9", "Class 10"}, "Class 9", {"Maths", "Science"}, "Science",
       PanelFollowUp::chapterSelector, {v9a.id()}, v9a.id()},
      {"fresh pick awaited", {offline, ContentKind::video, true, {}, {}, v9a}, true, ContentKind::video,
       {"Class 9", "Class 10"}, {}, {}, {}, PanelFollowUp::chooseClass, {}, {}},
      {"class chosen, fresh pick", {offline, ContentKind::video, true, "Class 9", {}, v9a}, true, ContentKind::video,
       {"Class 9", "Class 10"}, "Class 9", {"Maths", "Science"}, {}, PanelFollowUp::chooseSubject, {}, {}},
      {"subject chosen, fresh pick", {offline, ContentKind::video, true, "Class 9", "Science", v9a}, true,
       ContentKind::video, {"Class 9", "Class 10"}, "Class 9", {"Maths", "Science"}, "Science",
       PanelFollowUp::chapterSelector, {v9a.id()}, {}},
      {"class set elsewhere, absent", {offline, ContentKind::video, false, "Class 4", {}, {}}, true,
       ContentKind::video, {"Class 9", "Class 10"}, "Class 4", {}, {}, PanelFollowUp::chooseSubject, {}, {}},
      {"absent class with a subject", {offline, ContentKind::video, false, "Class 4", "Science", {}}, true,
       ContentKind::video, {"Class 9", "Class 10"}, "Class 4", {}, "Science", PanelFollowUp::chapterSelector, {}, {}},
      {"another class chosen while a chapter is taught", {offline, ContentKind::video, false, "Class 10", {}, v9a},
       true, ContentKind::video, {"Class 9", "Class 10"}, "Class 10", {"Science"}, {}, PanelFollowUp::chooseSubject,
       {}, {}},
      {"taught chapter of another mode", {offline, ContentKind::video, false, {}, {}, book}, true,
       ContentKind::video, {"Class 9", "Class 10"}, {}, {}, {}, PanelFollowUp::chooseClass, {}, {}},
  };
  for (const Case& c : cases) {
    // Puts the case's name into every failure below, since the checks themselves do not say which
    // row they belong to.
    SCOPED_TRACE(c.name);
    const ControlPanelView view = controlPanelView(c.in);
    EXPECT_EQ(view.showsModeRow, c.modeRow);
    EXPECT_EQ(view.shown, c.shown);
    EXPECT_EQ(view.classChips, c.classChips);
    EXPECT_EQ(view.classInForce, c.cls);
    EXPECT_EQ(view.subjectChips, c.subjectChips);
    EXPECT_EQ(view.subjectInForce, c.subject);
    EXPECT_EQ(view.followUp, c.follow);
    EXPECT_EQ(cpIds(view.chapterChoices), c.choices);
    // The chapter is reduced to its id so that both sides are optionals of text, and an absent
    // value compares equal to an empty one.
    EXPECT_EQ(view.selectorValue ? std::optional<QString>(view.selectorValue->id()) : std::nullopt, c.value);
  }
}

TEST(ControlPanelModelTest, SelectorItemsShowBlanksForUnderscores) {
  // Underscores become blanks in the class and the chapter name; the subject is expected exactly
  // as it is stored.
  EXPECT_EQ(chapterSelectorText(cpChapter("Class_8", "Social_Science", "Ch_2 Light")),
            QString::fromUtf8("Class 8 › Social_Science › Ch 2 Light"));
}

TEST(ClassRegisterModelTest, ClassesInTextOrderAndNumberLabels) {
  // Plain text order here, so Class 10 comes before Class 9, unlike the panel's chips, which go by
  // number. Class 9 occurs under two subjects but is listed once.
  EXPECT_EQ(registerClasses({cpChapter("Class 9", "S", "1"), cpChapter("Class 10", "S", "1"),
                             cpChapter("Class 1", "S", "1"), cpChapter("Class 9", "T", "2")}),
            (QStringList{"Class 1", "Class 10", "Class 9"}));
  // The label is the first number in the name without its leading zeros: "07_Motion" gives 7 and
  // "Chapter 12 Part 3" gives 12. A name of zeros alone keeps one 0, and a name without digits
  // gets a bullet.
  const std::pair<const char*, const char*> labels[] = {{"07_Motion", "7"},        {"Introduction", "•"},
                                                        {"Chapter 12 Part 3", "12"}, {"000", "0"}};
  for (const auto& [name, label] : labels) EXPECT_EQ(registerNumberLabel(name), QString::fromUtf8(label)) << name;
}

TEST(ClassRegisterModelTest, EntriesCarryTitleTaughtMarkAndBadge) {
  // Several videos earn the video badge, and a PDF earns its own only if the file exists and there
  // is no video. One video with a PDF therefore has no badge, and neither has a chapter whose PDF
  // is gone.
  struct Case {
    ChapterContent chapter;
    bool pdfExists;
    std::optional<AppIcon> badge;
  } cases[] = {{cpChapter("C", "S", "1_Two_Parts", 2), true, AppIcons::videoLibrary},
               {cpChapter("C", "S", "2 One Part", 1, true), true, std::nullopt},
               {cpChapter("C", "S", "3 Notes", 0, true), true, AppIcons::pictureAsPdf},
               {cpChapter("C", "S", "4 Notes Gone", 0, true), false, std::nullopt},
               {cpChapter("C", "S", "5 Nothing"), true, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapter.chapterName.toStdString());
    // The second argument is the taught mark, passed as true for all rows and expected back
    // unchanged in the entry.
    const ChapterRegisterEntry entry =
        registerEntry(c.chapter, true, [&](const QString&) { return c.pdfExists; });
    EXPECT_EQ(entry.icon.has_value(), c.badge.has_value());
    // Both must hold a value before they are read; a mismatch has already been reported by the
    // check above.
    if (c.badge && entry.icon) {
      EXPECT_EQ(*entry.icon, *c.badge);
    }
    EXPECT_TRUE(entry.taught);
    EXPECT_FALSE(entry.title.contains('_'));
  }
}

TEST(ClassRegisterModelTest, DefaultsAndAVanishedClass) {
  // Deliberately out of order in class, subject and name, so that a view that merely kept the scan
  // order would fail.
  const QList<ChapterContent> all{cpChapter("Class 9", "Science", "2 B"), cpChapter("Class 1", "Maths", "10 Z"),
                                  cpChapter("Class 1", "Maths", "2 Y"), cpChapter("Class 1", "EVS", "1 X")};
  // The chapter order is handed in by the caller. This one compares names as text, so "10 Z" comes
  // before "2 Y", and it sorts its own copy of the list.
  const auto byName = [](QList<ChapterContent> list) {
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.chapterName < b.chapterName; });
    return list;
  };
  // With nothing chosen the view takes the first class and then that class's first subject, EVS,
  // and marks both as defaults so they can be told from a user's choice.
  const RegisterView first = registerView(registerClasses(all), all, std::nullopt, std::nullopt, byName);
  EXPECT_EQ(first.className, "Class 1");
  EXPECT_TRUE(first.defaultedClass);
  EXPECT_EQ(first.subjects, (QStringList{"EVS", "Maths"}));
  EXPECT_EQ(first.subject, "EVS");
  EXPECT_TRUE(first.defaultedSubject);

  const RegisterView maths = registerView(registerClasses(all), all, QString("Class 1"), QString("Maths"), byName);
  EXPECT_FALSE(maths.defaultedClass || maths.defaultedSubject);
  EXPECT_EQ(cpIds(maths.chapters), (QStringList{"Class 1/Maths/10 Z", "Class 1/Maths/2 Y"}));

  // A chosen class that no longer exists is not replaced by the default: falling back to Class 1
  // would have filled both lists, as it has Maths chapters.
  const RegisterView gone = registerView(registerClasses(all), all, QString("Class 5"), QString("Maths"), byName);
  EXPECT_TRUE(gone.subjects.isEmpty());
  EXPECT_TRUE(gone.chapters.isEmpty());
}

TEST(ControlPanelCardsModelTest, PhaseLooksByPhase) {
  struct Case {
    LearningPhase phase;
    const char* title;
    // The steps build up: the first arrow is done from the notebook on, the second from the quiz
    // on. In the result phase the quiz is active and done at once, so the two flags do not exclude
    // each other.
    bool videoDone, notesActive, notesDone, quizActive, quizDone, arrow1, arrow2;
    PhaseCardAction action;
  } cases[] = {
      {LearningPhase::videoPlaying, "Video Playing", false, false, false, false, false, false, false,
       PhaseCardAction::skipToNotebook},
      {LearningPhase::notebookMode, "Notebook Mode", true, true, false, false, false, true, false,
       PhaseCardAction::skipToQuiz},
      {LearningPhase::quizMode, "Quiz in Progress", true, false, true, true, false, true, true, PhaseCardAction::none},
      {LearningPhase::quizResult, "Quiz Completed", true, false, true, true, true, true, true, PhaseCardAction::restart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const LearningPhaseLook look = learningPhaseLook(c.phase);
    EXPECT_EQ(look.title, c.title);
    EXPECT_EQ(look.video.done, c.videoDone);
    EXPECT_EQ(look.notes.active, c.notesActive);
    EXPECT_EQ(look.notes.done, c.notesDone);
    EXPECT_EQ(look.quiz.active, c.quizActive);
    EXPECT_EQ(look.quiz.done, c.quizDone);
    EXPECT_EQ(look.arrow1Done, c.arrow1);
    EXPECT_EQ(look.arrow2Done, c.arrow2);
    EXPECT_EQ(look.action, c.action);
  }
}

TEST(ControlPanelCardsModelTest, QuickActionsByRoleAndTileWidth) {
  // The flag tells whether the role is offered the "/principal" tile. It does not simply grow with
  // rank: superAdmin has none, while teacherAdmin and ngoAdmin do.
  const std::pair<UserRole, bool> roles[] = {{UserRole::superAdmin, false}, {UserRole::teacher, false},
                                             {UserRole::principal, true},   {UserRole::teacherAdmin, true},
                                             {UserRole::ngoAdmin, true}};
  for (const auto& [role, dashboard] : roles) {
    const QList<QuickAction> actions = quickActionsFor(role);
    QStringList routes;
    for (const QuickAction& a : actions) routes << a.route;
    EXPECT_EQ(routes.contains("/principal"), dashboard) << UserRoleX::name(role).toStdString();
    EXPECT_EQ(routes.first(), "/whiteboard");
    // A set drops repeats, so equal sizes prove that no route is offered twice to the role.
    EXPECT_EQ(QSet<QString>(routes.begin(), routes.end()).size(), routes.size());
  }
  // A wider window does not always mean a wider tile: 720 gives 224 but 1000 only 84. Between 600
  // and 720 the tile grows by a third of the added width (40 of 120), between 1000 and 1920 by a
  // tenth (92 of 920).
  const std::pair<int, int> widths[] = {{720, 224}, {1000, 84}, {600, 184}, {1920, 176}};
  for (const auto& [window, tile] : widths) EXPECT_EQ(quickActionTileWidth(window), tile) << window;
}

TEST(ControlPanelCardsModelTest, AttendanceFiguresCountOnlyTheirOwnMarks) {
  DailyAttendanceState marked;
  // One pupil of each mark: the late one counts towards the total but is neither present nor
  // absent, which makes the fraction 1 of 3.
  marked.statusMap = {{"s1", AttendanceStatus::present}, {"s2", AttendanceStatus::late}, {"s3", AttendanceStatus::absent}};
  const AttendanceFigures figures = attendanceFigures(marked);
  EXPECT_EQ(figures.present, 1);
  EXPECT_EQ(figures.absent, 1);
  EXPECT_EQ(figures.total, 3);
  EXPECT_DOUBLE_EQ(figures.fraction, 1.0 / 3);
  const AttendanceFigures none = attendanceFigures({});
  EXPECT_EQ(none.total, 0);
  // With no marks the total is 0, and the fraction must come out as 0 and not as the result of a
  // division by zero.
  EXPECT_DOUBLE_EQ(none.fraction, 0.0);
}

TEST(ControlPanelCardsModelTest, ProgressSharesOfTheChapterBeingTaught) {
  QList<ChapterContent> scanned;
  // The plan made from this list holds six chapters: four of Class 8 Science, one of Class 8 Maths
  // and one of Class 9 Science. The first of each Science group is completed.
  for (int i = 1; i <= 4; ++i) scanned << cpChapter("Class 8", "Science", QString::number(i));
  scanned << cpChapter("Class 8", "Maths", "1") << cpChapter("Class 9", "Science", "1");
  QList<ChapterSchedule> plan;
  for (const ChapterContent& c : scanned)
    plan << ChapterSchedule{.chapterPath = c.chapterPath, .className = c.className, .subject = c.subject,
                            .chapterName = c.chapterName, .isCompleted = c.id() == "Class 8/Science/1" ||
                                                                         c.id() == "Class 9/Science/1"};
  const QList<ProgressBarRow> rows = progressRows(plan, scanned.first(), 3, 4);
  ASSERT_EQ(rows.size(), 3);
  // The first bar is the taught subject within its class, 1 of 4; the second is the whole class, 1
  // of 5; the third is the quiz, 3 right of 4 marked. Class 9's completed chapter enters neither
  // of the first two.
  EXPECT_EQ(progressPercentText(rows[0].fraction), "25%");
  EXPECT_EQ(progressPercentText(rows[1].fraction), "20%");
  EXPECT_EQ(progressPercentText(rows[2].fraction), "75%");
  // Without a chapter being taught both bars are the plan's whole share, as the principal's home shows.
  const QList<ProgressBarRow> idle = progressRows(plan, std::nullopt, 0, 0);
  // Two of all six planned chapters are completed, which is 33% once the fraction is cut.
  EXPECT_EQ(progressPercentText(idle[0].fraction), "33%");
  EXPECT_EQ(progressPercentText(idle[1].fraction), "33%");
  // An empty plan leaves nothing to divide by, even with a chapter being taught, and both bars
  // must read 0%.
  const QList<ProgressBarRow> unplanned = progressRows({}, scanned.first(), 0, 0);
  EXPECT_EQ(progressPercentText(unplanned[0].fraction), "0%");
  EXPECT_EQ(progressPercentText(unplanned[1].fraction), "0%");
  // The quiz bar is the day's answers: none marked is an empty bar, never a made-up share.
  const struct {
    // Percentages are cut and not rounded, so 2 of 3 shows 66%. More right than marked, 7 of 5, is
    // held at 100%.
    int right, marked;
    const char* shown;
  } quizzes[] = {{0, 0, "0%"}, {0, 5, "0%"}, {2, 3, "66%"}, {5, 5, "100%"}, {7, 5, "100%"}};
  for (const auto& q : quizzes)
    EXPECT_EQ(progressPercentText(progressRows(plan, std::nullopt, q.right, q.marked)[2].fraction), q.shown)
        << q.right << "/" << q.marked;
  // Because of the cut, 0.999 shows 99%: a bar that is almost full does not claim to be complete.
  const std::pair<qreal, const char*> percents[] = {{0.65, "65%"}, {0.43, "43%"}, {0.999, "99%"}, {1.0, "100%"}};
  for (const auto& [fraction, text] : percents) EXPECT_EQ(progressPercentText(fraction), text);
}

}  // namespace

// The road of a new school as its people first meet the program, on a PC without a sound device: the
// first administrator adds the school with its principal, the principal signs in (choosing their own
// password) and signs out, and a teacher plays a one-part chapter on the board to its quiz.
#include "core/auth/presentation/new_password_form.h"
#include "core/navigation/common_logout_button.h"
#include "features/auth/presentation/login_page.h"
#include "features/auth/presentation/set_password_page.h"
#include "features/content/data/content_scanner_service.h"
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/learning/presentation/providers/learning_flow_notifier.h"
#include "features/learning/presentation/widgets/notebook_mode_widget.h"
#include "features/learning/presentation/widgets/quiz_engine_widget.h"
#include "features/smart_board/presentation/pages/smart_board/control_panel/control_panel.h"
#include "features/smart_board/presentation/pages/smart_board/control_panel/control_panel_parts.h"
#include "features/smart_board/presentation/pages/smart_board/smart_board_page.h"
#include "features/smart_board/presentation/widgets/offline_video/offline_video_player.h"
#include "kit/paths.h"
#include "plugins/media_engine/mpv_media_player.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/notice.h"

#include "app/features/schools/schools_fixture.h"
#include "support/screen_shots.h"
#include "support/screen_video.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <clocale>

using namespace schools_test;

namespace {

class NewSchoolRoadTest : public SchoolsFixture {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    std::setlocale(LC_NUMERIC, "C");
    // The sound output cannot be opened ("jack" with no JACK server running stands for a PC without a
    // sound device), and no earlier player of this process has found that out yet.
    plugins::MpvMediaPlayer::resetSoundKnownMissing();
    registry.registrarForPlugin("media_engine")
        .addPlugin(std::make_unique<plugins::MpvMediaEngine>(
            plugins::MpvPlayerOptions{.videoOutput = "libmpv", .audioOutput = "jack"}));
    registry.registrarForPlugin("media_video").addPlugin(std::make_unique<plugins::MpvMediaVideo>());
    SchoolsFixture::SetUp();
  }
  void TearDown() override {
    if (container) SchoolsFixture::TearDown();
    plugins::MpvMediaPlayer::resetSoundKnownMissing();
  }

  // The program's own routes in a window of the laptop size, at `at`.
  void openApp(const QString& at) {
    router = createAppRouter(*container, buildAppRoutes(*container));
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), 1280, 720);
    router->go(at);
    drainEvents();
  }
  void logIn(const QString& email, const QString& password) {
    // The page the sign-out led to settles first (a page it replaced goes with the next events).
    drainEvents(20);
    ASSERT_TRUE(spinUntil([this] { return top<LoginPage>() != nullptr; }, 10000)) << location().toStdString();
    QPointer<LoginPage> page = top<LoginPage>();
    page->findChild<QLineEdit*>("identifierField")->setText(email);
    page->findChild<QLineEdit*>("passwordField")->setText(password);
    page->submit();
    ASSERT_TRUE(spinUntil([page] { return !page || !page->isBusy(); }, 20000));
    if (page) ASSERT_FALSE(page->errorText().has_value()) << page->errorText()->toStdString();
  }
  // The window in both languages at the laptop's and the board's size, as "road_<name>_<suffix>".
  void pictures(const QString& name) {
    forEachScreenShot([&](const ScreenShot& shot) {
      window->resize(shot.windowSize());
      drainEvents(20);
      EXPECT_FALSE(savePicture(*window, "road/" + name + "_" + shot.suffix()).isEmpty());
    });
    AppLocale::setHindi(false);
    window->resize(1280, 720);
    drainEvents(10);
  }
  // Signs out as a user does: the app bar's logout and its confirmation.
  void logOutByTheButton() {
    // The wide button of a drawer or sidebar, or the app bar's icon form.
    QAbstractButton* button = nullptr;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
      const bool logout = qobject_cast<CommonLogoutButton*>(b) || b->objectName() == QStringLiteral("logoutButton");
      if (logout && b->isVisible()) button = b;
    }
    ASSERT_TRUE(button) << "no logout on " << location().toStdString();
    click(button);
    QPushButton* confirm = nullptr;
    ASSERT_TRUE(spinUntil(
        [&] {
          for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* b = w->findChild<QPushButton*>("logoutConfirm"); b && b->isVisible()) confirm = b;
          }
          return confirm != nullptr;
        },
        5000));
    click(confirm);
    ASSERT_TRUE(spinUntil([this] { return location() == "/login"; }, 10000)) << location().toStdString();
  }
  // The content root's only chapter folder, with one short video part and one question (earlier
  // screen tests of this process may have left chapters of theirs there).
  void writeOnePartChapter() {
    const QString root =
        QDir(kit::documentsFolder()).filePath(QString::fromLatin1(ContentScannerService::kRootName));
    ASSERT_TRUE(QDir(root).removeRecursively());
    const QString folder = root + "/Class_8/Science/Chapter_1_Light";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_FALSE(makeScreenClip(folder + "/1.mp4", "testsrc2", 1.5, true).isEmpty()) << "ffmpeg could not make the clip";
    QFile questions(folder + "/questions.json");
    ASSERT_TRUE(questions.open(QIODevice::WriteOnly));
    questions.write(R"([{"question": "Light travels in ...", "options": ["straight lines", "circles"],
                         "correct_index": 0}])");
  }
};

TEST_F(NewSchoolRoadTest, AFirstAdministratorsSchoolReachesItsFirstLessonWithoutSound) {
  // The school's lesson content is on the PC from the start.
  writeOnePartChapter();

  // The first administrator adds the school with its principal.
  signInAs("superAdmin", "root@lumora.in");
  openApp("/schools/add");
  ASSERT_TRUE(spinUntil([this] { return top<AddSchoolPage>() != nullptr; }, 10000)) << location().toStdString();
  const QString temporary = createSchoolWithPrincipal(top<AddSchoolPage>());
  ASSERT_GE(temporary.size(), 12);
  AppDialog* created = dialog("schoolCreated");
  ASSERT_TRUE(created);
  EXPECT_FALSE(savePicture(*created, "road/school_created_en").isEmpty());
  click(created->button(0));
  await(read(authSessionProvider).signOut());
  ASSERT_TRUE(spinUntil([this] { return location() == "/login"; }, 10000)) << location().toStdString();

  // The principal signs in with the temporary password, chooses their own and reaches their home.
  logIn("asha@school.in", temporary);
  ASSERT_TRUE(spinUntil([this] { return location() == "/set_password"; }, 10000)) << location().toStdString();
  SetPasswordPage* setPassword = top<SetPasswordPage>();
  ASSERT_TRUE(setPassword);
  setPassword->form()->passwordField()->setText("asha-own-2024");
  setPassword->form()->confirmField()->setText("asha-own-2024");
  setPassword->submit();
  ASSERT_TRUE(spinUntil([this] { return location() == "/principal"; }, 10000)) << location().toStdString();
  const AppUser principal = *read(authSessionProvider).state().user;
  EXPECT_EQ(principal.role, UserRole::principal);
  ASSERT_FALSE(principal.schoolId.isEmpty());
  pictures("principal_home");
  logOutByTheButton();
  EXPECT_FALSE(read(authSessionProvider).state().user.has_value());

  // A teacher of that school finds the chapter on the board and plays it to its quiz.
  addAccount("meena@school.in", "secret1", "teacher", principal.schoolId);
  logIn("meena@school.in", "secret1");
  ASSERT_TRUE(spinUntil([this] { return location() == "/smart_board"; }, 10000)) << location().toStdString();
  SmartBoardPage* board = top<SmartBoardPage>();
  ASSERT_TRUE(board);
  ASSERT_TRUE(spinUntil([board] { return board->hasOpened(); }, 20000));
  closeDialogs();
  ASSERT_EQ(read(contentScanProvider).state().chapters.size(), 1);
  ASSERT_EQ(read(contentScanProvider).state().chapters.first().videoParts.size(), 1);
  auto* panel = board->findChild<ControlPanel*>();
  ASSERT_TRUE(panel);
  // Offline class (the first mode), then the one class and the one subject there are.
  ASSERT_TRUE(spinUntil([panel] { return panel->modeButtons().size() == 3; }, 10000))
      << panel->modeButtons().size() << " mode buttons";
  click(panel->modeButtons().first());
  if (!panel->classChips().isEmpty()) click(panel->classChips().first());
  ASSERT_EQ(panel->subjectChips().size(), 1);
  click(panel->subjectChips().first());
  auto* selector = panel->findChild<ChapterSelector*>();
  ASSERT_TRUE(selector);
  ASSERT_TRUE(selector->choose(0));
  drainEvents();
  ASSERT_TRUE(read(selectedChapterProvider).state().has_value());

  OfflineVideoPlayer* player = nullptr;
  ASSERT_TRUE(spinUntil(
      [&] {
        for (OfflineVideoPlayer* p : board->findChildren<OfflineVideoPlayer*>()) {
          if (p->isVisible()) player = p;
        }
        return player && player->isReady();
      },
      20000))
      << (player ? player->message().value_or("no message").toStdString() : std::string("no player"));
  player->startFromVeil();
  ASSERT_TRUE(spinUntil([&] { return player->mediaPlayer()->position() > 0.3; }, 20000));
  player->mediaPlayer()->pause();
  // The pictures take a while: the clip must not run to its end meanwhile (the notes would replace
  // the player).
  ASSERT_TRUE(spinUntil([&] { return !player->mediaPlayer()->playing(); }, 10000));
  QPointer<OfflineVideoPlayer> shown(player);
  // No sound device: the picture plays on and the teacher is told why it is silent.
  QPointer<Notice> silent = player->findChild<Notice*>("videoNoSound");
  ASSERT_TRUE(silent);
  EXPECT_FALSE(player->mediaPlayer()->hasSound());
  pictures("board_no_sound");
  ASSERT_TRUE(shown && silent) << "the player was replaced while its pictures were taken";
  EXPECT_TRUE(silent->isVisible());

  player->togglePlayPause();
  ASSERT_TRUE(spinUntil([this] { return read(learningFlowProvider).state().phase == LearningPhase::notebookMode; },
                        20000))
      << "the one part never reached the notes";
  NotebookModeWidget* notes = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (notes = board->findChild<NotebookModeWidget*>()) && notes->isVisible(); }));
  click(notes->confirmButton());
  ASSERT_TRUE(spinUntil([this] { return read(learningFlowProvider).state().phase == LearningPhase::quizMode; }));
  QuizEngineWidget* quiz = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (quiz = board->findChild<QuizEngineWidget*>()) && quiz->isVisible(); }));
  ASSERT_TRUE(spinUntil([&] { return quiz->shown() == QuizEngineWidget::Shown::question; }));
  EXPECT_EQ(quiz->questionText(), "Light travels in ...");
  pictures("board_quiz");
}

}  // namespace

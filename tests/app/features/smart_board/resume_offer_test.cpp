/*
 * Opens the real smart board page through a router and checks whether it leads on to the page that
 * offers to resume a saved class. The offer needs a saved snapshot, a signed-in teacher and a
 * resume gate not yet marked as seen in this run. openBoardAndSettle() gives the location the app
 * ends on, which is the result under test. The user, the scanned chapters and the snapshot must be
 * in place before it is called.
 */
#include "board_fixture.h"

#include "core/classroom_snapshot/resume/resume_gate.h"
#include "core/classroom_snapshot/services/snapshot_storage_service.h"
#include "features/classroom_resume/presentation/classroom_resume_page.h"

#include <gtest/gtest.h>

using namespace board_test;

namespace {

class SmartBoardResumeOfferTest : public BoardFixture {
 protected:
  // The board over "/" with the real resume page on "/classroom_resume"; what shows once it has opened.
  QString openBoardAndSettle() {
    // Used by the first call alone; later calls keep the existing router and drop this config.
    kit::RouterConfig config;
    config.routes.push_back(kit::Route{.path = "/", .builder = [](const kit::RouterState&) { return new QWidget; }});
    config.routes.push_back(kit::Route{.path = "/smart_board", .builder = [this](const kit::RouterState&) {
                                         return new SmartBoardPage(*container);
                                       }});
    config.routes.push_back(kit::Route{.path = "/classroom_resume", .builder = [this](const kit::RouterState&) {
                                         return new ClassroomResumePage(*container);
                                       }});
    if (!router) {
      router = std::make_shared<kit::AppRouter>(std::move(config));
      router->setAnimationsEnabled(false);
      window = showInWindow(router->view(), 1280, 720);
    }
    // Going back to the root first makes the push build a new board, so a second call is a real
    // reopening within the same run.
    router->go("/");
    router->push("/smart_board");
    drainEvents();
    EXPECT_TRUE(opened(board()));
    drainEvents(5);
    window->repaint();  // the resume page's first frame
    drainEvents(5);
    return router->currentLocation();
  }

  // Waits for the save to finish, so the board finds the snapshot. A failed ASSERT leaves this
  // helper but not the calling test.
  void seedSnapshot() {
    ClassroomSnapshot s;
    s.sessionId = "sess_1";
    s.teacherId = "someone";
    ASSERT_TRUE(lumora::test::await(read(snapshotStorageServiceProvider).save(s)));
  }
};

TEST_F(SmartBoardResumeOfferTest, ASavedClassIsOfferedOnceToASignedInTeacher) {
  signInAs("teacher");
  setScanned({folderChapter("Light")});
  seedSnapshot();
  EXPECT_EQ(openBoardAndSettle(), QStringLiteral("/classroom_resume"));
  EXPECT_TRUE(read(resumeGateSeenProvider).state());
  // The page has been seen in this run: the board's next opening offers nothing.
  EXPECT_EQ(openBoardAndSettle(), QStringLiteral("/smart_board"));
}

// Each case lacks just one condition. The one without a snapshot runs first, as the loop does not
// delete snapshots saved by later cases.
TEST_F(SmartBoardResumeOfferTest, NothingIsOfferedWithoutASnapshotNorToAStudentNorSignedOut) {
  struct Case {
    const char* name;
    const char* role;  // none: nobody signed in (the board shows the demo teacher)
    bool snapshot;
  };
  for (const Case& c : {Case{"no snapshot", "teacher", false}, Case{"a student", "student", true},
                        Case{"signed out", nullptr, true}}) {
    SCOPED_TRACE(c.name);
    // The window goes before the router whose view it shows, and both before the container their
    // pages use. A new container also starts with an unseen gate.
    window.reset();
    router.reset();
    kit::ProviderContainer::setCurrent(nullptr);
    container = start(extraOverrides());
    kit::ProviderContainer::setCurrent(container.get());
    kit::BoxStore::instance().box("settings").clear();
    if (c.role) signInAs(c.role, QString::fromLatin1(c.name).replace(' ', '_') + "@school.in");
    setScanned({folderChapter("Light")});
    if (c.snapshot) seedSnapshot();
    EXPECT_EQ(openBoardAndSettle(), QStringLiteral("/smart_board"));
    EXPECT_FALSE(read(resumeGateSeenProvider).state());
  }
}

}  // namespace

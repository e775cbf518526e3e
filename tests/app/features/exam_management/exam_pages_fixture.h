/*
 * Puts the exam list and the marks page on screen for a test by way of their real routes. open()
 * builds a new router whose "/" is an empty widget, shows its view in a window, pushes the wanted
 * location and returns the page on top; openList() and openMarks() narrow that to the page's type.
 * The window and the router stay in the fixture, so the snack bar readers look at what the last
 * open() showed, and a page pointer from an earlier open() must not be used again.
 */
#pragma once

// The exam screens in a router of their own over "/", as the route table builds them.
#include "exam_fixture.h"

#include "features/exam_management/exam_management_screens.h"
#include "features/exam_management/presentation/exam_management_page.h"
#include "features/exam_management/presentation/exam_marks_page.h"
#include "kit/router.h"
#include "shared/widgets/app_snack_bar.h"

#include "support/open_dialogs.h"
#include "support/window_util.h"

#include <QSize>

#include <memory>

namespace exam_test {

class ExamPagesTest : public ExamTest {
 protected:
  // The window shows the router's view, so it goes first. Both must be gone before the base tears
  // down, because the route builders reach into its container.
  void TearDown() override {
    deleteOpenDialogs();
    window.reset();
    router.reset();
    drainEvents();
    ExamTest::TearDown();
  }

  // Shows `location` (with `extra`) at `size`; gives the page on top.
  QWidget* open(const QString& location, const QVariant& extra = {}, QSize size = {1280, 720}) {
    window.reset();
    router.reset();
    drainEvents();
    kit::RouterConfig config;
    config.routes.push_back(
        kit::Route{.path = "/", .builder = [](const kit::RouterState&) { return new QWidget; }});
    for (const AppScreen& screen : examManagementScreens()) {
      // The builder copies `build`, so the route does not hang on the loop's reference to the
      // screen.
      config.routes.push_back(
          kit::Route{.path = screen.path, .builder = [this, build = screen.build](const kit::RouterState& s) {
                       return build(*container, s);
                     }});
    }
    router = std::make_shared<kit::AppRouter>(std::move(config));
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), size.width(), size.height());
    router->push(location, extra);
    drainEvents();
    return router->currentPage();
  }
  ExamManagementPage* openList(QSize size = {1280, 720}) {
    // Null when another page is on top, so callers assert the result first.
    return qobject_cast<ExamManagementPage*>(open("/exams", {}, size));
  }
  ExamMarksPage* openMarks(const SchoolExam& exam, QSize size = {1280, 720}) {
    return qobject_cast<ExamMarksPage*>(open("/exam_marks", QVariant::fromValue(exam), size));
  }

  QString snack() const {
    AppSnackBar* bar = window ? AppSnackBar::current(window.get()) : nullptr;
    return bar && bar->isVisible() ? bar->text() : QString();
  }
  // Unlike snack(), this reads a hidden bar too; with no bar the colour is invalid.
  QColor snackColour() const {
    AppSnackBar* bar = window ? AppSnackBar::current(window.get()) : nullptr;
    return bar ? bar->background() : QColor();
  }

  // The exam of the marks tests: "Unit Test 1", Science, out of 50, with students Asha and Ravi.
  SchoolExam unitTest() {
    putExam("e1", examFields("Unit Test 1", kit::LocalDateTime(2026, 3, 5), 50));
    return SchoolExam::fromFirestore("e1", await(db().doc("schools/s1/exams/e1").get()).data());
  }

  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

}  // namespace exam_test

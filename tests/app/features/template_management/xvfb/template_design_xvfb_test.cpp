// Pictures of the designer with the transfer-certificate starter (a field selected) and of its preview
// in both languages at 1280x720 and on the smart board's 1920x1080, for a person to look at (set
// LUMORA_SCREENS_DIR to keep them); each is checked for cut text too.
#include "../template_design_fixture.h"

#include "features/template_management/data/starter/template_starter_layouts.h"
#include "plugins/study_pdf_viewer/qt_pdf_page_view.h"

#include "support/cut_text.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

using namespace template_design_test;

namespace {

class TemplateDesignPictures : public TemplateDesignTest {
 protected:
  void SetUp() override {
    TemplateDesignTest::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
  std::unique_ptr<engine::StudyPdfViewer> makePdfViewer() override {
    return std::make_unique<plugins::QtStudyPdfViewer>();
  }
  void picture(const QString& name, const ScreenShot& shot) {
    waitForEasing();
    QWidget* shown = routed.window();
    ASSERT_TRUE(shown);
    EXPECT_EQ(settledCutTexts(shown), QStringList()) << name.toStdString();
    EXPECT_FALSE(savePicture(*shown, "templates/" + name + "_" + shot.suffix()).isEmpty());
  }
};

}  // namespace

TEST_F(TemplateDesignPictures, DesignerAndPreview) {
  const DocumentTemplate starter =
      TemplateStarterLayouts::applyStarter(blank(DocumentTemplateType::transferCertificate));
  forEachScreenShot([&](const ScreenShot& shot) {
    TemplateDesignerPage* designer = openDesigner(starter, shot.windowSize());
    ASSERT_TRUE(designer);
    designer->select(starter.fields.at(3).id);
    picture("designer_tc", shot);
    designer->openPreview();
    drainEvents();
    auto* preview = qobject_cast<DocumentPreviewPage*>(routed.router()->currentPage());
    ASSERT_TRUE(preview);
    spinUntil([preview] { return !preview->isLoading(); }, 20000);
    drainEvents(300);
    picture("preview_tc", shot);
  });
}

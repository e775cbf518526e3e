// The template designer's editing, saving and background, and the document preview it opens, over the
// embedded cloud as a principal of s1.
#include "template_design_fixture.h"

#include "core/routing/presentation/app_screens.h"
#include "features/template_management/data/starter/template_starter_layouts.h"
#include "features/template_management/data/template_firestore_service.h"
#include "features/template_management/domain/template_tag_resolver.h"
#include "features/template_management/presentation/template_canvas.h"
#include "features/template_management/template_management_screens.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSlider>
#include <QTest>

using namespace template_design_test;
using T = DocumentTemplateType;
using Tool = TemplateDesignerPage::Tool;

namespace {

// Adds two lookups to the shared fixture: one for a control on the page, one for a stored
// template. A test drives the page, then compares its working copy with what the server holds, so
// an edit that never left the page cannot pass for a saved one.
class TemplateDesignerTest : public TemplateDesignTest {
 protected:
  // The search goes through the whole widget tree under the page and gives null when no widget has
  // both this type and this object name.
  template <class W>
  static W* child(QWidget* page, const char* name) {
    return page->findChild<W*>(QString::fromLatin1(name));
  }
  // The read goes to the server side of the embedded cloud, past the page and its service.
  cloud::Map storedTemplate(const QString& id) {
    return await(cloudApp->serverFirestore().doc("schools/s1/document_templates/" + id).get()).data();
  }
};

// The y of a new field depends on how many fields the template already has. The expected values
// fit a start of 0.1 and a step of 0.05 for each existing field, held at 0.94 near the foot of the
// page.
TEST_F(TemplateDesignerTest, NewFieldsStepDownAndStayOnThePage) {
  struct Case {
    const char* what;
    DocumentTemplate tmpl;
    // Expected top of the new field, as a fraction of the page height.
    double y;
  };
  DocumentTemplate nine = blank(T::studentIdCardFront);
  // The nine fields share one default position, so the expected 0.55 follows from their number,
  // 0.1 + 9 × 0.05, and not from where they lie.
  for (int i = 0; i < 9; ++i) nine.fields << TemplateField{.id = QString("f%1").arg(i)};
  DocumentTemplate starter = TemplateStarterLayouts::applyStarter(blank(T::transferCertificate));
  // With 28 fields the plain step would give 0.1 + 28 × 0.05 = 1.5, far off the page. If the
  // starter shrank much, the last case would no longer test the cap.
  ASSERT_EQ(starter.fields.size(), 28);
  const Case cases[] = {{"empty", blank(T::studentIdCardFront), 0.1},
                        {"tenth", nine, 0.55},
                        {"starter", starter, 1 - 0.06}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemplateDesignerPage* page = openDesigner(c.tmpl);
    ASSERT_TRUE(page);
    // isVisibleTo asks whether the panel would show if the page did, so the answer does not depend
    // on the window being on screen.
    EXPECT_FALSE(page->properties()->isVisibleTo(page));
    page->addField(Tool::text);
    const std::optional<TemplateField> field = page->selected();
    ASSERT_TRUE(field);
    // A new field is appended and becomes the selected one, so the last field and the selection
    // must be the same.
    EXPECT_EQ(page->working().fields.back().id, field->id);
    EXPECT_DOUBLE_EQ(field->x, 0.1);
    // The y is compared with a tolerance because a computed sum need not be the same double as the
    // literal 0.55.
    EXPECT_NEAR(field->y, c.y, 1e-9);
    EXPECT_EQ(field->mergeTag, TemplateTagResolver::tagsForType(c.tmpl.type).front());
    EXPECT_EQ(TemplateCanvas::boxText(*field), *field->mergeTag);
    EXPECT_TRUE(page->properties()->isVisibleTo(page));
  }
  // A box without a merge tag shows its kind, not its static text: "Principal" does not appear.
  EXPECT_EQ(TemplateCanvas::boxText(TemplateField{.staticText = QString("Principal")}), "text");
}

TEST_F(TemplateDesignerTest, DraggingAndSlidersKeepTheirLimits) {
  DocumentTemplate tmpl = TemplateStarterLayouts::applyStarter(blank(T::donationReceipt));
  TemplateDesignerPage* page = openDesigner(tmpl);
  ASSERT_TRUE(page);

  // A drag far past the corner brings the box to the right and top edges.
  page->addField(Tool::photo);
  const TemplateField photo = *page->selected();
  // dragged works on a field value alone: the move is in pixels, the result in page fractions. x
  // stops at 1 − width, which puts the right edge of the box at 1, and y stops at 0.
  const TemplateField far = TemplateCanvas::dragged(photo, {2000, -2000}, page->canvas()->pageRect().size());
  EXPECT_DOUBLE_EQ(far.x, 1 - photo.width);
  EXPECT_DOUBLE_EQ(far.y, 0);
  // The same with the mouse on the canvas, which moves the field without selecting it.
  TemplateCanvas* canvas = page->canvas();
  const QRectF pageRect = canvas->pageRect();
  // Page fractions become canvas pixels by scaling with the page size and adding the page's
  // corner. Aiming at the centre of the box keeps the press inside it after rounding.
  const QPoint start = (pageRect.topLeft() + QPointF((photo.x + photo.width / 2) * pageRect.width(),
                                                     (photo.y + photo.height / 2) * pageRect.height()))
                           .toPoint();
  // Another field is selected first, so a drag that wrongly selected the photo would show in the
  // check after the release.
  page->select(tmpl.fields.front().id);
  QTest::mousePress(canvas, Qt::LeftButton, {}, start);
  // Qt reports a drag as moves with no changed button and the left one among those held, so the
  // events are built by hand in that form.
  QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(40, 0)), canvas->mapToGlobal(QPointF(start + QPoint(40, 0))),
                   Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(canvas, &move);
  QMouseEvent further(QEvent::MouseMove, QPointF(start + QPoint(2000, -2000)),
                      canvas->mapToGlobal(QPointF(start + QPoint(2000, -2000))), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(canvas, &further);
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, start + QPoint(2000, -2000));
  EXPECT_EQ(page->selected()->id, tmpl.fields.front().id);
  // The photo was added last, so it is found at the back without relying on the selection.
  const TemplateField moved = page->working().fields.back();
  EXPECT_DOUBLE_EQ(moved.x, 1 - photo.width);
  EXPECT_DOUBLE_EQ(moved.y, 0);
  // A tap selects.
  const QPoint centre = (pageRect.topLeft() + QPointF((moved.x + moved.width / 2) * pageRect.width(),
                                                      (moved.y + moved.height / 2) * pageRect.height()))
                            .toPoint();
  // The centre was worked out again from the moved position. Press and release at one point make a
  // tap, which selects where the drag did not.
  QTest::mouseClick(canvas, Qt::LeftButton, {}, centre);
  EXPECT_EQ(page->selected()->id, moved.id);

  // The width slider changes the width only.
  auto* width = child<QSlider>(page, "designerWidth");
  // The slider counts thousandths of the page width: 300 stands for 0.3.
  width->setValue(300);
  EXPECT_DOUBLE_EQ(page->selected()->width, 0.3);
  EXPECT_DOUBLE_EQ(page->selected()->x, moved.x);

  // A starter field a whole page wide keeps that width until its slider moves.
  const auto full = std::find_if(tmpl.fields.cbegin(), tmpl.fields.cend(),
                                 [](const TemplateField& f) { return f.width >= 1; });
  // The case needs a field of full width, such as the receipt's footer image; without one there
  // would be nothing to select.
  ASSERT_NE(full, tmpl.fields.cend());
  page->select(full->id);
  // Moving the height slider must not write the width slider's position back into the field, or
  // the full width would be lost.
  child<QSlider>(page, "designerHeight")->setValue(100);
  EXPECT_DOUBLE_EQ(page->selected()->width, 1);
  width->setValue(500);
  EXPECT_DOUBLE_EQ(page->selected()->width, 0.5);
}

// A template may hold a colour the select box does not list. The box then has no value, and the
// field must keep its colour until a listed one is chosen.
TEST_F(TemplateDesignerTest, AColourOutsideTheChoicesStaysAndRemovingHidesTheProperties) {
  DocumentTemplate tmpl = blank(T::salarySlip);
  TemplateField note{.id = "note"};
  note.style.colorHex = "#555555";
  tmpl.fields << note;
  TemplateDesignerPage* page = openDesigner(tmpl);
  ASSERT_TRUE(page);
  page->select("note");
  auto* colour = child<SelectBox>(page, "designerColour");
  ASSERT_TRUE(colour);
  EXPECT_EQ(colour->value(), std::nullopt);
  // The font slider counts tenths: 200 gives a size of 20. The size change must carry the unlisted
  // colour along, as both belong to the same style.
  child<QSlider>(page, "designerFont")->setValue(200);
  EXPECT_EQ(page->selected()->style.colorHex, "#555555");
  EXPECT_DOUBLE_EQ(page->selected()->style.fontSize, 20);
  EXPECT_TRUE(colour->choose("#C62828"));
  EXPECT_EQ(page->selected()->style.colorHex, "#C62828");
  // The note is the only field, so removing it leaves nothing to select and the properties must
  // hide.
  page->removeSelected();
  EXPECT_TRUE(page->working().fields.isEmpty());
  EXPECT_FALSE(page->properties()->isVisibleTo(page));
}

TEST_F(TemplateDesignerTest, SavesUpdateOneDocumentAndKeepOneDefault) {
  DocumentTemplate other = blank(T::feeReceipt);
  other.isDefault = true;
  // The returned copy replaces the local one because the later lookup needs the id it was stored
  // under.
  other = await(read(templateFirestoreServiceProvider).saveTemplate(other, true));

  DocumentTemplate mine = blank(T::feeReceipt);
  mine.isDefault = true;
  TemplateDesignerPage* page = openDesigner(mine);
  ASSERT_TRUE(page);
  // A name of spaces is stored as an empty string, so the save trims it and does not refuse it.
  child<TextField>(page, "designerName")->setText("   ");
  // A QPointer turns null if the page is deleted, which lets the static save notice that while it
  // waits.
  await(TemplateDesignerPage::save(QPointer<TemplateDesignerPage>(page)));
  EXPECT_FALSE(page->isSaving());
  const QString id = page->working().id;
  ASSERT_FALSE(id.isEmpty());
  EXPECT_EQ(storedTemplate(id).value("name").toString(), "");
  EXPECT_TRUE(storedTemplate(id).value("isDefault").toBool());
  // Both templates are fee receipts, so saving the second as default must take the mark from the
  // first.
  EXPECT_FALSE(storedTemplate(other.id).value("isDefault").toBool());
  EXPECT_EQ(snack(page), "Saved");

  page->addField(Tool::qr);
  await(TemplateDesignerPage::save(QPointer<TemplateDesignerPage>(page)));
  EXPECT_EQ(page->working().id, id);
  // Two documents are the other template and this one. A third would mean that the second save had
  // made a copy and not updated the first.
  EXPECT_EQ(await(cloudApp->serverFirestore().collection("schools/s1/document_templates").get()).size(), 2);
  EXPECT_EQ(storedTemplate(id).value("fields").toArray().size(), 1);
}

TEST_F(TemplateDesignerTest, FailuresAreShownAndChangeNothing) {
  // A template id that is no path segment fails the save before anything is written.
  DocumentTemplate bad = blank(T::feeReceipt);
  // The slash would split the id into two path segments, so it cannot name one document.
  bad.id = "a/b";
  TemplateDesignerPage* page = openDesigner(bad);
  ASSERT_TRUE(page);
  page->addField(Tool::logo);
  // The copy is taken after the logo is added, so the comparison also shows that the unsaved edit
  // survives the failed save.
  const DocumentTemplate before = page->working();
  await(TemplateDesignerPage::save(QPointer<TemplateDesignerPage>(page)));
  EXPECT_FALSE(page->isSaving());
  EXPECT_EQ(page->working(), before);
  EXPECT_TRUE(snack(page).startsWith("Save failed: ")) << snack(page).toStdString();

  // No image picker on this device: the upload fails and the background stays.
  await(TemplateDesignerPage::uploadBackground(QPointer<TemplateDesignerPage>(page)));
  EXPECT_EQ(page->working().backgroundUrl, std::nullopt);
  // The earlier message began with "Save failed", so this prefix proves that the upload reported
  // its own failure.
  EXPECT_TRUE(snack(page).startsWith("Upload failed: ")) << snack(page).toStdString();
}

TEST_F(TemplateDesignerTest, PreviewShowsTheUnsavedTemplateWithSampleValues) {
  TemplateDesignerPage* designer = openDesigner(blank(T::studentIdCardFront));
  ASSERT_TRUE(designer);
  designer->addField(Tool::text);
  {
    // Until the render ends there is nothing to print or send (the render may already be done here
    // when the branding read and the fonts are at hand).
    DocumentPreviewPage loading(*container, {.tmpl = designer->working()});
    EXPECT_EQ(loading.offersActions(), !loading.isLoading() && !loading.pdfBytes().isEmpty());
  }
  designer->openPreview();
  auto* preview = qobject_cast<DocumentPreviewPage*>(routed.router()->currentPage());
  ASSERT_TRUE(preview);
  spinUntil([preview] { return !preview->isLoading(); }, 20000);
  // The message text is printed on failure because it holds the reason when a render gives no
  // bytes.
  ASSERT_FALSE(preview->pdfBytes().isEmpty()) << preview->messageText().toStdString();
  const MergeMap sample = TemplateTagResolver::sampleMergeData(T::studentIdCardFront);
  const QString tag = TemplateTagResolver::tagsForType(T::studentIdCardFront).front();
  // addField gave the field the first tag of the kind, so the sample value for that same tag must
  // appear in the PDF.
  EXPECT_TRUE(pdfText(preview->pdfBytes()).contains(TemplateTagResolver::resolve(tag, sample)));
  // No stored document means the preview drew the working copy without saving it first.
  EXPECT_EQ(await(cloudApp->serverFirestore().collection("schools/s1/document_templates").get()).size(), 0);
  EXPECT_TRUE(preview->offersActions());
  ASSERT_TRUE(pdfViewer->last());
  EXPECT_EQ(pdfViewer->last()->opened.size(), 1);

  // Download writes document.pdf, replacing the last one, and says where.
  for (int i = 0; i < 2; ++i) {
    await(DocumentPreviewPage::download(QPointer<DocumentPreviewPage>(preview)));
    const QString shown = snack(preview);
    ASSERT_TRUE(shown.startsWith("Saved: ")) << shown.toStdString();
    // The prefix "Saved: " is seven characters long; the rest is the path.
    const QString path = shown.mid(7);
    EXPECT_TRUE(QDir::isAbsolutePath(path));
    EXPECT_TRUE(path.endsWith("/document.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing the whole file on the second round shows that the old content was replaced and not
    // added to.
    EXPECT_EQ(file.readAll(), preview->pdfBytes());
  }
  await(DocumentPreviewPage::print(QPointer<DocumentPreviewPage>(preview)));
  EXPECT_EQ(printing->jobs, QStringList({"document.pdf"}));
}

TEST_F(TemplateDesignerTest, PreviewWithGivenValuesAndAFailedRender) {
  DocumentTemplate tmpl = blank(T::donationReceipt);
  tmpl.fields << TemplateField{.id = "donor", .mergeTag = QString("{{donor_name}}"), .width = 0.8};
  MergeMap values;
  values.set("{{donor_name}}", "Kavya Demo Donor");
  DocumentPreviewPage* page = openPreview({.tmpl = tmpl, .mergeData = values, .fileName = "Demo.pdf"});
  ASSERT_TRUE(page);
  // The bytes are read without a wait, so openPreview must return only once the render has ended.
  EXPECT_TRUE(pdfText(page->pdfBytes()).contains("Kavya Demo Donor"));

  // A barcode text outside printable ASCII fails the render: the error shows and no action is offered.
  DocumentTemplate broken = blank(T::studentIdCardFront);
  broken.fields << TemplateField{.id = "code", .kind = TemplateFieldKind::barcode, .mergeTag = QString("{{x}}")};
  MergeMap bad;
  bad.set("{{x}}", "अ");
  page = openPreview({.tmpl = broken, .mergeData = bad});
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->pdfBytes().isEmpty());
  EXPECT_FALSE(page->messageText().isEmpty());
  EXPECT_FALSE(page->offersActions());
}

// The designer needs a template as the route's extra value. sendOn names the route to go to
// instead, or gives nullopt to let the designer open.
TEST_F(TemplateDesignerTest, TheDesignerIsReachedOnlyWithATemplate) {
  const std::vector<AppScreen> screens = templateManagementScreens();
  const auto designer = std::find_if(screens.cbegin(), screens.cend(),
                                     [](const AppScreen& s) { return s.path == "/template_designer"; });
  ASSERT_NE(designer, screens.cend());
  // No drawer entry leads here, since a drawer tap would bring no template along.
  EXPECT_TRUE(designer->drawer.empty());
  kit::RouterState state;
  state.path = "/template_designer";
  EXPECT_EQ(designer->sendOn(state), QString("/template_management"));
  state.extra = QVariant::fromValue(blank(T::feeReceipt));
  EXPECT_EQ(designer->sendOn(state), std::nullopt);
}

}  // namespace

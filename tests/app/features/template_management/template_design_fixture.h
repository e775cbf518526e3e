#pragma once

// The template designer and the document preview on the app test device, signed in as a principal of
// "s1", with a fake PDF viewer (unless a test shows the real one) and a printer that keeps its jobs;
// each page is shown by itself in a router that also holds the preview.
#include "core/platform/app_plugins.h"
#include "core/theme/app_fonts.h"
#include "engine/plugin_registry.h"
#include "engine/plugins/printing.h"
#include "features/template_management/presentation/document_preview_page.h"
#include "features/template_management/presentation/template_designer_page.h"
#include "shared/widgets/app_snack_bar.h"

#include "support/app_test_device.h"
#include "support/fake_pdf_viewer.h"
#include "support/routed_window.h"

#include <poppler-qt6.h>

#include <memory>

namespace template_design_test {

using namespace lumora::test;

class KeptPrinting final : public engine::Printing {
 public:
  void printPdf(const QString& jobName, const QByteArray&, std::function<void(bool)> done) override {
    jobs << jobName;
    done(true);
  }
  QStringList jobs;
};

class TemplateDesignTest : public AppTestDevice {
 protected:
  void SetUp() override {
    registry.registrarForPlugin("study_pdf_viewer").addPlugin(makePdfViewer());
    auto printer = std::make_unique<KeptPrinting>();
    printing = printer.get();
    registry.registrarForPlugin("printing").addPlugin(std::move(printer));
    AppTestDevice::SetUp();
    AppFonts::ensureLoaded();
    AppLocale::setHindi(false);
    actAs("principal", "s1");
  }
  void TearDown() override {
    routed.close();
    AppTestDevice::TearDown();
  }
  virtual std::unique_ptr<engine::StudyPdfViewer> makePdfViewer() {
    auto viewer = std::make_unique<FakeStudyPdfViewer>();
    pdfViewer = viewer.get();
    return viewer;
  }
  std::vector<kit::Override> extraOverrides() override {
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&registry))};
  }

  static DocumentTemplate blank(DocumentTemplateType type) {
    DocumentTemplate t;
    t.schoolId = "s1";
    t.type = type;
    t.name = "Mine";
    return t;
  }

  // The page in a router of its own that also holds the preview, the designer's next page.
  QWidget* openIn(const QString& path, const QVariant& extra, QSize size) {
    auto preview = [this](const kit::RouterState& s) { return DocumentPreviewPage::fromRoute(*container, s); };
    if (path == "/document_preview") return routed.open(path, preview, size, extra);
    return routed.open(
        path, [this](const kit::RouterState& s) { return TemplateDesignerPage::fromRoute(*container, s); }, size,
        extra, {kit::Route{.path = "/document_preview", .builder = preview}});
  }
  TemplateDesignerPage* openDesigner(const DocumentTemplate& tmpl, QSize size = {1280, 720}) {
    return qobject_cast<TemplateDesignerPage*>(openIn("/template_designer", QVariant::fromValue(tmpl), size));
  }
  DocumentPreviewPage* openPreview(const DocumentPreviewArgs& args, QSize size = {1280, 720}) {
    auto* page = qobject_cast<DocumentPreviewPage*>(openIn("/document_preview", QVariant::fromValue(args), size));
    if (page) spinUntil([page] { return !page->isLoading(); }, 20000);
    return page;
  }

  static QString pdfText(const QByteArray& bytes) {
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(bytes);
    if (!doc || doc->numPages() < 1) return {};
    return doc->page(0)->text(QRectF());
  }
  static QString snack(const QWidget* context) {
    AppSnackBar* bar = AppSnackBar::current(context);
    return bar ? bar->text() : QString();
  }

  engine::PluginRegistry registry;
  FakeStudyPdfViewer* pdfViewer = nullptr;
  KeptPrinting* printing = nullptr;
  RoutedWindow routed;
};

}  // namespace template_design_test

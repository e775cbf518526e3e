/*
 * Gives the page tests a running screen to act on. SetUp puts a fake file selector and a fake PDF
 * viewer into a plugin registry, and extraOverrides hands that registry to the app's providers. A
 * test signs in, stores the templates it needs and calls open, which builds the page in a router
 * and waits for its loading mark to go. The outcome is then read from the screen through the snack
 * bar, list and visibility helpers, or from the server side of the cloud.
 */
#pragma once

// The template management page on the app test device over the embedded cloud, in a router that also
// holds the designer, the preview and the school selection, with an image picker whose answer each test
// sets and a fake PDF viewer.
#include "features/template_management/presentation/template_management_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/platform/app_plugins.h"
#include "core/theme/app_fonts.h"
#include "engine/plugin_registry.h"
#include "features/template_management/presentation/document_preview_page.h"
#include "features/template_management/presentation/template_designer_page.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/page_message.h"

#include "support/app_test_device.h"
#include "support/fake_file_selector.h"
#include "support/fake_pdf_viewer.h"
#include "support/open_dialogs.h"
#include "support/routed_window.h"

#include <QTemporaryDir>

#include <algorithm>

namespace template_management_test {

using namespace lumora::test;

class TemplateManagementPageTest : public AppTestDevice {
 protected:
  void SetUp() override {
    auto selector = std::make_unique<FakeFileSelector>();
    // The raw pointer is taken before the move. The registry owns the selector afterwards, and the
    // pointer serves only to set its next answer.
    picker = selector.get();
    registry.registrarForPlugin("file_selector").addPlugin(std::move(selector));
    registry.registrarForPlugin("study_pdf_viewer").addPlugin(std::make_unique<FakeStudyPdfViewer>());
    // The fakes are registered before the base set-up, so whatever it builds from the overrides
    // already finds them.
    AppTestDevice::SetUp();
    AppFonts::ensureLoaded();
    AppLocale::setHindi(false);
  }
  // Dialogs go first, then the router with its pages, and last the device they run on.
  void TearDown() override {
    deleteOpenDialogs();
    routed.close();
    AppTestDevice::TearDown();
  }
  std::vector<kit::Override> extraOverrides() override {
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&registry))};
  }

  // Members not named here keep their defaults. Writing an id again replaces the earlier document.
  void putTemplate(const QString& id, DocumentTemplateType type, const QString& name = "Mine") {
    DocumentTemplate t;
    t.schoolId = "s1";
    t.type = type;
    t.name = name;
    await(cloudApp->serverFirestore().doc("schools/s1/document_templates/" + id).set(t.toFirestore()));
  }
  // Gives nullopt for a missing document, which tells a deleted template from an empty one.
  std::optional<cloud::Map> storedTemplate(const QString& id) {
    const cloud::DocumentSnapshot snap =
        await(cloudApp->serverFirestore().doc("schools/s1/document_templates/" + id).get());
    if (!snap.exists()) return std::nullopt;
    return snap.data();
  }

  // The page in a router that also holds the designer, the preview and the school selection.
  TemplateManagementPage* open(std::optional<DocumentTemplateType> filter = std::nullopt, QSize size = {1280, 720}) {
    QVariant extra;
    // The kind travels as the route's extra value; an empty extra means no filter.
    if (filter) extra = QVariant::fromValue(*filter);
    auto plain = [](const kit::RouterState&) { return new QWidget; };
    auto* page = qobject_cast<TemplateManagementPage*>(routed.open(
        "/template_management",
        [this](const kit::RouterState& s) { return TemplateManagementPage::fromRoute(*container, s); }, size, extra,
        {kit::Route{.path = "/template_designer",
                    .builder = [this](const kit::RouterState& s) { return TemplateDesignerPage::fromRoute(*container, s); }},
         kit::Route{.path = "/document_preview",
                    .builder = [this](const kit::RouterState& s) { return DocumentPreviewPage::fromRoute(*container, s); }},
         kit::Route{.path = "/school_select", .builder = plain}, kit::Route{.path = "/bulk_documents", .builder = plain}}));
    // The wait ends when the loading mark is either gone or hidden, as a hidden one may still be
    // in the widget tree.
    if (page) spinUntil([page] { return !page->findChild<QWidget*>("templatesLoading") ||
                                        !page->findChild<QWidget*>("templatesLoading")->isVisible(); });
    return page;
  }
  static QString snack(const QWidget* context) {
    AppSnackBar* bar = AppSnackBar::current(context);
    return bar ? bar->text() : QString();
  }
  static bool shows(const QWidget* page, const char* name) {
    // A list rebuilt after a change leaves its old rows until they are deleted, hidden.
    const QList<QWidget*> found = page->findChildren<QWidget*>(QString::fromLatin1(name));
    return std::any_of(found.cbegin(), found.cend(), [](const QWidget* w) { return w->isVisible(); });
  }
  // A message that exists but is hidden counts as none.
  static QString listMessage(const QWidget* page) {
    auto* text = page->findChild<PageMessage*>("templatesMessage");
    return text && text->isVisible() ? text->text() : QString();
  }

  engine::PluginRegistry registry;
  FakeFileSelector* picker = nullptr;
  RoutedWindow routed;
  QTemporaryDir folder;
};

}  // namespace template_management_test

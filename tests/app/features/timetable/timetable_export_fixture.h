/*
 * Runs the builder's print action against a fake printer. The fake sits in a plugin registry
 * handed to the page through a provider override, and tests reach it through a plain pointer to
 * see its jobs and close its dialog. Teardown ends what a test left open and restores the fonts if
 * it broke them.
 */
#pragma once

// The timetable builder with a print dialog that stays open until a test closes it, for the page's
// print and export actions.
#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "shared/widgets/app_snack_bar.h"

#include "export/printed_pdf.h"
#include "support/fake_printing.h"
#include "timetable_builder_fixture.h"

#include <memory>

namespace timetable_builder_test {

class TimetableExportFixture : public TimetableBuilderFixture {
 protected:
  void SetUp() override {
    TimetableBuilderFixture::SetUp();
    timetable_export_test::loadPrintFonts();
  }
  void TearDown() override {
    // An open dialog would keep the print action waiting, so it is answered and its events run
    // before the base fixture goes.
    if (printer) printer->close(false);
    drainEvents();
    TimetableBuilderFixture::TearDown();
    if (m_fontsBroken) {
      // The font service is shared by the whole process, so broken sources would carry over into
      // later tests.
      PdfFontService::resetForTesting(PdfFontService::defaultSources());
      timetable_export_test::loadPrintFonts();
    }
  }
  std::vector<kit::Override> extraOverrides() override {
    // Built once, so a repeated call keeps the same fake behind `printer`.
    if (!m_registry) {
      m_registry = std::make_unique<engine::PluginRegistry>();
      auto fake = std::make_unique<FakePrinting>();
      // Taken before the move gives the fake away; `printer` does not own it.
      printer = fake.get();
      m_registry->registrarForPlugin("printing").addPlugin(std::move(fake));
    }
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(m_registry.get()))};
  }
  void breakFonts() {
    m_fontsBroken = true;
    PdfFontService::resetForTesting(timetable_export_test::brokenFontSources());
  }
  // Runs events until the page's action has ended.
  static bool settled(AutoTimetableBuilderPage* page) {
    return spinUntil([page] { return !page->busy(); }, 10000);
  }
  AppSnackBar* snack() const { return AppSnackBar::current(window.get()); }

  FakePrinting* printer = nullptr;

 private:
  std::unique_ptr<engine::PluginRegistry> m_registry;
  bool m_fontsBroken = false;
};

}  // namespace timetable_builder_test

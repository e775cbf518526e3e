#pragma once

// A device for the e-book screens: a picker that answers what the test sets, a PDF viewer (the fake
// one, or the real page-stack view for pictures), textbook PDFs in a fresh folder and a window to show
// pages in.
#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "plugins/study_pdf_viewer/poppler_text_reader.h"
#include "features/smart_ebook/presentation/book_index_manager_page.h"
#include "features/smart_ebook/presentation/book_reader_page.h"
#include "shared/widgets/app_button.h"

#include "book_pdf_fixture.h"
#include "support/app_test_device.h"
#include "support/fake_file_selector.h"
#include "support/fake_pdf_viewer.h"

#include <QDir>
#include <QPointer>
#include <QtTest/QTest>

#include <memory>

namespace ebook_test {

class EbookPageTest : public lumora::test::AppTestDevice {
 protected:
  // The real viewer instead of the fake one (set before SetUp).
  virtual std::unique_ptr<engine::StudyPdfViewer> makeViewer() {
    auto fake = std::make_unique<lumora::test::FakeStudyPdfViewer>();
    fakeViewer = fake.get();
    return fake;
  }

  std::vector<kit::Override> extraOverrides() override {
    if (!m_registry) {
      m_registry = std::make_unique<engine::PluginRegistry>();
      auto picker = std::make_unique<lumora::test::FakeFileSelector>();
      files = picker.get();
      m_registry->registrarForPlugin("file_selector").addPlugin(std::move(picker));
      m_registry->registrarForPlugin("study_pdf_viewer").addPlugin(makeViewer());
      // Books are indexed with the real text reader.
      m_registry->registrarForPlugin("study_pdf_viewer").addPlugin(std::make_unique<plugins::PopplerPdfTextReader>());
    }
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(m_registry.get()))};
  }

  void SetUp() override {
    AppTestDevice::SetUp();
    loadBookFonts();
    dir = lumora::test::freshDir(QStringLiteral("ebook-pages"));
  }

  void TearDown() override {
    // Detections still running end before the services they use.
    lumora::test::spinUntil([this] { return !manager || !manager->isDetecting(); }, 20000);
    window.reset();
    lumora::test::drainEvents();
    AppTestDevice::TearDown();
  }

  BookIndexManagerPage* openManager(int width = 1280, int height = 720) {
    manager = new BookIndexManagerPage(*container);
    window = lumora::test::showInWindow(manager, width, height);
    lumora::test::drainEvents();
    return manager;
  }

  BookReaderPage* openReader(const BookIndex& index, int chapterNo, int width = 1280, int height = 720) {
    if (!window) {
      window = std::make_unique<QWidget>();
      window->resize(width, height);
      window->show();
    }
    reader = BookReaderPage::open(window.get(), *container, index, chapterNo);
    lumora::test::drainEvents();
    return reader;
  }

  lumora::test::FakePdfPageView* view() const { return fakeViewer ? fakeViewer->last() : nullptr; }

  // Five chapters; chapter 3 runs from page 41 to page 60.
  static BookIndex fiveChapters(const QString& pdfPath = QStringLiteral("/books/vasant.pdf")) {
    return {.className = "Class_8",
            .subject = "Hindi",
            .book = "Vasant",
            .pdfPath = pdfPath,
            .pageCount = 100,
            .pdfSize = 1000,
            .chapters = {{1, "ध्वनि", 1, 20},
                         {2, "लाख की चूड़ियाँ", 21, 40},
                         {3, "बस की यात्रा", 41, 60},
                         {4, "दीवानों की हस्ती", 61, 80},
                         {5, "चिट्ठियों की अनूठी दुनिया", 81, 100}},
            .detectedBy = "bookmarks"};
  }

  QString bookPath(const QString& name, const BookSpec& spec) { return writeBook(QDir(dir).filePath(name), spec); }

  static void click(AppButton* button) { QTest::mouseClick(button->button(), Qt::LeftButton); }

  lumora::test::FakeFileSelector* files = nullptr;
  lumora::test::FakeStudyPdfViewer* fakeViewer = nullptr;
  QString dir;
  std::unique_ptr<QWidget> window;
  QPointer<BookIndexManagerPage> manager;
  QPointer<BookReaderPage> reader;

 private:
  std::unique_ptr<engine::PluginRegistry> m_registry;
};

}  // namespace ebook_test

#pragma once

// An e-book lesson view in a window, over the app test device, the fake clock, the fake media engine
// (its clips play on that clock) and the fake PDF viewer; packs are written here as JSON files.
#include "core/navigation/app_bar_actions.h"
#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "features/ai_teaching/presentation/concept_quiz_dialog.h"
#include "features/ebook_ai_teach/presentation/ebook_ai_teach_widget.h"
#include "features/ebook_ai_teach/presentation/ebook_lesson_body.h"
#include "features/ebook_ai_teach/presentation/lesson_player.h"
#include "kit/clock.h"
#include "plugins/study_pdf_viewer/poppler_text_reader.h"
#include "shared/widgets/action_button.h"
#include "shared/widgets/app_text.h"
#include "support/app_test_device.h"
#include "support/fake_media_engine.h"
#include "support/fake_pdf_viewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QUuid>

#include <chrono>
#include <memory>

namespace ebook_test {

using namespace std::chrono_literals;
using lumora::test::drainEvents;

class EbookViewFixture : public lumora::test::AppTestDevice {
 protected:
  std::vector<kit::Override> extraOverrides() override {
    if (!m_registered) {
      m_registered = true;
      auto engine = std::make_unique<lumora::test::FakeMediaEngine>();
      media = engine.get();
      m_registry.registrarForPlugin("media_engine").addPlugin(std::move(engine));
      auto pdf = std::make_unique<lumora::test::FakeStudyPdfViewer>();
      pdfViewer = pdf.get();
      m_registry.registrarForPlugin("study_pdf_viewer").addPlugin(std::move(pdf));
      // Pages are followed with the real text reader.
      m_registry.registrarForPlugin("study_pdf_viewer").addPlugin(std::make_unique<plugins::PopplerPdfTextReader>());
    }
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry))};
  }
  void TearDown() override {
    closeDialogs();
    window.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }

  // A chapter folder with its PDF path and an "ai_pack" of `segments` (JSON objects); `voiced` audio
  // files are made (as bytes the fake engine plays for `seconds`), and `practice` is the quiz bank's file.
  QString writePack(const QStringList& segments, const QStringList& voiced = {}, const QString& practice = {},
                    double seconds = 1.0) {
    const QString chapter = lumora::test::freshDir("books/" + QUuid::createUuid().toString(QUuid::Id128));
    const QString pack = chapter + "/ai_pack";
    QDir().mkpath(pack + "/audio");
    write(pack + "/teacher_script.json", "{\"segments\": [" + segments.join(",") + "]}");
    if (!practice.isEmpty()) write(pack + "/practice_engine.json", practice);
    for (const QString& name : voiced) {
      write(pack + "/audio/" + name, "mp3");
      media->durations.insert(pack + "/audio/" + name, seconds);
    }
    return chapter + "/chapter.pdf";
  }
  static void write(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text.toUtf8());
  }
  // Concepts named `names`, one voiced explanation each, and a one-question quiz for each.
  QString conceptsPack(const QStringList& names, double seconds = 1.0) {
    QStringList segments;
    QStringList voiced;
    QStringList sets;
    for (int i = 0; i < names.size(); ++i) {
      segments << QString(R"({"concept": "%1", "say": "%1 is taught here।"})").arg(names[i]);
      voiced << LessonPack::audioFileName(i + 1, BeatKind::explain);
      sets << QString(R"({"concept": "%1", "easy": [{"q": "What is %1?", "a": "It is %1."}]})").arg(names[i]);
    }
    return writePack(segments, voiced, "{\"sets\": [" + sets.join(",") + "]}", seconds);
  }

  EbookAiTeachWidget* open(const QString& pdf, EbookAiTeachOptions options = {}, QSize size = {1280, 720},
                           const QString& title = "Light and Shadow") {
    auto* view = new EbookAiTeachWidget(*container, pdf, title, std::move(options));
    window = lumora::test::showInWindow(view, size.width(), size.height());
    drainEvents();
    return view;
  }

  // Moves the clock on `by`, `step` at a time, letting woken coroutines and posted steps run.
  void run(std::chrono::milliseconds by, std::chrono::milliseconds step = 10ms) {
    for (auto done = 0ms; done < by; done += step) {
      fake.clock.advance(step);
      drainEvents(2);
    }
  }
  // Runs until `done` holds, at most `limit` of clock time.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    for (auto spent = 0ms; spent < limit; spent += 10ms) {
      if (done()) return true;
      run(10ms);
    }
    return done();
  }

  static QuizDialog* quiz() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<QuizDialog*>(w); d && d->isVisible()) return d;
    }
    return nullptr;
  }
  // The chapter summary on screen, or null.
  static QWidget* summary() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<QDialog*>(w) && w->isVisible() && w->findChild<QWidget*>("summaryScore")) return w;
    }
    return nullptr;
  }
  static int summariesShown() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<QDialog*>(w) && w->isVisible() && w->findChild<QWidget*>("summaryScore")) ++n;
    }
    return n;
  }
  // Waits out the thinking time of each question and marks it.
  void answer(QuizDialog* d, const QList<bool>& marks) {
    for (const bool right : marks) {
      run(10s, 500ms);
      ASSERT_TRUE(d->showAnswerButton()->isEnabled());
      QTest::mouseClick(d->showAnswerButton(), Qt::LeftButton);
      drainEvents();
      QTest::mouseClick(right ? d->rightButton() : d->revisionButton(), Qt::LeftButton);
      drainEvents();
    }
  }
  static void skip(QuizDialog* d) {
    QTest::mouseClick(d->skipButton(), Qt::LeftButton);
    drainEvents();
  }
  static void closeDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    }
    drainEvents();
  }
  static void play(EbookAiTeachWidget* view) {
    view->playOrPause();
    drainEvents();
  }

  kit::ScopedFakeClock fake;
  lumora::test::FakeMediaEngine* media = nullptr;
  lumora::test::FakeStudyPdfViewer* pdfViewer = nullptr;
  std::unique_ptr<QWidget> window;

 private:
  engine::PluginRegistry m_registry;
  bool m_registered = false;
};

}  // namespace ebook_test

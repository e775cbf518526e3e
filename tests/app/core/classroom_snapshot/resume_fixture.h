#pragma once

// The classroom snapshots over the app test device: a signed-in teacher of a class, the runtime link
// set by hand with a recording stand-in for the runtime's commands, and the process clock faked.
#include "core/auth/session/auth_session_notifier.h"
#include "core/classroom_snapshot/registries/current_chapter_registry_notifier.h"
#include "core/classroom_snapshot/runtime/chapter_runtime_link.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "support/app_test_device.h"

#include <QStringList>

#include <memory>

namespace resume_test {

using namespace std::chrono_literals;
using lumora::test::await;

// Records the commands in order ("speed 1.5", "play").
class RecordingRuntimeControl final : public ChapterRuntimeControl {
 public:
  explicit RecordingRuntimeControl(QStringList& calls) : m_calls(calls) {}
  QCoro::Task<> setSpeed(double rate) override {
    m_calls.append(QStringLiteral("speed ") + QString::number(rate));
    co_return;
  }
  QCoro::Task<> play() override {
    m_calls.append(QStringLiteral("play"));
    co_return;
  }

 private:
  QStringList& m_calls;
};

inline std::shared_ptr<const LoadedChapterPackage> packageOf(const QString& className, const QString& subject,
                                                             const QString& chapter) {
  return std::make_shared<const LoadedChapterPackage>(
      QString(64, u'c'), QStringLiteral("/cache/pkg"),
      PkgMetadata{.className = className, .subject = subject, .chapter = chapter}, QList<PkgWord>{},
      QList<PkgSentence>{}, QList<PkgParagraph>{}, QList<PkgFormula>{}, QList<PkgDiagram>{},
      QHash<QString, PkgSentenceTiming>{});
}

class ResumeFixture : public lumora::test::AppTestDevice {
 protected:
  // A teacher account of `className` signed in; its uid.
  QString signInTeacher(const QString& className = QStringLiteral("Class 8"),
                        const QString& role = QStringLiteral("teacher"),
                        const QString& email = QStringLiteral("ravi@school.in")) {
    const QString uid = addAccount(email, QStringLiteral("secret1"), role);
    if (!className.isEmpty())
      await(cloudApp->serverFirestore().doc("users/" + uid).set(cloud::Map{{"className", className}}, cloud::SetOptions::merged()));
    EXPECT_EQ(await(read(authSessionProvider).signIn(email, QStringLiteral("secret1"))), std::nullopt);
    return uid;
  }

  ChapterRuntimeLink& link() { return read(chapterRuntimeLinkProvider); }
  // Attaches the recording commands to the link, as a running runtime would.
  void attachRecordingRuntime() { link().attach(std::make_unique<RecordingRuntimeControl>(runtimeCalls)); }
  void openChapter(const QString& pkg = QStringLiteral("/content/light.chapterpkg"),
                   const QString& pdf = QStringLiteral("/content/light.pdf")) {
    read(currentChapterRegistryProvider).set(pkg, pdf);
  }

  kit::Box& settingsBox() { return kit::BoxStore::instance().box(QStringLiteral("settings")); }
  QString stored(const QString& key) { return settingsBox().get(key).toString(); }
  void advance(std::chrono::milliseconds by) {
    clock.clock.advance(by);
    lumora::test::drainEvents(2);
  }

  kit::ScopedFakeClock clock;
  QStringList runtimeCalls;
};

}  // namespace resume_test

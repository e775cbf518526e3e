/*
 * Sets up what the exam tests share and gives them short ways to prepare and inspect it. SetUp
 * connects the fake picker and the model server, and the services under test are then read from
 * the container's providers. The put and doc helpers go to the server's database directly, past
 * those services, so a test can store data that the services would not write. Signing in is left
 * to the test, which picks the role and may store documents first.
 */
#pragma once

// Exams on the app test device: a signed-in teacher of school "s1", the exam and mark documents as
// stored, a file picker answered by the test, the model's loopback server and the stored files.
#include "app/core/storage/storage_fixture.h"

#include "core/platform/app_plugins.h"
#include "core/security/secure_settings_service.h"
#include "engine/plugin_registry.h"
#include "features/exam_management/data/exam_ai_service.h"
#include "features/exam_management/data/exam_firestore_service.h"

#include "support/fake_file_selector.h"
#include "support/model_api_replies.h"
#include "support/test_util.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace exam_test {

using namespace lumora::test;

class ExamTest : public StorageFixture {
 protected:
  // The endpoint and the picker are put in place before the base SetUp runs, so that what it
  // builds can already find them.
  void SetUp() override {
    deployment.generativeAiEndpoint = model.baseUrl();
    auto picker = std::make_unique<FakeFileSelector>();
    // The registry takes ownership in the next line. This plain pointer is kept so that tests can
    // set answers and read the requests.
    files = picker.get();
    registry.registrarForPlugin("file_selector").addPlugin(std::move(picker));
    StorageFixture::SetUp();
  }

  std::vector<kit::Override> extraOverrides() override {
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&registry))};
  }

  void signIn(const QString& role = "teacher") {
    addAccount("asha@s1.in", "secret1", role, "s1");
    // No value means that the sign-in worked. A failed ASSERT leaves this helper but not the
    // calling test, which runs on without a user.
    ASSERT_EQ(await(container->read(authSessionProvider).signIn("asha@s1.in", "secret1")), std::nullopt);
  }
  QString uid() { return container->read(currentUserProvider).uid; }

  void useKey(const QString& key = "k-secret-123") {
    await(read(secureSettingsServiceProvider).saveGeminiApiKey(key));
  }

  cloud::Firestore& db() { return cloudApp->serverFirestore(); }
  void putExam(const QString& id, cloud::Map fields, const QString& school = "s1") {
    await(db().doc("schools/" + school + "/exams/" + id).set(fields));
  }
  // An exam as the create dialog writes one.
  static cloud::Map examFields(const QString& title, const kit::LocalDateTime& day, double maxMarks = 50,
                               const QString& type = "unitTest") {
    // The schoolId is fixed, so a test that passes another school to putExam has to replace this
    // field itself.
    return {{"schoolId", "s1"},
            {"title", title},
            {"type", type},
            {"subject", "Science"},
            {"className", "Class_8"},
            {"maxMarks", maxMarks},
            {"examDate", cloud::Timestamp::fromMicros(day.toUtcMicros())}};
  }
  cloud::DocumentSnapshot markDoc(const QString& examId, const QString& studentId) {
    return await(db().doc("schools/s1/exams/" + examId + "/marks/" + studentId).get());
  }
  void putStudent(const QString& id, const QString& name) {
    await(db().doc("schools/s1/students/" + id)
              .set({{"name", name}, {"className", "Class_8"}, {"schoolId", "s1"}}));
  }

  // A file of `bytes` named `name` for the picker to hand over.
  QString pickFile(const QString& name, const QByteArray& bytes) {
    // The counter gives every pick a folder of its own, so two picks may use the same file name.
    const QString dir = freshDir("picked-" + QString::number(++m_picks));
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    files->answer = path;
    return path;
  }

  ExamFirestoreService& exams() { return read(examFirestoreServiceProvider); }
  ExamAiService& ai() { return read(examAiServiceProvider); }

  int m_picks = 0;
  engine::PluginRegistry registry;
  FakeFileSelector* files = nullptr;
  HttpTestServer model{
      [](const HttpRequestRecord&) { return modelAnswer("Shabash! Keep revising diagrams."); }};
};

}  // namespace exam_test

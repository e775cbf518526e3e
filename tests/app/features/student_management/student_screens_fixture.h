#pragma once

// The student list, form and ID card on the app test device, signed in to school "s1", with a fake PDF
// viewer and a printing kind that keeps what it is handed; each page is shown by itself in a router.
#include "core/auth/session/auth_session_notifier.h"
#include "core/database/sqlite/app_database.h"
#include "core/platform/app_plugins.h"
#include "core/theme/app_fonts.h"
#include "engine/plugin_registry.h"
#include "engine/plugins/printing.h"
#include "features/student_management/presentation/student_form_page.h"
#include "features/student_management/presentation/student_id_card_page.h"
#include "features/student_management/presentation/student_management_page.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_snack_bar.h"

#include "support/app_test_device.h"
#include "support/fake_pdf_viewer.h"
#include "support/routed_window.h"

#include "cloud/firestore.h"

#include <QApplication>
#include <QUuid>

#include <algorithm>
#include <memory>

namespace student_screens_test {

using namespace lumora::test;

// Both lists grow by one entry in each call, so jobs[i] and documents[i] belong to the same print.
class RecordingPrinting final : public engine::Printing {
 public:
  void printPdf(const QString& jobName, const QByteArray& pdf, std::function<void(bool)> done) override {
    jobs << jobName;
    documents << pdf;
    // Success is reported before printPdf returns, so the caller's callback runs inside its own
    // call and a test need not wait for a printer.
    done(true);
  }
  QStringList jobs;
  QList<QByteArray> documents;
};

inline const QString kSchool = QStringLiteral("s1");

class StudentScreensTest : public AppTestDevice {
 protected:
  void SetUp() override {
    registry.registrarForPlugin("study_pdf_viewer").addPlugin(makePdfViewer());
    auto printer = std::make_unique<RecordingPrinting>();
    // The raw pointer has to be taken before the move on the next line, which leaves `printer`
    // null; the registry side owns the object from then on.
    printing = printer.get();
    registry.registrarForPlugin("printing").addPlugin(std::move(printer));
    AppTestDevice::SetUp();
    AppFonts::ensureLoaded();
    AppLocale::setHindi(false);
  }
  void TearDown() override {
    // An open dialog is dismissed while its page still exists, and the window closes before the
    // device, because the pages were built with a reference to the container.
    closeDialogs();
    routed.close();
    AppTestDevice::TearDown();
  }
  // The fake viewer unless a test shows the real one.
  virtual std::unique_ptr<engine::StudyPdfViewer> makePdfViewer() {
    auto viewer = std::make_unique<FakeStudyPdfViewer>();
    // Set only here, so `pdfViewer` stays null in a subclass that overrides this method with
    // another viewer.
    pdfViewer = viewer.get();
    return viewer;
  }
  // Each test its own local database: a student one test saves is not queued in the next one's list.
  std::vector<kit::Override> extraOverrides() override {
    // AppPlugins receives the address of the fixture's own registry, not a copy, so the registry
    // must stay in place while the container uses it.
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&registry)),
            appDatabaseProvider.overrideWithValue(database)};
  }

  // An approved account of `role` in `school`, signed in.
  QString signIn(const QString& role, const QString& school = kSchool,
                 const QString& email = "asha@school.in") {
    const QString uid = addAccount(email, "secret1", role, school);
    // A sign-in without an error gives nullopt. This is an EXPECT because an ASSERT cannot be used
    // in a function that returns a value, so the uid comes back even after a failed sign-in.
    EXPECT_EQ(await(container->read(authSessionProvider).signIn(email, "secret1")), std::nullopt);
    return uid;
  }

  void addSchool(cloud::Map extra = {}) {
    cloud::Map doc{{"name", "Govt. Senior Secondary School Rampur"},
                   {"codePrefix", "GSS"},
                   {"village", "Rampur"},
                   {"district", "Sikar"},
                   {"state", "Rajasthan"},
                   {"pincode", "332001"},
                   {"principalName", "Meena Sharma"},
                   {"status", "active"}};
    for (const auto& [key, value] : extra) doc.insert(key, value);
    // The document goes under kSchool whatever school was given to signIn; awaiting the write
    // means a page opened next can already find it.
    await(cloudApp->serverFirestore().doc("schools/" + kSchool).set(doc));
  }

  // A student document written as the server would hold it.
  void addStudent(const QString& id, cloud::Map fields) {
    cloud::Map doc{{"schoolId", kSchool}, {"status", "approved"}, {"section", "A"}};
    for (const auto& [key, value] : fields) doc.insert(key, value);
    await(cloudApp->serverFirestore().doc("schools/" + kSchool + "/students/" + id).set(doc));
  }

  std::optional<cloud::Map> studentDoc(const QString& id) {
    const cloud::DocumentSnapshot snap =
        await(cloudApp->serverFirestore().doc("schools/" + kSchool + "/students/" + id).get());
    // nullopt tells a missing document apart from one that exists with no fields.
    if (!snap.exists()) return std::nullopt;
    return snap.data();
  }

  // The audit entries written, as (action, entity id).
  QList<QPair<QString, QString>> auditEntries() {
    QList<QPair<QString, QString>> out;
    const cloud::QuerySnapshot docs = await(cloudApp->serverFirestore().collection("audit_logs").get());
    for (const cloud::DocumentSnapshot& d : docs.docs())
      out << qMakePair(d.data().value("action").toString(), d.data().value("entityId").toString());
    // Sorting by action and then entity id makes comparisons independent of the order the query
    // returns; repeated entries are kept.
    std::sort(out.begin(), out.end());
    return out;
  }

  StudentManagementPage* openList(QSize size = {1280, 720}) {
    QWidget* page = routed.open(
        "/students",
        [this](const kit::RouterState& s) { return StudentManagementPage::fromRoute(*container, s); }, size,
        kSchool);
    auto* list = qobject_cast<StudentManagementPage*>(page);
    // The cast gives null if the router shows some other page, and then there is nothing to wait
    // for; callers must check the result.
    if (list) spinUntil([list] { return !list->isLoading(); });
    drainEvents();
    return list;
  }

  StudentFormPage* openForm(std::optional<StudentProfile> student = std::nullopt, QSize size = {1280, 720}) {
    QVariant extra = kSchool;
    // The route argument has two shapes: the bare school id opens an empty form, while a map with
    // the school id and the student opens it for editing.
    if (student) extra = QVariantMap{{"schoolId", kSchool}, {"student", QVariant::fromValue(*student)}};
    QWidget* page = routed.open(
        "/student_form",
        [this](const kit::RouterState& s) { return StudentFormPage::fromRoute(*container, s); }, size, extra);
    return qobject_cast<StudentFormPage*>(page);
  }

  StudentIdCardPage* openCard(const StudentProfile& student, QSize size = {1280, 720}) {
    QWidget* page = routed.open(
        "/student_id_card",
        [this](const kit::RouterState& s) { return StudentIdCardPage::fromRoute(*container, s); }, size,
        QVariantMap{{"schoolId", kSchool}, {"student", QVariant::fromValue(student)}});
    auto* card = qobject_cast<StudentIdCardPage*>(page);
    // The preview gets a much longer limit than the default wait, and the card is returned once
    // that wait ends.
    if (card) spinUntil([card] { return card->isPreviewReady(); }, 20000);
    return card;
  }

  static void closeDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      // Rejecting counts as a refusal, so whatever awaits the dialog resumes without a
      // confirmation; the drain below lets that code run.
      if (auto* d = qobject_cast<AppDialog*>(w); d && d->isVisible()) d->done(QDialog::Rejected);
    }
    drainEvents();
  }
  static QString snack(const QWidget* context) {
    // No bar and a bar with empty text both give an empty string.
    AppSnackBar* bar = AppSnackBar::current(context);
    return bar ? bar->text() : QString();
  }

  engine::PluginRegistry registry;
  // The UUID puts every fixture object's database in a folder of its own; Id128 writes it without
  // braces or hyphens.
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      freshDir("student-screens-" + QUuid::createUuid().toString(QUuid::Id128)) + "/tessaro.db");
  FakeStudyPdfViewer* pdfViewer = nullptr;
  RecordingPrinting* printing = nullptr;
  RoutedWindow routed;
};

}  // namespace student_screens_test

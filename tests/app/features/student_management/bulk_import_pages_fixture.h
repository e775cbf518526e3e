/*
 * Supplies generated CSV files, a signed-in user and an opened import page, so that a test can go
 * from file bytes to what the page shows. A test signs in, opens a page, calls pick() to set what
 * the fake file selector answers next, and then runs the page's own pick or import flow. The
 * selector reaches the app through the plugin registry, which is handed to the container together
 * with a fresh database. The remaining helpers read texts, tiles, snack bars and dialogs back from
 * the widgets by object name.
 */
#pragma once

// The student and personnel import pages on the app test device (school "s1", the embedded server's
// import handlers), with a file picker that hands over the files a test writes; each page is shown by
// itself in a router.
#include "core/auth/session/auth_session_notifier.h"
#include "core/database/sqlite/app_database.h"
#include "core/platform/app_plugins.h"
#include "core/theme/app_fonts.h"
#include "engine/plugin_registry.h"
#include "features/staff_management/presentation/personnel_bulk_import_page.h"
#include "features/student_management/presentation/student_bulk_import_page.h"
#include "features/student_management/presentation/widgets/bulk_import_parts.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"

#include "support/app_test_device.h"
#include "support/fake_file_selector.h"
#include "support/routed_window.h"
#include "support/test_util.h"

#include "cloud/firestore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QUuid>

namespace bulk_import_pages_test {

using namespace lumora::test;

// The default both for the account's school and for the value passed along the route, so the two
// agree unless a test says otherwise.
inline const QString kPagesSchool = QStringLiteral("s1");

// "Student Name,Father's Name,Gender,..." and `count` valid rows from `first` on (rows from sheet row 2).
inline QByteArray studentCsv(int count, int first = 1, const QString& parentMobile = {}) {
  QByteArray out =
      "Student Name,Father's Name,Gender,Date of Birth,Parent Mobile Number,Class,Section,Roll Number,Admission Number\n";
  for (int i = first; i < first + count; ++i) {
    // A null parentMobile means "make one up", while an empty but non-null text would be written
    // as it is. The row number is padded to five digits, so row 1 gets 9876500001 and the numbers
    // stay distinct and ten digits long up to 99999.
    const QString mobile = parentMobile.isNull() ? QString("98765%1").arg(i, 5, 10, QChar('0')) : parentMobile;
    // The first arg() fills each %1 in the row and the second fills %2. Row 1 becomes "Student
    // 1,Father 1,Male,2012-05-15,9876500001,Class_8,A,1,ADM-1".
    out += QString("Student %1,Father %1,Male,2012-05-15,%2,Class_8,A,%1,ADM-%1\n").arg(i).arg(mobile).toUtf8();
  }
  return out;
}

// A teacher file: every column a teacher needs, and a designation too.
inline QByteArray teacherCsv(int count) {
  // Because a designation is included, the same file also loads as a staff file, which lets a test
  // show that the tab decides the kind.
  QByteArray out = "Teacher Name,Employee ID,Mobile Number,Gender,Date of Birth,Qualification,Subject,Joining Date,"
                   "Designation\n";
  for (int i = 1; i <= count; ++i) {
    // The 98000 prefix differs from those of the student and parent files, so generated mobile
    // numbers do not clash across files. Row 1 gets 9800000001.
    out += QString("Teacher %1,T-%1,98000%2,Female,1985-01-01,M.Sc.,Maths,2021-07-05,Senior Teacher\n")
               .arg(i)
               .arg(i, 5, 10, QChar('0'))
               .toUtf8();
  }
  return out;
}

// Each row names the same admission number. A test stores a student with that number to make the
// rows valid, or passes one that no student has to make them errors.
inline QByteArray parentCsv(int count, const QString& admission = "ADM-1") {
  QByteArray out = "Parent Name,Mobile Number,Relation,Student Admission Number\n";
  for (int i = 1; i <= count; ++i)
    out += QString("Parent %1,97000%2,Father,%3\n").arg(i).arg(i, 5, 10, QChar('0')).arg(admission).toUtf8();
  return out;
}

// Shared base of the student and personnel page tests. It holds what both need around a page; the
// derived classes add how a file is loaded into their own page.
class BulkImportPagesTest : public AppTestDevice {
 protected:
  void SetUp() override {
    auto picker = std::make_unique<FakeFileSelector>();
    // The registry takes ownership of the selector on the next line, so the plain pointer is kept
    // beforehand. It stays usable for as long as the registry holds the plugin.
    files = picker.get();
    registry.registrarForPlugin("file_selector").addPlugin(std::move(picker));
    // The selector is registered before the base SetUp, so an app built there finds it in place.
    AppTestDevice::SetUp();
    AppFonts::ensureLoaded();
    AppLocale::setHindi(false);
    // The process id keeps test processes running side by side out of each other's folder. The
    // folder is cleared first because an earlier run that ended early may have left files under
    // the same id.
    m_folder = QDir::temp().filePath("bulk-import-pages-" + QString::number(QCoreApplication::applicationPid()));
    removeTestFolder(m_folder);
    QDir().mkpath(m_folder);
  }
  void TearDown() override {
    // A test that stops halfway can leave a dialog open. Rejecting it ends the dialog before the
    // page beneath it is closed.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<AppDialog*>(w)) d->reject();
    }
    routed.close();
    removeTestFolder(m_folder);
    AppTestDevice::TearDown();
  }
  std::vector<kit::Override> extraOverrides() override {
    // AppPlugins receives the address of the fixture's registry, not a copy, so the registry must
    // outlive its use by the container.
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&registry)),
            appDatabaseProvider.overrideWithValue(database)};
  }

  QString signIn(const QString& role, const QString& school = kPagesSchool, const QString& email = "asha@school.in") {
    const QString uid = addAccount(email, "secret1", role, school);
    // signIn() yields no value on success, so std::nullopt is the good outcome here. A test that
    // signs in more than once passes a different email each time, since each call also creates the
    // account.
    EXPECT_EQ(await(container->read(authSessionProvider).signIn(email, "secret1")), std::nullopt);
    return uid;
  }

  // The next pick hands over `name` holding `bytes`; a null name cancels it.
  void pick(const QString& name, const QByteArray& bytes) {
    if (name.isNull()) {
      files->answer.reset();
      return;
    }
    const QString path = QDir(m_folder).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // The answer is set only after the file is closed, so its bytes are written out before the
    // page opens it.
    files->answer = path;
  }

  void store(const QString& path, cloud::Map doc) { await(cloudApp->serverFirestore().doc(path).set(doc)); }

  // The extra value travels with the route as it would from another page. The cast yields null if
  // something else was opened, so callers check the result.
  StudentBulkImportPage* openStudents(QSize size = {1280, 720}, const QVariant& extra = kPagesSchool) {
    QWidget* page = routed.open(
        "/student_bulk_import",
        [this](const kit::RouterState& s) { return StudentBulkImportPage::fromRoute(*container, s); }, size, extra);
    drainEvents();
    return qobject_cast<StudentBulkImportPage*>(page);
  }
  PersonnelBulkImportPage* openPersonnel(QSize size = {1280, 720}, const QVariant& extra = kPagesSchool) {
    QWidget* page = routed.open(
        "/personnel_bulk_import",
        [this](const kit::RouterState& s) { return PersonnelBulkImportPage::fromRoute(*container, s); }, size,
        extra);
    drainEvents();
    return qobject_cast<PersonnelBulkImportPage*>(page);
  }

  // What `area` shows (on its tab, whether that tab is the current one or not), once laid out.
  static QString text(const QWidget* area, const QString& name) {
    const AppText* t = area ? area->findChild<AppText*>(name) : nullptr;
    // isVisibleTo() asks whether the text would show if the area did, which is what makes it work
    // on a tab in the background. A missing or hidden text gives an empty string.
    return t && t->isVisibleTo(area) ? t->biText().text() : QString();
  }
  static QStringList texts(const QWidget* area, const QString& name) {
    QStringList out;
    if (!area) return out;
    for (const AppText* t : area->findChildren<AppText*>(name)) {
      if (t->isVisibleTo(area)) out << t->biText().text();
    }
    return out;
  }
  static int tiles(const QWidget* area) {
    int n = 0;
    if (!area) return n;
    for (const QWidget* w : area->findChildren<QWidget*>()) {
      // A tile's name is the prefix plus a part of its own, so tiles are counted by prefix rather
      // than by one exact name.
      if (w->objectName().startsWith("previewTile_") && w->isVisibleTo(area)) ++n;
    }
    return n;
  }
  static QString snack(QWidget* page) {
    const AppSnackBar* bar = AppSnackBar::current(page);
    return bar ? bar->text() : QString();
  }
  static AppDialog* openDialog(const QString& name) {
    // Dialogs are top-level widgets, so they are searched in the application and not below the
    // page. The name is given without its ending: "editRow" finds "editRowDialog".
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<AppDialog*>(w);
      if (dialog && dialog->isVisible() && dialog->objectName() == name + "Dialog") return dialog;
    }
    return nullptr;
  }

  engine::PluginRegistry registry;
  // Not owned; it points at the selector held by the registry.
  FakeFileSelector* files = nullptr;
  // The random folder name gives each fixture object its own database, so nothing stored by one
  // test is read by another.
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      freshDir("bulk-import-pages-" + QUuid::createUuid().toString(QUuid::Id128)) + "/tessaro.db");
  RoutedWindow routed;

 private:
  QString m_folder;
};

}  // namespace bulk_import_pages_test

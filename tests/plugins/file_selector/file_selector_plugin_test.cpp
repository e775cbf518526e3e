/*
 * Opens the plugin's three kinds of dialog over a small visible widget and checks their labels and
 * the folder they start in. HOME points at a fresh directory with its own Documents before the
 * plugin is made, so the expected folder does not depend on the machine. Each dialog is opened,
 * found among the application's top-level widgets, inspected, and then rejected before the next
 * one is asked for.
 */
#include "plugins/file_selector/file_selector_plugin.h"

#include "support/test_util.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The dialog the plugin has open (Qt's own, shown window-modal over the view).
QFileDialog* openDialog() {
  QFileDialog* found = nullptr;
  lumora::test::spinUntil(
      [&] {
        // A later match overwrites an earlier one, so a dialog must be gone before the next is
        // looked for. If none shows up in time the result stays null, which the callers assert on.
        for (QWidget* w : QApplication::topLevelWidgets()) {
          if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) found = d;
        }
        return found != nullptr;
      },
      5000);
  return found;
}

TEST(FileSelectorPlugin, DialogsSpeakTheGivenWordsAndOpenInTheUsersDocuments) {
  const QString home = lumora::test::freshDir("file_selector_home");
  const QByteArray oldHome = qgetenv("HOME");
  qputenv("HOME", home.toUtf8());
  QDir(home).mkpath("Documents");
  QWidget view;
  view.resize(400, 300);
  view.show();
  plugins::FileSelectorPlugin plugin(&view);
  plugin.setDialogTexts({.lookIn = "इसमें देखें:",
                         .fileName = "फ़ाइल का नाम:",
                         .fileType = "फ़ाइल का प्रकार:",
                         .open = "खोलें",
                         .choose = "चुनें",
                         .cancel = "रद्द करें"});

  const struct {
    const char* name;
    std::function<void()> open;
    const char* accept;
  } cases[] = {
      {"file", [&] { plugin.openFile({.title = "PDF"}, [](std::optional<QString>) {}); }, "खोलें"},
      {"files", [&] { plugin.openFiles({.title = "PDF"}, [](QStringList) {}); }, "खोलें"},
      {"folder", [&] { plugin.selectDirectory("Folder", QString(), [](std::optional<QString>) {}); }, "चुनें"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    QFileDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QString::fromUtf8(c.accept));
    EXPECT_EQ(dialog->labelText(QFileDialog::Reject), "रद्द करें");
    EXPECT_EQ(dialog->labelText(QFileDialog::LookIn), "इसमें देखें:");
    // No folder given: the user's documents, never the folder the program runs in.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(home + "/Documents").canonicalPath());
    // Without the reject and the drain this dialog could still be visible in the next round, and
    // openDialog() might return it instead of the new one.
    dialog->reject();
    lumora::test::drainEvents();
  }

  // A folder the caller names is where the dialog opens.
  plugin.selectDirectory("Folder", home, [](std::optional<QString>) {});
  QFileDialog* dialog = openDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(home).canonicalPath());
  dialog->reject();
  lumora::test::drainEvents();
  qputenv("HOME", oldHome);
}

}  // namespace

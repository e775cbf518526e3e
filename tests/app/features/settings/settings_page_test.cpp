/*
 * Drives the settings page through its widgets: a test signs an account in, opens the page, clicks
 * buttons found by object name, and reads the outcome from the page, the settings store, the key
 * store or the session. The page and the tests share one provider container and the global
 * AppLocale, so what a test stores before opening the page is what the page starts from. Sections
 * can be rebuilt by a click, so widgets are looked up again afterwards instead of being kept. Some
 * effects arrive later through the event loop and are polled for with spinUntil. A second fixture
 * swaps in its own database and network probe, to follow a sync from the queue to the server.
 */
#include "features/settings/presentation/settings_page.h"

#include "core/l10n/locale_notifier.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/database/sqlite/app_database.h"
#include "core/network/network_info.h"
#include "core/security/secure_settings_service.h"
#include "core/sync/firestore_sync_service.h"
#include "core/sync/sync_queue_service.h"
#include "core/ui/ui_scale.h"
#include "shared/widgets/segmented_choice.h"
#include "shared/widgets/action_button.h"
#include "shared/widgets/app_snack_bar.h"

#include "support/app_test_device.h"
#include "support/fake_network_info.h"
#include "support/window_util.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using lumora::test::await;
using lumora::test::spinUntil;

namespace {

class SettingsPageTest : public lumora::test::AppTestDevice {
 protected:
  // Returns once the stored API key has finished loading, so a test can read or edit the key field
  // without the load overwriting it. The wait is an EXPECT: after a timeout the page is still
  // returned, with a failure recorded. The caller owns the page.
  std::unique_ptr<SettingsPage> open() {
    auto page = std::make_unique<SettingsPage>(*container);
    page->resize(1280, 720);
    page->show();
    EXPECT_TRUE(spinUntil([&] { return !page->isLoadingKey(); }));
    return page;
  }
  template <class T>
  static T* find(const QWidget* page, const QString& name) {
    // Stays null when no child has this name and type, so callers that dereference the result rely
    // on the widget being there.
    T* found = nullptr;
    // The sections are rebuilt: skip the old ones that are only waiting to be deleted.
    for (T* w : page->findChildren<T*>(name)) {
      // A widget that is not hidden replaces whatever was found, while a hidden one is taken only
      // as a first find. With an old hidden button and a new shown one the new one wins in either
      // order; if all are hidden, the first is returned.
      if (!w->isHidden() || !found) found = w;
    }
    return found;
  }
  // The assertion leaves only this helper when the button is missing; the calling test runs on
  // with a failure recorded.
  static void click(const QWidget* page, const QString& name) {
    auto* button = find<QAbstractButton>(page, name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
  }
};

}  // namespace

TEST_F(SettingsPageTest, SectionsByRole) {
  const QStringList everyone{"भाषा", "सुरक्षा", "लुमोरा के बारे में"};
  const QStringList staff{
      "भाषा", "प्रदर्शन", "AI Teacher — Gemini API", "सुरक्षा", "Cloud Sync / Firestore", "लुमोरा के बारे में"};
  {
    // The block destroys the signed-out page before the loop signs anyone in, so only the loop's
    // own page is open while a role is checked.
    auto page = open();
    EXPECT_FALSE(page->isStaff());
    EXPECT_EQ(page->sectionTitles(), everyone);  // signed out
  }
  struct Case {
    const char* role;
    bool staff;
  };
  const Case cases[] = {{"student", false}, {"parent", false},   {"publicUser", false},
                        {"teacher", true},  {"principal", true}, {"superAdmin", true}};
  int n = 0;
  for (const Case& c : cases) {
    signInAs(c.role, QStringLiteral("user%1@school.in").arg(n++));
    auto page = open();
    EXPECT_EQ(page->isStaff(), c.staff) << c.role;
    EXPECT_EQ(page->sectionTitles(), c.staff ? staff : everyone) << c.role;
    // Each row is taken as two labels, a caption and a value, so 12 labels count as 6 rows. The
    // division drops an odd label: 13 would still give 6.
    const int rows = find<QWidget>(page.get(), "aboutRows")->findChildren<QLabel*>().size() / 2;
    EXPECT_EQ(rows, c.staff ? 6 : 1) << c.role;
    // Signing out here also makes the next round start without a session. The page is still alive,
    // which the check below for staff depends on.
    await(container->read(authSessionProvider).signOut());
    // Signing out while the page is open turns it into the short form at once.
    if (c.staff) EXPECT_EQ(page->sectionTitles(), everyone);
  }
}

TEST_F(SettingsPageTest, LanguageSwitchChangesEveryTextAtOnce) {
  signInAs("teacher");
  auto page = open();
  click(page.get(), "segment_en");
  // No wait stands between the click and these checks: the provider, the global locale and the
  // rebuilt sections must all have changed by the time the click returns.
  EXPECT_EQ(container->read(localeProvider).languageCode(), "en");
  EXPECT_FALSE(AppLocale::isHindi());
  EXPECT_EQ(page->sectionTitles(), (QStringList{"Language", "Display", "AI Teacher — Gemini API", "Security",
                                                "Cloud Sync / Firestore", "About Lumora"}));
  EXPECT_EQ(find<SegmentedChoice>(page.get(), "languageChoice")->selected(), "en");
  EXPECT_EQ(find<ActionButton>(page.get(), "logoutButton")->label(), "Logout");
  EXPECT_EQ(find<ActionButton>(page.get(), "syncNowButton")->label(), "Sync Now");
  EXPECT_EQ(find<QLabel>(page.get(), "lastSyncLine")->text(), "Not synced yet");
  EXPECT_EQ(AppPageScaffold::of(find<QWidget>(page.get(), "settingsScroll"))->title(), "Settings");

  // Going back to Hindi shows that the texts are replaced in both directions and not only on the
  // first switch.
  click(page.get(), "segment_hi");
  EXPECT_TRUE(AppLocale::isHindi());
  EXPECT_EQ(find<ActionButton>(page.get(), "logoutButton")->label(), "लॉगआउट");
  EXPECT_EQ(find<ActionButton>(page.get(), "syncNowButton")->label(), "अभी Sync करें");
  EXPECT_EQ(find<QLabel>(page.get(), "lastSyncLine")->text(), "अभी sync नहीं हुआ");
  EXPECT_EQ(find<SegmentedChoice>(page.get(), "languageChoice")->selected(), "hi");
  // The choice must reach the settings store as well, not just the running program.
  EXPECT_EQ(settings().get("app_locale").toString(), "hi");
}

TEST_F(SettingsPageTest, LastSyncLine) {
  // Day, month and hour carry no leading zero but the minutes do, hence 5/3/2026 9:07. Seconds are
  // cut off and not rounded: 23:59:30 stays 23:59.
  EXPECT_EQ(SettingsPage::lastSyncText(kit::LocalDateTime(2026, 3, 5, 9, 7)), "Last sync: 5/3/2026 9:07");
  EXPECT_EQ(SettingsPage::lastSyncText(kit::LocalDateTime(2026, 12, 25, 23, 59, 30)),
            "Last sync: 25/12/2026 23:59");
  AppLocale::setHindi(false);
  EXPECT_EQ(SettingsPage::lastSyncText(std::nullopt), "Not synced yet");

  // A missing entry and one that cannot be parsed both read as no sync at all, so a damaged
  // setting does not stop the page from opening.
  EXPECT_EQ(FirestoreSyncService::lastSyncTime(), std::nullopt);
  settings().put("last_firestore_sync", "not a time");
  EXPECT_EQ(FirestoreSyncService::lastSyncTime(), std::nullopt);
  settings().put("last_firestore_sync", "2026-03-05T09:07:41.512");
  // The parsed time keeps its milliseconds; only the text shown on the page shortens it to
  // minutes.
  EXPECT_EQ(FirestoreSyncService::lastSyncTime(), kit::LocalDateTime(2026, 3, 5, 9, 7, 41, 512));

  signInAs("teacher");
  auto page = open();
  EXPECT_EQ(find<QLabel>(page.get(), "lastSyncLine")->text(), "Last sync: 5/3/2026 9:07");
  EXPECT_TRUE(find<ActionButton>(page.get(), "syncNowButton")->isEnabled());
}

TEST_F(SettingsPageTest, DisplayModeIsStoredAndShownAtOnce) {
  signInAs("teacher");
  auto page = open();
  page->resize(1920, 1080);
  // With nothing stored the width of 1920 selects the mode. After the click below the page is just
  // as wide, yet shows standard, so a stored mode outranks the width.
  EXPECT_EQ(find<SegmentedChoice>(page.get(), "displayChoice")->selected(), "smartBoard");  // by width
  click(page.get(), "segment_standard");
  // The store and the rebuilt control are waited for separately, because neither is promised to be
  // ready when the click returns.
  ASSERT_TRUE(spinUntil([&] { return settings().get("ui_display_mode").toString() == "standard"; }));
  ASSERT_TRUE(spinUntil(
      [&] { return find<SegmentedChoice>(page.get(), "displayChoice")->selected() == "standard"; }));
  click(page.get(), "segment_largeAccessibility");
  ASSERT_TRUE(spinUntil([&] {
    return find<SegmentedChoice>(page.get(), "displayChoice")->selected() == "largeAccessibility";
  }));
  // Read without a further wait: once the control shows the new mode, the setting must already be
  // written.
  EXPECT_EQ(settings().get("ui_display_mode").toString(), "largeAccessibility");
}

TEST_F(SettingsPageTest, ApiKeyLoadsIntoTheFieldAndSavesTrimmed) {
  // The key has to be stored before open(), since the page loads it while opening.
  await(container->read(secureSettingsServiceProvider).saveGeminiApiKey("AIza-old"));
  signInAs("teacher");
  auto page = open();
  QLineEdit* field = page->keyField();
  EXPECT_EQ(field->text(), "AIza-old");
  EXPECT_EQ(field->echoMode(), QLineEdit::Password);
  EXPECT_EQ(find<ActionButton>(page.get(), "saveKeyButton")->label(), "Save API Key");

  field->clear();
  // Blanks on both sides of the typed key let the next checks tell the stored value, which is
  // trimmed, from the field's text, which is not.
  QTest::keyClicks(field, "  AIza-new  ");
  click(page.get(), "saveKeyButton");
  ASSERT_TRUE(spinUntil([&] { return page->isSaved(); }));
  EXPECT_EQ(await(container->read(secureSettingsServiceProvider).getGeminiApiKey()), "AIza-new");
  EXPECT_EQ(find<ActionButton>(page.get(), "saveKeyButton")->label(), "Saved ✓");
  AppSnackBar* bar = AppSnackBar::current(page.get());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->text(), "सुरक्षित रूप से save");
  EXPECT_EQ(bar->background(), QColor(0xFF2E7D32));

  // The typed text survives a rebuild of the sections (a language switch).
  QTest::keyClicks(page->keyField(), "-draft");
  AppLocale::setHindi(false);
  // The field is asked for again because the switch may have replaced it. The expected text still
  // has the blanks around the key, so saving did not write the trimmed value back into the field.
  EXPECT_EQ(page->keyField()->text(), "  AIza-new  -draft");
}

TEST_F(SettingsPageTest, LogoutAsksFirstAndCancelChangesNothing) {
  AppLocale::setHindi(true);
  signInAs("student");
  auto page = open();
  // Opens the dialog anew and presses the named button. Its assertions end only this lambda, not
  // the test.
  const auto answer = [&](const char* button) {
    click(page.get(), "logoutButton");
    QDialog* dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] {
      // The search starts at the window, and the dialog must also be visible before its button is
      // clicked.
      dialog = page->window()->findChild<QDialog*>("logoutDialog");
      return dialog && dialog->isVisible();
    }));
    // The page's own dialog title is English in both languages.
    EXPECT_EQ(dialog->findChild<QLabel*>("logoutTitle")->text(), "Logout?");
    QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
  };
  answer("logoutCancel");
  // Runs pending events first, so that a logout wrongly started by Cancel would have had its
  // chance to show in the phase.
  lumora::test::drainEvents();
  EXPECT_EQ(container->read(authSessionProvider).state().phase, AuthPhase::authenticated);

  answer("logoutConfirm");
  ASSERT_TRUE(spinUntil(
      [&] { return container->read(authSessionProvider).state().phase == AuthPhase::unauthenticated; }));
}

TEST_F(SettingsPageTest, Screenshots) {
  signInAs("teacher");
  // A fixed time keeps the sync line the same in every run's pictures.
  settings().put("last_firestore_sync", "2026-03-05T09:07:00.000");
  auto page = open();
  // A laptop and a smart board (the width decides the mode while none is stored).
  for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
    page->resize(size);
    for (const bool hindi : {true, false}) {
      // English comes last in the inner loop, which is why the full-column picture after the loops
      // is in English.
      AppLocale::setHindi(hindi);
      lumora::test::drainEvents();
      const QString name = QStringLiteral("settings_teacher_%1%2")
                               .arg(hindi ? "hi" : "en", size.width() > 1400 ? "_smart_board" : "");
      EXPECT_FALSE(lumora::test::savePicture(*page, name).isEmpty());
    }
  }
  // The whole column at once.
  page->resize(1280, 1500);
  lumora::test::drainEvents();
  EXPECT_FALSE(lumora::test::savePicture(*page, "settings_teacher_full_en").isEmpty());
}

namespace {

// The page's sync runs against a database and a network probe of the test's own.
class SettingsSyncTest : public SettingsPageTest {
 protected:
  // One fake probe stands behind both network providers, so changing its connected flag switches
  // both together.
  std::vector<kit::Override> extraOverrides() override {
    return {appDatabaseProvider.overrideWithValue(m_holder),
            networkInfoProvider.overrideWithValue(m_network),
            cloudReachabilityProvider.overrideWithValue(m_network)};
  }
  // Reads the same database the page's sync writes to. The id must be in the queue, as the first
  // row is taken without a check.
  QString entryStatus(const QString& id) {
    return await(m_holder->database())
        ->rows("SELECT status FROM sync_queue WHERE id = ?", QVariantList{id})
        .at(0)
        .at(0)
        .toString();
  }

  std::shared_ptr<AppDatabase> m_holder =
      std::make_shared<AppDatabase>(lumora::test::freshDir("settings-sync") + "/tessaro.db");
  std::shared_ptr<lumora::test::FakeNetworkInfo> m_network =
      std::make_shared<lumora::test::FakeNetworkInfo>(true);
};

}  // namespace

TEST_F(SettingsSyncTest, SyncNowRunsForTheEffectiveSchoolAndShowsTheResult) {
  const QString uid = addAccount("teacher@s7.in", "secret1", "teacher", "s7");
  // Signs in with the password so that the session carries the account's school, s7; an empty
  // optional means there was no error.
  ASSERT_EQ(await(container->read(authSessionProvider).signIn("teacher@s7.in", "secret1")), std::nullopt);
  SyncQueueService& queue = container->read(syncQueueServiceProvider);
  const kit::OrderedMap payload{{"book", "Panchatantra"}};
  const QString mine =
      await(queue.enqueue("t1", SyncEntityType::library, SyncOperation::create, payload, "s7"));
  // Same payload but another school: this entry must be neither counted nor sent.
  const QString other =
      await(queue.enqueue("t2", SyncEntityType::library, SyncOperation::create, payload, "school_001"));

  struct Case {
    bool hindi;
    bool online;
    const char* message;
    QRgb background;
  };
  // The order matters. The first run sends the one entry of s7, so the second finds none left and
  // reports 0; the offline runs come when a sync time is already stored.
  const Case cases[] = {{false, true, "Synced 1 records", 0xFF2E7D32},
                        {true, true, "0 रिकॉर्ड सिंक", 0xFF2E7D32},
                        {false, false, "Offline — sync later", 0xFFE65100},
                        {true, false, "ऑफ़लाइन — बाद में सिंक", 0xFFE65100}};
  for (const Case& c : cases) {
    container->read(localeProvider).setLocale(c.hindi ? "hi" : "en");
    m_network->connected = c.online;
    auto page = open();
    const QString before = find<QLabel>(page.get(), "lastSyncLine")->text();
    click(page.get(), "syncNowButton");
    ASSERT_TRUE(spinUntil([&] {
      AppSnackBar* bar = AppSnackBar::current(page.get());
      return bar && bar->text() == QString::fromUtf8(c.message);
    })) << c.message
        << " / "
        << (AppSnackBar::current(page.get()) ? AppSnackBar::current(page.get())->text().toStdString()
                                             : "no bar");
    EXPECT_EQ(AppSnackBar::current(page.get())->background(), QColor(c.background)) << c.message;
    // A run that got past the online check shows its time at once.
    const QString after = find<QLabel>(page.get(), "lastSyncLine")->text();
    // An online run must end with a time shown. An offline run must leave the line as it was: in
    // the third case it already starts with "Last sync: " and has to keep doing so.
    EXPECT_EQ(after.startsWith("Last sync: "), c.online || before.startsWith("Last sync: ")) << c.message;
    // Lets the run finish before the page is destroyed and the next case changes the network flag.
    ASSERT_TRUE(lumora::test::settleBackgroundWork());
  }
  EXPECT_EQ(entryStatus(mine), "synced");
  EXPECT_EQ(entryStatus(other), "pending");
  // The document's path is built from the entry's school, its type and the id given to enqueue.
  const cloud::DocumentSnapshot sent =
      await(cloudApp->serverFirestore().doc("schools/s7/library_transactions/t1").get());
  EXPECT_EQ(sent.data().value("book").toString(), "Panchatantra");
  // The page passes no user: nothing is written to the teacher's profile.
  EXPECT_FALSE(await(cloudApp->serverFirestore().doc("users/" + uid).get()).data().contains("lastSyncAt"));
}

TEST_F(SettingsSyncTest, PicturesOfTheSyncResult) {
  signInAs("teacher");
  struct Mode {
    const char* name;
    int width;
    int height;
  };
  const Mode modes[] = {{"standard", 1280, 720}, {"smartBoard", 1920, 1080}};
  for (const Mode& mode : modes) {
    // Storing the mode makes the picture depend on it and not on the width set further down.
    settings().put("ui_display_mode", QString::fromLatin1(mode.name));
    for (const bool hindi : {true, false}) {
      for (const bool online : {true, false}) {
        container->read(localeProvider).setLocale(hindi ? "hi" : "en");
        m_network->connected = online;
        // A new page for each combination means the bar awaited below comes from this click. Two
        // modes, two languages and two network states give eight pictures, such as
        // settings_sync_standard_done_hi.
        auto page = open();
        page->resize(mode.width, mode.height);
        lumora::test::drainEvents(10);
        auto* column = find<QScrollArea>(page.get(), "settingsScroll");
        ASSERT_NE(column, nullptr);
        // Scrolls the column so that the button and the sync line's surroundings are in the
        // picture.
        column->ensureWidgetVisible(find<QWidget>(page.get(), "syncNowButton"));
        click(page.get(), "syncNowButton");
        ASSERT_TRUE(spinUntil([&] { return AppSnackBar::current(page.get()) != nullptr; }));
        ASSERT_TRUE(lumora::test::settleBackgroundWork());
        lumora::test::drainEvents(10);
        const QString name = QStringLiteral("settings_sync_%1_%2_%3")
                                 .arg(mode.name, online ? "done" : "offline", hindi ? "hi" : "en");
        EXPECT_FALSE(lumora::test::savePicture(*page, name).isEmpty());
      }
    }
  }
}

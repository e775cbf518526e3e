// Every kind the host registers answers a basic call, found the way the app finds it.
#include "host/plugin_registrant.h"
#include "plugins/url_recorder.h"

#include "engine/plugin_registry.h"
#include "cloud/cloud_app.h"
#include "engine/plugins/cloud_services.h"
#include "engine/plugins/connectivity_status.h"
#include "engine/plugins/file_selector.h"
#include "engine/plugins/local_auth.h"
#include "engine/plugins/media_engine.h"
#include "engine/plugins/permission_handler.h"
#include "engine/plugins/printing.h"
#include "engine/plugins/secure_storage.h"
#include "engine/plugins/sharing.h"
#include "engine/plugins/speech_to_text.h"
#include "engine/plugins/study_pdf_viewer.h"
#include "engine/plugins/text_to_speech.h"
#include "engine/plugins/url_launcher.h"
#include "engine/plugins/volume_control.h"
#include "kit/secure_store.h"
#include "support/test_util.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own registry, filled as the host fills it. The widget is declared before the
// registry, so it outlives the plugins made over it. The constructor uses EXPECT because an
// ASSERT, which returns from its function, cannot stand in a constructor.
class RegisteredPluginsTest : public ::testing::Test {
 protected:
  RegisteredPluginsTest() : m_registry(&m_view) {
    EXPECT_EQ(host::RegisterAllPlugins(m_registry), std::nullopt);
  }

  // Looks a plugin up by its interface type. ASSERT needs a void function, so a missing plugin is
  // thrown instead; this ends the test before a null reference can be formed.
  template <class Interface>
  Interface& plugin() {
    auto* found = m_registry.find<Interface>();
    EXPECT_NE(found, nullptr);
    if (!found) throw std::runtime_error("plugin missing");
    return *found;
  }

  QWidget m_view;
  engine::PluginRegistry m_registry;
};

// The dialog a plugin opened, once the event loop has shown it.
template <class Dialog>
Dialog* openDialog() {
  Dialog* found = nullptr;
  // Runs the event loop until a visible top-level widget of the wanted type turns up. Hidden ones
  // are skipped, so a dialog that was closed but not yet deleted is not mistaken for the new one.
  // On a timeout the result is null, which callers must check.
  lumora::test::spinUntil([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible()) found = d;
    }
    return found != nullptr;
  });
  return found;
}

TEST_F(RegisteredPluginsTest, CloudKindsHandOutOneClientAndItsServices) {
  auto& core = plugin<engine::CloudAppCore>();
  EXPECT_EQ(core.defaultApp(), nullptr);
  cloud::CloudOptions options;
  options.dataFolder = lumora::test::freshDir(QStringLiteral("plugin-cloud"));
  options.passwordHashIterations = 1000;
  options.printFirstAdminPassword = false;
  options.storagePort = 0;
  const std::shared_ptr<cloud::CloudApp> app = core.initializeApp(options);
  ASSERT_NE(app, nullptr);
  // The first call decides: later options are ignored and the same app comes back, still with the
  // first data folder.
  EXPECT_EQ(core.initializeApp(cloud::CloudOptions{}), app);
  EXPECT_EQ(core.defaultApp(), app);
  EXPECT_EQ(app->dataFolder(), options.dataFolder);

  cloud::Firestore& db = plugin<engine::CloudDocumentDatabase>().instanceFor(*app);
  // Written through the plugin's instance and read back through the app, which shows that both
  // reach the same data. The sign-in and the file below are checked the same way.
  lumora::test::await(db.doc(QStringLiteral("probe/one")).set(cloud::Map{{"n", 1}}));
  EXPECT_EQ(lumora::test::await(app->firestore().doc(QStringLiteral("probe/one")).get()).data().value("n"),
            cloud::Value(1));

  cloud::Auth& auth = plugin<engine::CloudAuthentication>().instanceFor(*app);
  const cloud::User user =
      lumora::test::await(auth.createUserWithEmailAndPassword(QStringLiteral("p@school.in"), "secret12"));
  EXPECT_EQ(app->auth().currentUser(), user);

  cloud::Storage& storage = plugin<engine::CloudFileStorage>().instanceFor(*app);
  lumora::test::await(storage.putBytes(QStringLiteral("probe/a.txt"), QByteArray("abc")));
  EXPECT_EQ(lumora::test::await(app->storage().getBytes(QStringLiteral("probe/a.txt"))), QByteArray("abc"));
  // Lets events still queued by these calls run while the app and the locals are alive.
  lumora::test::drainEvents();
}

TEST_F(RegisteredPluginsTest, ConnectivityReportsTheActiveKinds) {
  const auto kinds = plugin<engine::ConnectivityStatus>().checkConnectivity();
  ASSERT_FALSE(kinds.isEmpty());
  // Which kinds are active depends on the machine, so only the rule is checked: the list has at
  // least one entry, and `none` never stands beside another kind.
  if (kinds.contains(engine::ConnectionKind::none)) {
    EXPECT_EQ(kinds.size(), 1);
  }
}

TEST_F(RegisteredPluginsTest, FileSelectionAnswersWithTheChosenFileOrNothing) {
  const QString folder = lumora::test::freshDir("pick");
  const QString file = folder + "/lesson.pdf";
  // The temporary QFile closes at the end of the statement and leaves an empty file behind, which
  // is enough to be selected.
  QFile(file).open(QIODevice::WriteOnly);

  // The outer optional tells whether the callback ran, the inner one whether a file was chosen.
  // With a single optional, a cancel would look the same as no answer yet.
  std::optional<std::optional<QString>> answer;
  plugin<engine::FileSelector>().openFile({"Choose a PDF", {{"PDF", {"pdf"}}}, folder},
                                          [&](std::optional<QString> path) { answer = path; });
  auto* dialog = openDialog<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Choose a PDF");
  // The one extension "pdf" is listed in both cases, so that names in capitals also match where
  // matching heeds case.
  EXPECT_EQ(dialog->nameFilters(), QStringList{"PDF (*.pdf *.PDF)"});
  dialog->selectFile(file);
  // QFileDialog makes accept() protected while QDialog has it public; the cast reaches the same
  // virtual method.
  static_cast<QDialog*>(dialog)->accept();
  ASSERT_TRUE(lumora::test::spinUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, std::optional<QString>(file));

  // Emptied so that the wait below cannot be satisfied by the first answer.
  answer.reset();
  plugin<engine::FileSelector>().selectDirectory("Select content folder", folder,
                                                 [&](std::optional<QString> path) { answer = path; });
  dialog = openDialog<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  // A cancel must still call back, with nullopt, or the caller would wait for ever.
  dialog->reject();
  ASSERT_TRUE(lumora::test::spinUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, std::nullopt);
}

TEST_F(RegisteredPluginsTest, SecureStorageHandsOverAWorkingStore) {
  auto store = plugin<engine::SecureStorage>().secureStore();
  ASSERT_NE(store, nullptr);
  // Each call hands out the same store, so its users share one set of keys.
  EXPECT_EQ(plugin<engine::SecureStorage>().secureStore(), store);
  EXPECT_EQ(lumora::test::await(store->write("sync_queue_aes_key", "c2VjcmV0")), std::nullopt);
  const kit::SecureResult read = lumora::test::await(store->read("sync_queue_aes_key"));
  EXPECT_TRUE(read.isOk());
  EXPECT_EQ(read.value, "c2VjcmV0");
}

TEST_F(RegisteredPluginsTest, SpeechRecognitionRefusesALanguageWithoutAModel) {
  QObject listener;
  QStringList events;
  auto& recogniser = plugin<engine::SpeechToText>();
  // Both callbacks append to one list, which lets the test check the order between the error and
  // the statuses.
  recogniser.initialize(&listener, [&](const QString& status) { events << status; },
                        [&](const QString& error) { events << error; });
  recogniser.listen(&listener, {.localeId = "hi_IN", .phrases = {"नमस्ते"}}, {});
  // The refusal takes three events: the error first, then the two closing statuses, so a listener
  // that waits for "done" is released after a failure too.
  EXPECT_TRUE(lumora::test::spinUntil([&] { return events.size() == 3; }));
  EXPECT_EQ(events, (QStringList{"language not available", "notListening", "done"}));
}

TEST_F(RegisteredPluginsTest, TextToSpeechMakesEnginesOverTheInstalledVoices) {
  QObject owner;
  engine::TextToSpeechEngine* tts = plugin<engine::TextToSpeech>().createEngine(&owner);
  ASSERT_NE(tts, nullptr);
  const engine::TtsReply voices = tts->voices();
  ASSERT_FALSE(voices.error);
  EXPECT_FALSE(voices.value.toList().isEmpty());
  EXPECT_EQ(tts->setLanguage("hi-IN"), std::nullopt);
  // A machine without a sound device (this one, as a rule) is told at once.
  std::optional<std::optional<QString>> done;
  // As with the file dialogs, the outer optional means "called back" and the inner one holds an
  // error.
  tts->speak("नमस्ते", [&](std::optional<QString> error) { done = error; });
  ASSERT_TRUE(lumora::test::spinUntil([&] { return done.has_value(); }, 20000));
  // Where a sound device exists the callback gives no error, so the message is compared only when
  // there is one.
  if (*done) EXPECT_EQ(**done, "No sound output device");
  tts->stop();
}

TEST_F(RegisteredPluginsTest, LocalAuthenticationIsNotAvailable) {
  EXPECT_FALSE(plugin<engine::LocalAuth>().isDeviceSupported());
  EXPECT_EQ(plugin<engine::LocalAuth>().authenticate("Unlock"), engine::LocalAuthResult::notAvailable);
}

TEST_F(RegisteredPluginsTest, PermissionsAreGrantedOnTheDesktop) {
  for (auto p :
       {engine::Permission::camera, engine::Permission::microphone, engine::Permission::storage,
        engine::Permission::notification, engine::Permission::location, engine::Permission::speech}) {
    // Asking for the status and requesting must agree: a caller that requests first gets the same
    // answer as one that looks first.
    EXPECT_EQ(plugin<engine::PermissionHandler>().status(p), engine::PermissionStatus::granted);
    EXPECT_EQ(plugin<engine::PermissionHandler>().request(p), engine::PermissionStatus::granted);
  }
}

TEST_F(RegisteredPluginsTest, PrintingShowsThePrintDialogAndReportsACancel) {
  std::optional<bool> printed;
  // These bytes are just a PDF header and no whole document. The dialog opens all the same, with
  // the job name as its title, and the cancel comes before anything could be printed.
  plugin<engine::Printing>().printPdf("ID_42", QByteArray("%PDF-1.4"), [&](bool ok) { printed = ok; });
  auto* dialog = openDialog<QPrintDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "ID_42");
  dialog->reject();
  ASSERT_TRUE(lumora::test::spinUntil([&] { return printed.has_value(); }));
  EXPECT_FALSE(*printed);
}

TEST_F(RegisteredPluginsTest, SharingPutsTheTextOnTheClipboardAndRevealsTheFile) {
  EXPECT_TRUE(plugin<engine::Sharing>().shareText("School backup ZIP"));
  EXPECT_EQ(QApplication::clipboard()->text(), "School backup ZIP");
  // Empty text is refused with false.
  EXPECT_FALSE(plugin<engine::Sharing>().shareText(""));

  const QString folder = lumora::test::freshDir("share");
  const QString file = folder + "/ERP Report.pdf";
  QFile(file).open(QIODevice::WriteOnly);
  // The recorder gathers the addresses that the plugin opens. Sharing a file opens the folder that
  // holds it, not the file itself, and puts the accompanying text on the clipboard.
  lumora::test::UrlRecorder desktop({"file"});
  EXPECT_TRUE(plugin<engine::Sharing>().shareFiles({file}, "ERP Report"));
  EXPECT_EQ(QApplication::clipboard()->text(), "ERP Report");
  EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(folder)});

  // A file that does not exist and an empty list both give false.
  EXPECT_FALSE(plugin<engine::Sharing>().shareFiles({folder + "/missing.pdf"}, "x"));
  EXPECT_FALSE(plugin<engine::Sharing>().shareFiles({}, "x"));
}

TEST_F(RegisteredPluginsTest, UrlLaunchingOpensOnlyWebMailAndPhoneAddresses) {
  // The refused schemes are recorded too, so that a wrongly opened file or javascript address
  // would show up in `opened` and fail the count.
  lumora::test::UrlRecorder desktop({"http", "https", "mailto", "tel", "file", "javascript", "whatsapp"});
  struct Case {
    const char* url;
    bool opens;
  };
  for (const Case& c : {Case{"https://chat.whatsapp.com/abc", true}, Case{"http://example.org/a?b=c", true},
                        Case{"mailto:office@school.in", true}, Case{"tel:+911234567890", true},
                        Case{"HTTPS://EXAMPLE.ORG", true}, Case{"file:///etc/passwd", false},
                        Case{"javascript:alert(1)", false}, Case{"whatsapp://send?text=hi", false},
                        Case{"https://", false}, Case{"tel:", false}, Case{"", false}}) {
    // Cleared for each case, so the count covers this address alone. canLaunch() must open
    // nothing: after both calls an allowed address has been opened once, not twice.
    desktop.opened.clear();
    auto& launcher = plugin<engine::UrlLauncher>();
    EXPECT_EQ(launcher.canLaunch(QUrl(c.url)), c.opens) << c.url;
    EXPECT_EQ(launcher.launch(QUrl(c.url)), c.opens) << c.url;
    EXPECT_EQ(desktop.opened.size(), c.opens ? 1 : 0) << c.url;
  }
}

TEST_F(RegisteredPluginsTest, VolumeControlKeepsTheLevelWithinRange) {
  auto& volume = plugin<engine::VolumeControl>();
  std::vector<double> changes;
  QObject::connect(&volume, &engine::VolumeControl::volumeChanged, [&](double v) { changes.push_back(v); });
  struct Case {
    double set;
    double expected;
  };
  // Levels are cut to 0..1, so 1.7 becomes 1.0 and -0.2 becomes 0.0. NaN needs care of its own, as
  // every ordering comparison with it is false and a plain clamp would let it through. The last
  // two cases both end at 0.0, so four settings give three signals.
  for (const Case& c : {Case{0.4, 0.4}, Case{1.7, 1.0}, Case{-0.2, 0.0}, Case{std::nan(""), 0.0}}) {
    volume.setVolume(c.set);
    EXPECT_NEAR(volume.volume(), c.expected, 0.01) << c.set;
  }
  // Setting the same level twice reports no change.
  EXPECT_EQ(changes.size(), 3u);
}

TEST_F(RegisteredPluginsTest, MediaKindsMakeAPlayerAndItsOutput) {
  engine::MediaPlayer* player = plugin<engine::MediaEngine>().createPlayer(&m_view);
  ASSERT_NE(player, nullptr);
  EXPECT_FALSE(player->playing());
  // open() answers with an error for a missing file and nullopt would mean success.
  EXPECT_NE(player->open("/no/such/clip.mp4", false), std::nullopt);
  // The player counts volume from 0 to 100, unlike VolumeControl with its 0 to 1, and cuts 140 to
  // 100.
  player->setVolume(140);
  EXPECT_EQ(player->volume(), 100);
  EXPECT_NE(plugin<engine::MediaVideo>().createVideoOutput(*player, &m_view), nullptr);
}

TEST_F(RegisteredPluginsTest, PdfViewerStacksThePagesAsWideAsTheView) {
  QTemporaryDir dir;
  const QString path = dir.filePath("notes.pdf");
  {
    // Painter and writer are destroyed at the end of this block, in that order, so the file on
    // disk is complete before the view opens it.
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.drawText(100, 100, "Page one");
    writer.newPage();
    painter.drawText(100, 100, "Page two");
  }
  engine::PdfPageView* view = plugin<engine::StudyPdfViewer>().createView(&m_view);
  ASSERT_NE(view, nullptr);
  view->resize(420, 300);
  // Starts at -1 because 0 would already satisfy the wait below. The page count comes through the
  // signal, so the event loop has to run after open().
  int loaded = -1;
  QObject::connect(view, &engine::PdfPageView::loaded, [&](int pages) { loaded = pages; });
  view->open(path);
  ASSERT_TRUE(lumora::test::spinUntil([&] { return loaded >= 0; }));
  EXPECT_EQ(loaded, 2);
  EXPECT_EQ(view->pageCount(), 2);
  EXPECT_EQ(view->currentPage(), 1);
  // Sizes in points, by 1-based page (A4 is 595 by 842).
  EXPECT_NEAR(view->pagePointSize(2).width(), 595, 1);
  EXPECT_NEAR(view->pagePointSize(2).height(), 842, 1);
  // Pages run from 1 to 2 here; 0 and 3, just outside, give an empty size.
  EXPECT_TRUE(view->pagePointSize(0).isEmpty());
  EXPECT_TRUE(view->pagePointSize(3).isEmpty());
  int page = 0;
  QObject::connect(view, &engine::PdfPageView::pageChanged, [&](int p) { page = p; });
  // A page jump puts the page's top at the view's top, so the view then counts that page as shown.
  EXPECT_TRUE(view->jumpToPage(2));
  EXPECT_EQ(page, 2);
  EXPECT_EQ(view->currentPage(), 2);
  EXPECT_TRUE(view->jumpToPage(1));
  EXPECT_EQ(view->currentPage(), 1);
  EXPECT_EQ(view->verticalOffset(), 0);
  // A jump outside the pages returns false and leaves the current page alone.
  EXPECT_FALSE(view->jumpToPage(3));
  EXPECT_FALSE(view->jumpToPage(0));
  EXPECT_EQ(view->currentPage(), 1);
  // An offset far past the end is cut to the last one. Each page is 420 * 842 / 595, about 594.4
  // px high, so that is roughly 888.7 px plus the gap.
  view->jumpToOffset(1e9);
  EXPECT_EQ(page, 2);
  // The last offset shows the stack's end: two A4 pages 420 px wide (the scroll bar lies over them, it
  // takes none of their width) and one gap, less the view's 300 px.
  EXPECT_NEAR(view->verticalOffset(), 2 * 420 * 842.0 / 595 + engine::PdfPageView::kPageGap - 300, 1.5);
  view->setZoom(2.0);
  EXPECT_EQ(view->zoom(), 2.0);

  QString error;
  // A file that cannot be opened is reported through `failed`, also by way of the event loop. The
  // view stays usable and answers as one with no pages, so even page 1 has an empty size.
  engine::PdfPageView* broken = plugin<engine::StudyPdfViewer>().createView(&m_view);
  QObject::connect(broken, &engine::PdfPageView::failed, [&](const QString& e) { error = e; });
  broken->open(dir.filePath("absent.pdf"));
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !error.isEmpty(); }));
  EXPECT_EQ(broken->pageCount(), 0);
  EXPECT_TRUE(broken->pagePointSize(1).isEmpty());
}

TEST_F(RegisteredPluginsTest, PdfTextReaderReadsEachPagesTextAndRefusesOtherBytes) {
  QByteArray pdf;
  {
    // Painter, writer and buffer go in reverse order at the end of this block, which completes the
    // bytes in `pdf` before the reader gets them.
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(100, 100, "Page one");
    writer.newPage();
    painter.drawText(100, 100, "Page two");
  }
  const auto& reader = plugin<engine::PdfTextReader>();
  // Starts with a wrong value, so that the check for `none` proves open() sets it on success.
  engine::PdfTextReader::OpenError error = engine::PdfTextReader::OpenError::locked;
  const std::unique_ptr<engine::PdfTextDocument> document = reader.open(pdf, &error);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(error, engine::PdfTextReader::OpenError::none);
  EXPECT_EQ(document->pageCount(), 2);
  // Pages count from 0 here, unlike in the viewer: 1 is the second page and 2 is past the end,
  // which gives empty text.
  EXPECT_EQ(document->pageText(1).trimmed(), "Page two");
  EXPECT_TRUE(document->pageText(2).isEmpty());
  EXPECT_TRUE(document->outline().isEmpty());

  // The second sample begins like a PDF but has no body, so a look at the header alone would let
  // it through.
  for (const QByteArray& bytes : {QByteArray("not a pdf"), QByteArray("%PDF-1.5\nnot really\n"), QByteArray()}) {
    EXPECT_EQ(reader.open(bytes, &error), nullptr) << bytes.toStdString();
    EXPECT_EQ(error, engine::PdfTextReader::OpenError::unreadable);
  }
}

}  // namespace

/*
 * Shows the signed-in user with the study figures of this device and lets the user replace the
 * photo. The constructor builds the widgets, fills them, follows session and box changes and
 * starts loading the stored photo. A picked file goes through _prepareAndStore, which shrinks and
 * encodes it on a worker, to _store, which writes it to the user's document and only then shows
 * it. The busy flag spans both steps and is released on each way out while the page exists. The
 * coroutines hold the page by QPointer and test it after a wait before touching it again.
 */
#include "features/profile/presentation/profile_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/platform/app_plugins.h"
#include "core/stats/watch_time.h"
#include "core/storage/jpeg_image_fit.h"
#include "engine/plugins/file_selector.h"
#include "features/profile/presentation/profile_avatar.h"
#include "features/profile/presentation/profile_stat_card.h"
#include "kit/async.h"
#include "kit/box_store.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/page_column.h"

#include <QCoroFuture>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {

const QString kProfileTag = QStringLiteral("ProfilePage");
// Start of the "settings" keys that mark a finished chapter; the rest of the key is not looked at
// here.
const QString kChapterDonePrefix = QStringLiteral("chapter_done_");

// Gives a copy, empty when nobody is signed in, so a coroutine can go on using the uid after the
// session has changed.
std::optional<AppUser> sessionUser(kit::ProviderContainer& container) {
  return container.read(authSessionProvider).state().user;
}

}  // namespace


ProfilePage::ProfilePage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("ProfilePage"));
  // Must come first: both refresh methods write to widgets that are still null until _build has
  // made them.
  _build();
  _refreshUser();
  _refreshFigures();
  kit::subscribe(this, &m_container.read(authSessionProvider), [this] { _refreshUser(); });
  // The figures are read from the boxes whenever they change, so they grow while the page is open.
  for (const char* name : {"settings", "quiz_results"}) {
    // The try is inside the loop so that one box failing to open does not keep the other from
    // being followed.
    try {
      connect(&kit::BoxStore::instance().box(QString::fromLatin1(name)), &kit::Box::changed, this,
              [this] { _refreshFigures(); });
    } catch (...) {
      // A box that is not open: its figure stays 0.
    }
  }
  kit::detached(_loadPhoto(QPointer<ProfilePage>(this)), kProfileTag);
}

ProfilePage::~ProfilePage() = default;

void ProfilePage::_build() {
  auto* column = new PageColumn(
      {.width = PageColumn::Width::medium, .spacing = 6, .name = QStringLiteral("profileBody")});
  column->addSpacing(AppSpace::s);

  m_avatar = column->add(new ProfileAvatar([this] { _pickPhoto(); }), 0, Qt::AlignHCenter);
  m_avatar->setObjectName(QStringLiteral("avatar"));
  // The button belongs to the avatar; this pointer is kept only to switch it on and off in
  // _setBusy.
  m_camera = m_avatar->cameraButton();
  column->addSpacing(10);

  m_name = column->add(new AppText(
      {}, {.role = AppType::headline, .align = Qt::AlignCenter, .name = QStringLiteral("profileName")}));
  m_email = column->add(new AppText(
      {},
      {.color = AppColors::secondaryText, .align = Qt::AlignCenter, .name = QStringLiteral("profileEmail")}));
  column->addSpacing(6);
  m_roleChip = column->add(new AppChip({}, {.name = QStringLiteral("roleChip")}), 0, Qt::AlignHCenter);
  column->addSpacing(18);

  auto* figures = new QHBoxLayout;
  figures->setSpacing(AppSpace::m);
  m_minutes = new ProfileStatCard(QStringLiteral("⏱"), BiText("minutes watched", "मिनट पढ़ाई देखी"));
  m_chapters = new ProfileStatCard(QStringLiteral("📖"), BiText("chapters done", "अध्याय पूरे"));
  m_quizzes = new ProfileStatCard(QStringLiteral("📝"), BiText("quizzes", "क्विज़"));
  for (ProfileStatCard* card : {m_minutes, m_chapters, m_quizzes}) figures->addWidget(card, 1);
  column->addLayout(figures);
  column->addSpacing(AppSpace::l);
  auto* note = column->add(new AppCard({.elevation = AppCard::Elevation::flat, .padding = {18, 16, 18, 16}}));
  note->add(new AppText(
      BiText("Progress counts study on THIS device (offline-first). Video minutes grow while a lesson "
             "plays.",
             "प्रगति इसी डिवाइस की पढ़ाई गिनती है (offline-first)। पाठ चलते समय मिनट अपने-आप बढ़ते हैं।"),
      {.role = AppType::label.weighted(400), .color = AppColors::secondaryText}));

  AppPageScaffold::fill(this, m_container, BiText("My Profile", "मेरी प्रोफ़ाइल"), column);
}

// Runs at construction and again on session changes. Without a user the texts are emptied, and the
// chip and e-mail line are hidden so that no empty chip is left on the page.
void ProfilePage::_refreshUser() {
  const std::optional<AppUser> user = sessionUser(m_container);
  m_name->setText(user ? user->name : QString());
  m_email->setText(user ? user->email : QString());
  // The role is shown by its Hindi label in both languages.
  m_roleChip->setText(user ? UserRoleX::labelHindi(user->role) + QStringLiteral(" • ") + user->schoolId
                           : QString());
  m_roleChip->setVisible(user.has_value());
  m_email->setVisible(user.has_value());
}

// Each box is read in its own try, so a failure in one leaves the other count intact.
std::pair<int, int> ProfilePage::_localStats() {
  int chapters = 0;
  int quizzes = 0;
  try {
    const kit::Box& settings = kit::BoxStore::instance().box(QStringLiteral("settings"));
    for (const QString& key : settings.keys()) {
      if (!key.startsWith(kChapterDonePrefix)) continue;
      const QVariant value = settings.get(key);
      // The type is checked as well as the value because QVariant would also turn a non-empty
      // string such as "yes" or a non-zero number into true. Keys holding false do not count.
      if (value.typeId() == QMetaType::Bool && value.toBool()) ++chapters;
    }
  } catch (...) {
    // Drops a partial count if reading fails midway, so the figure is either complete or 0.
    chapters = 0;
  }
  try {
    // One entry counts as one quiz result, whatever it holds.
    quizzes = kit::BoxStore::instance().box(QStringLiteral("quiz_results")).size();
  } catch (...) {
    quizzes = 0;
  }
  return {chapters, quizzes};
}

void ProfilePage::_refreshFigures() {
  const auto [chapters, quizzes] = _localStats();
  // The minutes come from WatchTime, not from the counts of _localStats.
  m_minutes->setValue(QString::number(WatchTime::minutes()));
  m_chapters->setValue(QString::number(chapters));
  m_quizzes->setValue(QString::number(quizzes));
}

QStringList ProfilePage::shownFigures() const {
  return {m_minutes->value(), m_chapters->value(), m_quizzes->value()};
}

void ProfilePage::showEvent(QShowEvent* event) {
  // Reads the figures again whenever the page is shown, in addition to the box signals.
  _refreshFigures();
  QWidget::showEvent(event);
}

// The flag guards against a second store and the disabled button shows it; changing them together
// here keeps the two in step.
void ProfilePage::_setBusy(bool busy) {
  m_busy = busy;
  m_camera->setEnabled(!busy);
}

// Takes the Base64 text as stored, or none. Text that does not decode to an image leaves the
// QImage null, so the avatar falls back to the person icon while photoData() still returns the
// text.
void ProfilePage::_setPhotoData(std::optional<QString> data) {
  m_photoData = std::move(data);
  QImage image;
  if (m_photoData) image.loadFromData(QByteArray::fromBase64(m_photoData->toLatin1()));
  m_avatar->setPhoto(image);
}

void ProfilePage::_message(const QString& text) {
  AppSnackBar::show(this, text);
}

// Static with a QPointer taken by value: the coroutine may outlive the page, and its frame then
// holds a pointer that turns null instead of a dangling one.
QCoro::Task<> ProfilePage::_loadPhoto(QPointer<ProfilePage> page) {
  const std::optional<AppUser> user = sessionUser(page->m_container);
  if (!user) co_return;
  try {
    cloud::CloudApp& cloudApp = page->m_container.read(cloudAppProvider);
    const cloud::DocumentSnapshot doc =
        co_await cloudApp.firestore().doc(QStringLiteral("users/") + user->uid).get();
    // The page can be closed while the document is being fetched; nothing of it may be used before
    // this test.
    if (!page) co_return;
    // A missing field and one that is not a string are treated alike, as no photo.
    const std::optional<cloud::Value> photo = doc.get(QString::fromLatin1(kPhotoField));
    page->_setPhotoData(photo && photo->isString() ? std::optional<QString>(photo->toString())
                                                   : std::nullopt);
  } catch (...) {
    // Without the stored photo the person icon stays.
    AppLogger::debug(QStringLiteral("photo not loaded: ") + kit::describeException(std::current_exception()),
                     kProfileTag);
  }
}

void ProfilePage::_pickPhoto() {
  // Busy is not set here, only once a file has been picked, so cancelling the dialog needs no
  // clean-up.
  if (m_busy || !sessionUser(m_container)) return;
  auto* picker = m_container.read(appPluginsProvider).find<engine::FileSelector>();
  if (!picker) {
    AppLogger::warning(QStringLiteral("no file selection plugin registered"), kProfileTag);
    return;
  }
  engine::OpenFileOptions options;
  options.title = ::tr("Choose a photo", "फोटो चुनें");
  options.filters = {{::tr("Images", "चित्र"), {"jpg", "jpeg", "png", "webp", "bmp", "gif"}}};
  options.initialDirectory = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  QPointer<ProfilePage> page(this);
  picker->openFile(options, [page](std::optional<QString> path) {
    // The answer may arrive after the page has closed; no path or an empty one ends the pick
    // without a message.
    if (!page || !path || path->isEmpty()) return;
    kit::detached(_prepareAndStore(page, *path), kProfileTag);
  });
}

std::optional<QByteArray> ProfilePage::preparePhoto(const QString& path) {
  // Limits both sides to 512, so a 2048 by 1024 picture comes out as 512 by 256 with its
  // proportions kept.
  return fitImageAsJpeg(path, {.maxWidth = kMaxPhotoSide, .maxHeight = kMaxPhotoSide, .quality = kPhotoQuality});
}

QCoro::Task<> ProfilePage::_prepareAndStore(QPointer<ProfilePage> page, QString path) {
  // Busy is tested again because it was not set while the dialog was open; another photo may have
  // started storing meanwhile.
  if (!page || page->m_busy) co_return;
  page->_setBusy(true);
  // The job gets its own copy of the path and calls a static method, so the worker thread never
  // touches the widget.
  auto job = [](QString file) { return preparePhoto(file); };
  QFuture<std::optional<QByteArray>> future = QtConcurrent::run(job, path);
  const std::optional<QByteArray> bytes = co_await future;
  if (!page) co_return;
  if (!bytes) {
    page->_message(::tr("Could not save photo — check internet.", "फोटो सेव नहीं हुई — इंटरनेट जाँचें।"));
    page->_setBusy(false);
    co_return;
  }
  // Busy stays set on purpose: _store takes it over and releases it.
  co_await _store(page, *bytes);
}

void ProfilePage::storePhoto(QByteArray bytes) {
  if (m_busy) return;
  // Set before the coroutine starts, because _store expects busy to be held already and only
  // clears it.
  _setBusy(true);
  kit::detached(_store(QPointer<ProfilePage>(this), std::move(bytes)), kProfileTag);
}

// Expects a live page with busy set. The user is read anew, since the session may have ended while
// the photo was being prepared; in that case nothing is written.
QCoro::Task<> ProfilePage::_store(QPointer<ProfilePage> page, QByteArray bytes) {
  const std::optional<AppUser> user = sessionUser(page->m_container);
  if (!user) {
    page->_setBusy(false);
    co_return;
  }
  // Checked on the raw bytes, before Base64 makes them a third longer: 307,200 bytes still pass
  // and become 409,600 characters, one byte more is refused.
  if (bytes.size() > kMaxPhotoBytes) {
    page->_message(::tr("Photo too large — pick a smaller one.", "फोटो बड़ी है — छोटी चुनें।"));
    page->_setBusy(false);
    co_return;
  }
  const QString encoded = QString::fromLatin1(bytes.toBase64());
  bool stored = false;
  try {
    cloud::CloudApp& cloudApp = page->m_container.read(cloudAppProvider);
    const cloud::Map fields{{QString::fromLatin1(kPhotoField), encoded}};
    // Merging writes the photo field alone; a plain set would replace the whole user document and
    // lose its other fields.
    co_await cloudApp.firestore()
        .doc(QStringLiteral("users/") + user->uid)
        .set(fields, cloud::SetOptions::merged());
    // Reached only when the write did not throw, so the flag decides below between showing the
    // photo and the message.
    stored = true;
  } catch (...) {
    AppLogger::warning(QStringLiteral("photo not saved: ") + kit::describeException(std::current_exception()),
                       kProfileTag);
  }
  // Placed after the catch so that it covers success and failure alike: a write that finishes
  // after the page has closed is kept but no longer shown.
  if (!page) co_return;
  if (stored) {
    // Shows the very text that was written, without fetching the document again.
    page->_setPhotoData(encoded);
  } else {
    page->_message(::tr("Could not save photo — check internet.", "फोटो सेव नहीं हुई — इंटरनेट जाँचें।"));
  }
  page->_setBusy(false);
}

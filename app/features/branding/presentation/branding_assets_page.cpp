/*
 * Shows the branding images and the president's message of one owner and lets the user replace
 * them. The page builds one tile per slot and follows the owner's document as a stream: each feed
 * goes through _take into m_fields, and _render hands every tile its address and upload state. A
 * pick travels the other way, from the tile's callback through pickAndUpload and uploadFile to the
 * branding service. The static coroutines hold the page or tile by QPointer and test it before
 * touching it again after a wait, since the widget may be gone by then.
 */
#include "features/branding/presentation/branding_assets_page.h"

#include "core/branding/server/embedded_branding_callables.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/platform/app_plugins.h"
#include "core/school_context/data/record_images.h"
#include "core/school_context/data/school_logo_service.h"
#include "core/storage/firebase_storage_service.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/file_selector.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/text_area.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kBrandingTag = QStringLiteral("BrandingAssetsPage");
constexpr int kBrandingPreviewSize = 64;
// Height of the president's message editor, in lines of text.
constexpr int kBrandingMessageLines = 4;

// Needs a living page: the coroutines below test their QPointer before they call this. The colour
// comes in as a raw token value and is turned into a drawable one here.
void showBrandingSnack(QWidget* page, const QString& text, QRgb colour) {
  AppSnackBar::show(page, text, {.background = AppColors::color(colour)});
}

}  // namespace

// The list order is the order of the tiles. A key does several jobs: field() derives the document
// field from it ("logo" gives "logoUrl"), uploadAsset receives it, and the tile's object name ends
// in it, so changing a key cuts the slot off from what is stored under the old one. The table is a
// function static, so the returned reference stays valid.
const QList<BrandingSlot>& brandingSlots() {
  static const QList<BrandingSlot> table{
      {QStringLiteral("logo"), QStringLiteral("Website / School Logo"), QStringLiteral("लोगो")},
      {QStringLiteral("signature"), QStringLiteral("Signature Pic"), QStringLiteral("हस्ताक्षर")},
      {QStringLiteral("idCardFront"), QStringLiteral("ID Card Front"), QStringLiteral("आईडी कार्ड फ्रंट")},
      {QStringLiteral("idCardBack"), QStringLiteral("ID Card Back"), QStringLiteral("आईडी कार्ड बैक")},
      {QStringLiteral("certificate"), QStringLiteral("Certificate"), QStringLiteral("प्रमाण पत्र")},
      {QStringLiteral("niyukti"), QStringLiteral("Niyukti (Appointment)"), QStringLiteral("नियुक्ति पत्र")},
      {QStringLiteral("donation"), QStringLiteral("Donation Receipt"), QStringLiteral("दान रसीद")},
      {QStringLiteral("slip"), QStringLiteral("Slip"), QStringLiteral("स्लिप")},
      // The one label in the language of the moment the list is first built.
      {QStringLiteral("aboutUs"), QStringLiteral("About Us Image"),
       ::tr(QStringLiteral("About Us Image"), QStringLiteral("About Us छवि"))},
      {QStringLiteral("presidentImage"), QStringLiteral("President Image"), QStringLiteral("अध्यक्ष फोटो")},
  };
  return table;
}

// ---------------------------------------------------------------------------------------------------
// One slot

class BrandingAssetTile::Preview : public QWidget {
 public:
  // As a child of the tile the preview cannot outlive the m_tile it reads while painting. It keeps
  // no state of its own; the tile's _refresh calls update() on it after every change.
  explicit Preview(BrandingAssetTile* tile) : QWidget(tile), m_tile(tile) {
    setFixedSize(kBrandingPreviewSize, kBrandingPreviewSize);
    setObjectName(QStringLiteral("brandingAssetPreview"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Half a pixel is taken off each side, 0.5 to 63.5 for a 64 pixel square, so that the smoothed
    // edge of the rounded shape stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, AppRadius::s, AppRadius::s);
    p.fillPath(clip, AppColors::color(AppColors::mutedFill));
    if (m_tile->m_uploading) return;  // the ring stands on top
    if (!m_tile->m_image.isNull()) {
      // Fills the square, cut to it.
      const QImage& image = m_tile->m_image;
      // Scales until the shorter side fills the square, then centres the overhang. A 200 by 100
      // image becomes 128 by 64 and is drawn from x = (64 - 128) / 2 = -32, which loses 32 pixels
      // on the left and on the right.
      const QSize filled = image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
      const QRect target(QPoint((width() - filled.width()) / 2, (height() - filled.height()) / 2), filled);
      // The clip rounds the image's corners like the background. The muted fill painted before it
      // still shows through transparent parts of the image.
      p.setClipPath(clip);
      p.drawImage(target, image);
      return;
    }
    // The broken icon means a fetch ended without an image. The plain one stands both for a slot
    // without an address and for an address whose fetch has not answered yet.
    const AppIcon& icon = m_tile->m_broken ? AppIcons::brokenImage : AppIcons::image;
    icon.paint(p, box, kBrandingPreviewSize * 0.5, AppColors::color(AppColors::secondaryText));
  }

 private:
  BrandingAssetTile* m_tile;
};

BrandingAssetTile::BrandingAssetTile(kit::ProviderContainer& container, BrandingSlot slot,
                                     std::function<void()> onPick, QWidget* parent)
    : QWidget(parent), m_container(container), m_slot(std::move(slot)), m_onPick(std::move(onPick)) {
  setObjectName(QStringLiteral("brandingAssetTile_") + m_slot.key);
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, AppSpace::s, 0, AppSpace::s);
  row->setSpacing(AppSpace::m);
  m_preview = new Preview(this);
  // This layout lies on the preview itself, so the ring is centred over what paintEvent draws.
  auto* ringLayout = new QVBoxLayout(m_preview);
  ringLayout->setContentsMargins(0, 0, 0, 0);
  m_ring = new CircularProgress(AppColors::color(AppColors::primary), 24, 3);
  m_ring->setObjectName(QStringLiteral("brandingAssetRing"));
  ringLayout->addWidget(m_ring, 0, Qt::AlignCenter);
  row->addWidget(m_preview, 0, Qt::AlignVCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  auto* title = new AppText(BiText(m_slot.title), {.role = AppType::bodyLarge.weighted(700),
                                                   .name = QStringLiteral("brandingAssetTitle")});
  title->setTextFormat(Qt::PlainText);
  texts->addWidget(title);
  m_subtitle = new AppText(BiText(), {.role = AppType::body, .name = QStringLiteral("brandingAssetSubtitle")});
  texts->addWidget(m_subtitle);
  row->addLayout(texts, 1);

  // The holder keeps the button's place at the end of the row, so _refresh can exchange the button
  // without touching the rest of the layout.
  m_buttonHolder = new QWidget;
  m_buttonHolder->setLayout(new QHBoxLayout);
  m_buttonHolder->layout()->setContentsMargins(0, 0, 0, 0);
  row->addWidget(m_buttonHolder, 0, Qt::AlignVCenter);
  // Must come last: it uses the ring, the subtitle, the holder and the preview, and it creates the
  // first pick button.
  _refresh();
}

// The page calls this for every tile on every render, so it has to be cheap when nothing changed.
// An unchanged address keeps the image or the broken mark already held and starts no fetch; a new
// one drops both at once, so the old picture never stands under the new address.
void BrandingAssetTile::present(const QString& url, bool uploading) {
  const bool changed = url != m_url;
  m_uploading = uploading;
  if (changed) {
    m_url = url;
    m_image = QImage();
    m_broken = false;
    // The fetch runs on after this returns, which is why it gets a guarded pointer and its own
    // copy of the address. An empty address needs no fetch and leaves the placeholder icon.
    if (!m_url.isEmpty()) kit::detached(_fetch(QPointer<BrandingAssetTile>(this), &m_container, m_url), kBrandingTag);
  }
  _refresh();
}

QString BrandingAssetTile::subtitleText() const {
  return m_subtitle->text();
}

// Brings the child widgets in line with m_url, m_uploading and the image state. It is safe to call
// repeatedly, since the button is rebuilt when its kind changes and otherwise left alone.
void BrandingAssetTile::_refresh() {
  const bool uploaded = !m_url.isEmpty();
  m_ring->setVisible(m_uploading);
  // Goes by the address alone, so a slot whose image could not be loaded still reads as uploaded.
  m_subtitle->setText(uploaded ? BiText(m_slot.hindi + QStringLiteral(" · Uploaded ✓"),
                                        m_slot.hindi + QStringLiteral(" · अपलोडेड ✓"))
                               : BiText(m_slot.hindi + QStringLiteral(" · Upload"),
                                        m_slot.hindi + QStringLiteral(" · अपलोड करें")));
  m_subtitle->setColor(uploaded ? AppColors::success : AppColors::secondaryText);
  // The button of the state shown: change an image, or upload the first.
  const bool wantEdit = uploaded;
  // The object name records which kind of button stands there. It is replaced when there is none
  // yet or when the slot went from empty to filled or back.
  if (!m_pick || (m_pick->objectName() == QStringLiteral("brandingAssetChange")) != wantEdit) {
    if (m_pick) {
      m_pick->hide();
      // Deletion waits for the event loop, because this may run inside the old button's own click
      // handler. Hiding it first keeps it from showing beside its successor until then.
      m_pick->deleteLater();
    }
    const QPointer<BrandingAssetTile> self(this);
    m_pick = new IconButton(wantEdit ? AppIcons::edit : AppIcons::photoCamera,
                            wantEdit ? BiText(QStringLiteral("Change"), QStringLiteral("बदलें"))
                                     : BiText(QStringLiteral("Upload"), QStringLiteral("अपलोड")),
                            [self] {
                              // The handler looks at the tile's state at the time of the click,
                              // not at the state when the button was made.
                              if (self && !self->m_uploading && self->m_onPick) self->m_onPick();
                            },
                            {.color = AppColors::primary, .fill = AppColors::primaryWash, .iconSize = 22, .boxSize = 40});
    m_pick->setObjectName(wantEdit ? QStringLiteral("brandingAssetChange") : QStringLiteral("brandingAssetUpload"));
    m_buttonHolder->layout()->addWidget(m_pick);
  }
  m_pick->setEnabled(!m_uploading);
  m_preview->update();
}

// A release counts as a tap when it is the left button and still inside the tile, so dragging off
// before letting go cancels. While an upload runs the tap is ignored, like the disabled button.
void BrandingAssetTile::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !m_uploading && m_onPick)
    m_onPick();
}

// Static and fed by value: the tile can be deleted or given another address during the wait, and
// the coroutine still has its own pointer and address to compare with.
QCoro::Task<> BrandingAssetTile::_fetch(QPointer<BrandingAssetTile> tile, kit::ProviderContainer* container,
                                        QString url) {
  const SchoolLogoService& fetcher = container->read(schoolLogoServiceProvider);
  const ImageFetchOptions options = container->read(recordImageFetchOptionsProvider);
  const std::optional<QImage> image = co_await fetchRecordImage(fetcher, options, url);
  // A newer address replaced this one meanwhile: its own fetch answers.
  if (!tile || tile->m_url != url) co_return;
  // No result clears the image and sets the broken mark; a result does the opposite, so the two
  // are never set together.
  tile->m_image = image.value_or(QImage());
  tile->m_broken = !image;
  tile->_refresh();
}

// ---------------------------------------------------------------------------------------------------
// The page

BrandingAssetsPage::BrandingAssetsPage(kit::ProviderContainer& container, QString ownerPath, BiText title,
                                       QWidget* parent)
    : QWidget(parent), m_container(container), m_ownerPath(std::move(ownerPath)), m_title(std::move(title)) {
  setObjectName(QStringLiteral("brandingAssetsPage"));
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("brandingAssetsColumn")});
  column->add(new AppText(
      BiText(QStringLiteral("Upload your logo and templates once — they are used for every print (ID, Certificate, "
                            "Niyukti, Donation, Slip)."),
             QStringLiteral("हर तरह के print (ID, Certificate, Niyukti, Donation, Slip) के लिए अपने logo व templates एक "
                            "बार upload करें।")),
      {.role = AppType::body, .color = AppColors::secondaryText, .name = QStringLiteral("brandingAssetsNote")}));
  // The handlers capture a guarded pointer, and the uploads they start are detached, so these may
  // finish after the page has been closed.
  const QPointer<BrandingAssetsPage> self(this);
  for (const BrandingSlot& slot : brandingSlots()) {
    const QString key = slot.key;
    auto* tile = new BrandingAssetTile(m_container, slot, [self, key] {
      kit::detached(BrandingAssetsPage::pickAndUpload(self, key), kBrandingTag);
    });
    m_tiles << tile;
    column->add(tile);
  }
  column->add(new AppText(BiText(QStringLiteral("President Message"), QStringLiteral("अध्यक्ष संदेश")),
                          {.role = AppType::title.weighted(700), .name = QStringLiteral("brandingMessageHeading")}));
  m_message = column->add(new TextArea({.hint = BiText(QStringLiteral("Write a message..."), QStringLiteral("संदेश लिखें...")),
                                        .lines = kBrandingMessageLines,
                                        .name = QStringLiteral("brandingMessage")}));
  auto* save = new AppButton(BiText(QStringLiteral("Save Message")),
                             [self] { kit::detached(BrandingAssetsPage::saveMessage(self), kBrandingTag); },
                             {.icon = AppIcons::save});
  save->setObjectName(QStringLiteral("brandingSaveMessage"));
  column->add(save, 0, Qt::AlignRight);
  column->addStretch(1);
  m_frame = AppPageScaffold::fill(this, m_container, m_title, column);
  // The tiles and the editor must exist before these two calls. _render puts every tile in its
  // empty state, and _follow starts the feeds, which _take writes into both.
  _render();
  _follow();
}

BrandingAssetsPage::~BrandingAssetsPage() = default;

// The title is set even when the owner is the same, as it can change by itself. The early return
// then keeps the running subscription instead of opening it again.
void BrandingAssetsPage::setOwner(QString ownerPath, BiText title) {
  m_title = std::move(title);
  m_frame->setTitle(m_title);
  if (ownerPath == m_ownerPath) return;
  m_ownerPath = std::move(ownerPath);
  _follow();
}

// Null for a key that no slot has.
BrandingAssetTile* BrandingAssetsPage::tile(const QString& key) const {
  for (BrandingAssetTile* t : m_tiles)
    if (t->slot().key == key) return t;
  return nullptr;
}

// Reads m_ownerPath, so setOwner assigns that first. The former subscription is cancelled before
// its stream is replaced.
void BrandingAssetsPage::_follow() {
  m_watch.cancel();
  m_stream = m_container.read(brandingServiceProvider).watchAssets(m_ownerPath);
  const QPointer<BrandingAssetsPage> self(this);
  const QString followed = m_ownerPath;
  m_watch = m_stream->listen([self, followed](const BrandingAssetsFeed& feed) {
    // Drops a feed that belongs to an owner the page has since left.
    if (self && self->m_ownerPath == followed) self->_take(feed);
  });
}

void BrandingAssetsPage::_take(const BrandingAssetsFeed& feed) {
  if (feed.error) {
    // An error empties every slot but leaves the editor and m_loaded alone, so the first good feed
    // that follows can still fill the message.
    m_fields = cloud::Map{};
    _render();
    return;
  }
  m_fields = feed.fields;
  // The message is taken from the first good feed and from no later one. Otherwise each change to
  // the document, such as a finished upload, would overwrite what the user is typing.
  if (!m_loaded) {
    const cloud::Value stored = m_fields.value(QStringLiteral("presidentMessage"));
    m_message->setText(stored.isString() ? stored.toString() : QString());
    m_loaded = true;
  }
  _render();
}

void BrandingAssetsPage::_render() {
  for (BrandingAssetTile* t : m_tiles) {
    const cloud::Value url = m_fields.value(t->slot().field());
    // A missing field or one that is not a string counts as no image. For the slot "idCardFront"
    // the field looked up is "idCardFrontUrl".
    t->present(url.isString() ? url.toString() : QString(), m_uploading.contains(t->slot().key));
  }
}

// Uploads are tracked per key, so several slots can show their ring at the same time.
void BrandingAssetsPage::_setUploading(const QString& key, bool running) {
  if (running) {
    m_uploading.insert(key);
  } else {
    m_uploading.remove(key);
  }
  _render();
}

QString BrandingAssetsPage::contentTypeFor(const QString& fileName) {
  // The text after the last dot decides, in lower case: "crest.v2.PNG" gives "png" and so
  // "image/png".
  const QString last = fileName.section(QLatin1Char('.'), -1).toLower();
  return last == QLatin1String("png") ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
}

// Ends quietly when the slot is already uploading, when the user cancels the dialog or when the
// page is closed meanwhile.
QCoro::Task<> BrandingAssetsPage::pickAndUpload(QPointer<BrandingAssetsPage> page, QString key) {
  if (!page || page->isUploading(key)) co_return;
  engine::FileSelector* picker = page->m_container.read(appPluginsProvider).find<engine::FileSelector>();
  if (!picker) {
    showBrandingSnack(page, QStringLiteral("Upload error: no file selection plugin is registered"), AppColors::danger);
    co_return;
  }
  engine::OpenFileOptions options;
  options.filters = {{::tr(QStringLiteral("Images"), QStringLiteral("चित्र")),
                      {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("webp")}}};
  options.initialDirectory = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  kit::Future<std::optional<QString>> picked;
  // Bridges the picker's callback to the coroutine: the callback completes its copy of the future,
  // and that wakes the co_await below.
  picker->openFile(options, [picked](std::optional<QString> path) mutable { picked.complete(std::move(path)); });
  const std::optional<QString> path = co_await picked;
  if (!path || path->isEmpty() || !page) co_return;
  co_await uploadFile(page, key, *path);
}

// Reads, checks and sends one file. It tests the slot again, because another upload of it may have
// started while the file dialog was open.
QCoro::Task<> BrandingAssetsPage::uploadFile(QPointer<BrandingAssetsPage> page, QString key, QString filePath) {
  if (!page || page->isUploading(key)) co_return;
  std::optional<QByteArray> bytes;
  QString failure;
  try {
    bytes = co_await FirebaseStorageService::readFileBytes(filePath);
  } catch (...) {
    // The error is kept as text and shown after the block, so that one test of the page covers
    // success and failure alike.
    failure = kit::describeException(std::current_exception());
  }
  if (!page) co_return;
  if (!failure.isEmpty()) {
    showBrandingSnack(page, QStringLiteral("Upload error: ") + failure, AppColors::danger);
    co_return;
  }
  // A file without content ends here without a notice.
  if (!bytes || bytes->isEmpty()) co_return;
  // A file of exactly the limit still passes.
  if (bytes->size() > kBrandingImageMaxBytes) {
    // The page's one style for a notice that is no failure.
    showBrandingSnack(page, ::tr(QStringLiteral("Image is too large (max 3 MB)"), QStringLiteral("छवि बहुत बड़ी है (अधिकतम 3 MB)")),
                      AppColors::success);
    co_return;
  }
  // From here on every path that still has a page must reach the matching call with false, or the
  // slot would stay locked. The catch below sees to that when the upload throws.
  page->_setUploading(key, true);
  const QString contentType = contentTypeFor(QFileInfo(filePath).fileName());
  // The owner is fixed before the wait, so a later setOwner does not redirect this upload.
  const QString ownerPath = page->m_ownerPath;
  BrandingService& service = page->m_container.read(brandingServiceProvider);
  try {
    co_await service.uploadAsset(*bytes, contentType, key, ownerPath);
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  if (!page) co_return;
  // This ends the ring but sets no address. The tile gets its address from m_fields, which the
  // followed document fills.
  page->_setUploading(key, false);
  if (failure.isEmpty()) {
    showBrandingSnack(page, QStringLiteral("Uploaded ✓"), AppColors::success);
  } else {
    showBrandingSnack(page, QStringLiteral("Upload error: ") + failure, AppColors::danger);
  }
}

// Sends the trimmed text, an empty one included, which is how a message is cleared. The editor
// keeps the text as typed.
QCoro::Task<> BrandingAssetsPage::saveMessage(QPointer<BrandingAssetsPage> page) {
  if (!page) co_return;
  const cloud::Map fields{{"presidentMessage", page->m_message->text().trimmed()}};
  const QString ownerPath = page->m_ownerPath;
  BrandingService& service = page->m_container.read(brandingServiceProvider);
  QString failure;
  try {
    co_await service.saveText(ownerPath, fields);
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  if (!page) co_return;
  if (failure.isEmpty()) {
    showBrandingSnack(page, QStringLiteral("Message saved ✓"), AppColors::success);
  } else {
    showBrandingSnack(page, QStringLiteral("Save error: ") + failure, AppColors::danger);
  }
}

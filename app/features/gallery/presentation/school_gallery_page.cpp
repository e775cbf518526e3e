/*
 * Shows a school's photos as a live grid and lets managing roles add, edit and delete them. Each
 * feed from watchGallery passes through _show into the page's state, and _render picks one of four
 * views from it, building the strip, album chips and tiles anew. Tiles and the full view fetch
 * their pictures in detached coroutines. Changes go to CloudFunctionsService without touching
 * m_photos, so they appear with a later feed. The page's coroutines hold it as a QPointer and test
 * that after an await before using the page again.
 */
#include "features/gallery/presentation/school_gallery_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/functions/cloud_functions_service.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/platform/app_plugins.h"
#include "core/school_context/data/record_images.h"
#include "core/school_context/data/school_logo_service.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/storage/jpeg_image_fit.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/file_selector.h"
#include "features/gallery/presentation/gallery_look.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/worker.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/text_field.h"

#include "cloud/cloud_app.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>

namespace {

const QString kGalleryTag = QStringLiteral("SchoolGalleryPage");
// Used for the count in the strip and for the check at the start of _addPhoto. The message for a
// full gallery spells out 50 in both languages, so it has to change together with this number.
constexpr int kGalleryLimit = 50;
constexpr int kGalleryTileMax = 180;
constexpr int kGalleryGap = 6;
constexpr int kGalleryLongPressMs = 600;
constexpr int kGalleryPictureWidth = 1280;
constexpr int kGalleryPictureQuality = 72;

// Sets m_canManage, which decides on the add button, the long press and the Edit and Delete
// buttons. A role that is not listed can only look.
bool galleryManages(UserRole role) {
  return role == UserRole::principal || role == UserRole::teacher || role == UserRole::teacherAdmin ||
         role == UserRole::superAdmin || role == UserRole::ngoAdmin;
}

// One square of the grid: the photo cropped to fill it, a strip of caption and date over its foot.
class GalleryTile : public QWidget {
 public:
  // An empty onLongPress turns the long press off: the timer is then not started, and holding the
  // button before letting go still counts as a tap.
  GalleryTile(GalleryPhoto photo, std::function<void()> onTap, std::function<void()> onLongPress)
      : m_photo(std::move(photo)), m_onTap(std::move(onTap)), m_onLongPress(std::move(onLongPress)) {
    setObjectName(QStringLiteral("galleryTile"));
    setCursor(Qt::PointingHandCursor);
    m_press.setSingleShot(true);
    m_press.setInterval(kGalleryLongPressMs);
    QObject::connect(&m_press, &QTimer::timeout, this, [this] {
      // Fires while the button is still down. The flag tells the release that follows not to open
      // the photo as well.
      m_longPressed = true;
      if (m_onLongPress) m_onLongPress();
    });
  }

  const GalleryPhoto& photo() const { return m_photo; }
  // No image means that the fetch failed. Until this is called the tile shows only its plain fill,
  // so a slow picture does not look like a broken one.
  void setImage(std::optional<QImage> image) {
    m_failed = !image;
    if (image) m_image = std::move(*image);
    m_loaded = true;
    update();
  }
  bool hasImage() const { return !m_image.isNull(); }
  const QImage& image() const { return m_image; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    QPainterPath clip;
    clip.addRoundedRect(box, AppRadius::s, AppRadius::s);
    // The clip stays on for the whole paint, so the picture and the strip both follow the rounded
    // corners.
    p.setClipPath(clip);
    p.fillRect(box, AppColors::color(AppColors::mutedFill));
    if (!m_image.isNull()) {
      // Cropped to fill the square, from the picture's middle.
      const QSizeF scaled = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
      // The side that overhangs gets a negative offset. A 400 x 200 picture in a 180 x 180 tile is
      // scaled to 360 x 180 and starts at x = (180 - 360) / 2 = -90, which cuts 90 from the left
      // and the right.
      const QRectF target((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2,
                          scaled.width(), scaled.height());
      p.drawImage(target, m_image);
    } else if (m_loaded && m_failed) {
      AppIcons::brokenImage.paint(p, box, 36, AppColors::color(AppColors::mutedText));
    }
    const QString date = m_photo.dateText();
    if (m_photo.caption.isEmpty() && date.isEmpty()) return;
    // One line of text needs 24 pixels, caption and date together 40. Less the margins of 3 above
    // and below, 40 leaves 34, enough for two lines of 16 with the second starting at 17.
    const int stripHeight = m_photo.caption.isEmpty() || date.isEmpty() ? 24 : 40;
    const QRectF strip(0, box.height() - stripHeight, box.width(), stripHeight);
    p.fillRect(strip, AppColors::color(GalleryLook::captionStrip));
    p.setPen(AppColors::color(GalleryLook::captionText));
    QFont font = this->font();
    font.setPixelSize(12);
    p.setFont(font);
    const QRectF inner = strip.adjusted(6, 3, -6, -3);
    QRectF line = inner;
    if (!m_photo.caption.isEmpty()) {
      font.setWeight(QFont::DemiBold);
      p.setFont(font);
      line.setHeight(16);
      p.drawText(
          line, Qt::AlignLeft | Qt::AlignVCenter,
          QFontMetrics(font).elidedText(m_photo.caption, Qt::ElideRight, static_cast<int>(line.width())));
      // Moves down only when a caption was drawn; a date alone takes the first line.
      line.translate(0, 17);
      font.setWeight(QFont::Normal);
      p.setFont(font);
    }
    if (!date.isEmpty()) {
      line.setHeight(16);
      p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, date);
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    // Cleared at each left press, else one long press would swallow the taps after it.
    m_longPressed = false;
    if (m_onLongPress) m_press.start();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    m_press.stop();
    // A release outside the tile is no tap, so a press can be called off by dragging away.
    if (!m_longPressed && rect().contains(event->position().toPoint()) && m_onTap) m_onTap();
  }

 private:
  GalleryPhoto m_photo;
  std::function<void()> m_onTap;
  std::function<void()> m_onLongPress;
  QImage m_image;
  bool m_loaded = false;
  bool m_failed = false;
  bool m_longPressed = false;
  QTimer m_press;
};

// Square tiles at most 180 wide, 6 apart, as many to a row as the width holds.
class GalleryGrid : public QWidget {
 public:
  void addTile(QWidget* tile) {
    // The grid becomes the tile's parent and so its owner. Setting a parent hides a widget, hence
    // the show below. The tile gets its place only in the next resizeEvent, so tiles are added
    // before the grid is laid out.
    tile->setParent(this);
    m_tiles << tile;
    tile->show();
    updateGeometry();
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    const auto [columns, side] = _cells(width);
    // Rounds up to whole rows: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows. No tiles give 0
    // rows and height 0.
    const int rows = (static_cast<int>(m_tiles.size()) + columns - 1) / columns;
    return rows == 0 ? 0 : rows * side + (rows - 1) * kGalleryGap;
  }
  QSize sizeHint() const override { return {kGalleryTileMax * 3, heightForWidth(kGalleryTileMax * 3)}; }
  QSize minimumSizeHint() const override { return {kGalleryTileMax, 0}; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    const auto [columns, side] = _cells(width());
    for (int i = 0; i < m_tiles.size(); ++i) {
      const int row = i / columns;
      const int column = i % columns;
      m_tiles[i]->setGeometry(column * (side + kGalleryGap), row * (side + kGalleryGap), side, side);
    }
    // Claims the height of all rows for the present width, so that the surrounding layout cannot
    // squeeze the lower rows away.
    setMinimumHeight(heightForWidth(width()));
  }

 private:
  std::pair<int, int> _cells(int width) const {
    // For a width of 540 this is (540 + 6 + 179) / 186 = 3 columns, and the side is (540 - 2 * 6)
    // / 3 = 176. Both are kept at 1 or more, so a very small width neither divides by zero nor
    // gives an empty tile. Pixels left over by the division stay free at the right.
    const int columns =
        std::max(1, (width + kGalleryGap + kGalleryTileMax - 1) / (kGalleryTileMax + kGalleryGap));
    const int side = std::max(1, (width - (columns - 1) * kGalleryGap) / columns);
    return {columns, side};
  }
  QList<QWidget*> m_tiles;
};

// The full picture on black: the wheel zooms, dragging (or the scroll bars) moves it.
class GalleryZoomView : public QScrollArea {
 public:
  explicit GalleryZoomView(QImage image) : m_image(std::move(image)) {
    setObjectName(QStringLiteral("galleryFullImage"));
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignCenter);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, AppColors::color(GalleryLook::viewer));
    dark.setColor(QPalette::Base, AppColors::color(GalleryLook::viewer));
    setPalette(dark);
    setBackgroundRole(QPalette::Window);
    m_label = new QLabel;
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setAutoFillBackground(true);
    m_label->setPalette(dark);
    setWidget(m_label);
    viewport()->setAutoFillBackground(true);
    viewport()->setPalette(dark);
  }
  // Swaps the picture and keeps the zoom. The full view starts with a null image and gets the real
  // one here when its download ends.
  void setImage(QImage image) {
    m_image = std::move(image);
    _fit();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    _fit();
  }
  void wheelEvent(QWheelEvent* event) override {
    // One step in and one step out cancel out, as 1.25 * 0.8 = 1. The lower bound of 1 is the
    // whole picture in view, the upper one six times that. The base class is not called, so the
    // wheel does not scroll too.
    m_zoom = std::clamp(m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8), 1.0, 6.0);
    _fit();
    event->accept();
  }
  void mousePressEvent(QMouseEvent* event) override { m_drag = event->position().toPoint(); }
  void mouseMoveEvent(QMouseEvent* event) override {
    const QPoint now = event->position().toPoint();
    // The bars move against the pointer so that the picture follows it: 10 pixels to the right
    // lower the horizontal value by 10. The bars stop at their own ends, so no check is needed
    // here.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (now - m_drag).x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - (now - m_drag).y());
    m_drag = now;
  }

 private:
  void _fit() {
    if (m_image.isNull()) {
      // With no picture yet the label still fills the view, which keeps it black all over.
      m_label->resize(maximumViewportSize());
      return;
    }
    // The room without scroll bars: at the first zoom the whole picture fits it.
    const QSize room = maximumViewportSize();
    // In a room of 800 x 600 a 2000 x 1000 picture is fitted to 800 x 400, and at zoom 1.25 to
    // 1000 x 500.
    const QSize fitted = m_image.size().scaled(room, Qt::KeepAspectRatio) * m_zoom;
    // Scales from the stored original each time, so that repeated zooming does not add up losses.
    m_label->setPixmap(
        QPixmap::fromImage(m_image.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // The label is never smaller than the room, which keeps a small picture centred. In the
    // example above it is 800 x 600 at first, then 1000 x 600, so that only sideways scrolling is
    // possible.
    m_label->resize(fitted.expandedTo(room));
  }
  QImage m_image;
  QLabel* m_label = nullptr;
  double m_zoom = 1.0;
  QPoint m_drag;
};

// For 42 photos the English text is "42 / 50 photos"; from 50 on the mark for a full gallery
// follows.
BiText galleryStripText(int photos) {
  const QString count = QString::number(photos) + QStringLiteral(" / ") + QString::number(kGalleryLimit);
  const bool full = photos >= kGalleryLimit;
  return BiText(count + QStringLiteral(" photos") + (full ? QStringLiteral("  •  full") : QString()),
                count + QStringLiteral(" फ़ोटो") + (full ? QStringLiteral("  •  भर गई") : QString()));
}

AppText* galleryPlain(const QString& text, AppTextOptions options) {
  auto* label = new AppText(BiText(text), std::move(options));
  // Albums and captions are typed by users; as plain text, any markup in them is shown as written
  // and not interpreted.
  label->setTextFormat(Qt::PlainText);
  return label;
}

// A new render may delete the tile during the download, so it is held as a QPointer and a late
// picture is dropped. The fetcher is held by reference and has to outlive the download.
QCoro::Task<> galleryLoadTile(QPointer<GalleryTile> tile, const SchoolLogoService& fetcher,
                              ImageFetchOptions options, QString url) {
  std::optional<QImage> image = co_await fetchRecordImage(fetcher, std::move(options), std::move(url));
  if (tile) tile->setImage(std::move(image));
}

// view is a plain pointer, so it is used only while the dialog still exists. A failed download
// leaves the black area as it is.
QCoro::Task<> galleryLoadFull(QPointer<QDialog> dialog, GalleryZoomView* view,
                              const SchoolLogoService& fetcher, ImageFetchOptions options, QString url) {
  std::optional<QImage> image = co_await fetchRecordImage(fetcher, std::move(options), std::move(url));
  if (dialog && image) view->setImage(std::move(*image));
}

}  // namespace

// Gives the picture as base64 text of a JPEG, made with a width limit of 1280. It runs on a worker
// from _addPhoto, so it must not touch widgets or the page's state.
QString SchoolGalleryPage::encodePicture(const QString& path) {
  const std::optional<QByteArray> jpeg =
      fitImageAsJpeg(path, {.maxWidth = kGalleryPictureWidth, .quality = kGalleryPictureQuality});
  if (!jpeg) throw std::runtime_error("Bad image");
  return QString::fromLatin1(jpeg->toBase64());
}

SchoolGalleryPage::SchoolGalleryPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("schoolGalleryPage"));
  const AppUser user = container.read(currentUserProvider);
  const std::optional<QString> effective = container.read(effectiveSchoolIdProvider);
  // The effective school wins; when it is unset or empty the user's stored one is taken, and with
  // neither the id stays empty. School and role are read once, here.
  m_schoolId = effective && !effective->isEmpty() ? *effective : user.storedSchoolId().value_or(QString());
  // Has to be known before the views are built, because the empty text, the room under the grid
  // and the add button depend on it.
  m_canManage = galleryManages(user.role);

  m_views = new QStackedWidget;
  m_views->setObjectName(QStringLiteral("galleryViews"));
  m_loading = new PageMessage(BiText("Loading…", "लोड हो रहा है…"));
  m_loading->setObjectName(QStringLiteral("galleryLoading"));
  m_failed = new PageMessage(BiText("Could not load gallery", "गैलरी लोड नहीं हुई"));
  m_failed->setObjectName(QStringLiteral("galleryFailed"));

  m_empty = new QWidget;
  m_empty->setObjectName(QStringLiteral("galleryEmpty"));
  auto* emptyColumn = new QVBoxLayout(m_empty);
  emptyColumn->addStretch(1);
  emptyColumn->addWidget(new AppIconView(AppIcons::photoLibrary, {.size = 64, .color = AppColors::mutedText}),
                         0, Qt::AlignHCenter);
  const BiText emptyText = m_canManage ? BiText(QStringLiteral("No photos yet — tap \"Add Photo\""),
                                                QStringLiteral("अभी कोई फ़ोटो नहीं — \"फ़ोटो जोड़ें\" दबाएँ"))
                                       : BiText("No photos yet", "अभी कोई फ़ोटो नहीं");
  auto* emptyLine = new AppText(emptyText, {.role = AppType::bodyLarge,
                                            .color = AppColors::secondaryText,
                                            .align = Qt::AlignCenter,
                                            .name = QStringLiteral("galleryEmptyText")});
  emptyColumn->addWidget(emptyLine);
  emptyColumn->addStretch(1);

  auto* column =
      new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("galleryColumn")});
  m_body = column;
  auto* bodyArea = column->add(new QWidget);
  m_bodyLayout = new QVBoxLayout(bodyArea);
  m_bodyLayout->setContentsMargins(0, 0, 0, 0);
  m_bodyLayout->setSpacing(AppSpace::m);
  // Room under the grid so that the floating button never covers the last row.
  column->addSpacing(m_canManage ? 88 : 0);
  column->addStretch(1);

  for (QWidget* view : {m_loading, m_failed, m_empty, m_body}) m_views->addWidget(view);

  AppPageScaffold::Options frame;
  if (m_canManage) {
    m_add = new CommonPrimaryButton(BiText("Add Photo", "फ़ोटो जोड़ें"), [this] { addPhoto(); },
                                    {.icon = AppIcons::addPhotoAlternate});
    m_add->setObjectName(QStringLiteral("galleryAdd"));
    frame.floatingActionButton = m_add;
  }
  AppPageScaffold::fill(this, container, BiText("School Gallery", "स्कूल गैलरी"), m_views, frame);

  // An empty school id is fine here: watchGallery then delivers one empty feed and the page shows
  // its empty view.
  m_stream = watchGallery(container.read(cloudAppProvider).firestore(), m_schoolId);
  // The listener goes through a QPointer, so a feed that comes after the page is gone does
  // nothing.
  m_subscription = m_stream.listen([self = QPointer<SchoolGalleryPage>(this)](const GalleryFeed& feed) {
    if (self) self->_show(feed);
  });
  // Shows the loading view as long as no feed has arrived.
  _render();
}

// Counts all photos of the last feed whatever album is selected, and gives 0 before the first
// feed.
QString SchoolGalleryPage::stripText() const {
  return galleryStripText(static_cast<int>(m_photos.size())).text();
}

// A feed replaces the whole state, the error included, so a good feed after a failed one brings
// the grid back.
void SchoolGalleryPage::_show(const GalleryFeed& feed) {
  m_loaded = true;
  m_error = feed.error;
  m_photos = feed.photos;
  _render();
}

void SchoolGalleryPage::_render() {
  // The three early returns go from the least known state to the most: no feed yet, a failed one,
  // an empty one. They leave m_album alone, so a selection outlives a passing error.
  if (!m_loaded) {
    m_views->setCurrentWidget(m_loading);
    return;
  }
  if (m_error) {
    m_views->setCurrentWidget(m_failed);
    return;
  }
  if (m_photos.isEmpty()) {
    m_views->setCurrentWidget(m_empty);
    return;
  }
  // The strip, chips and grid of the last render go before new ones are added, else they would
  // pile up in the layout.
  LayoutTools::clearLater(m_bodyLayout->parentWidget());
  // A set gives each album one chip and a steady order by name: photos in "Sports", "Annual Day"
  // and "Sports" give the chips "Annual Day" and "Sports". Photos without an album appear only
  // under All.
  std::set<QString> names;
  for (const GalleryPhoto& p : m_photos) {
    if (!p.album.isEmpty()) names.insert(p.album);
  }
  // A selected album that no photo holds any more leaves all albums shown.
  if (m_album && !names.count(*m_album)) m_album.reset();

  auto* strip = new QWidget;
  strip->setObjectName(QStringLiteral("galleryStrip"));
  strip->setAutoFillBackground(true);
  QPalette tint = strip->palette();
  tint.setColor(QPalette::Window, AppColors::color(AppColors::primaryWash));
  strip->setPalette(tint);
  auto* stripRow = new QHBoxLayout(strip);
  stripRow->setContentsMargins(AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s);
  stripRow->addWidget(new AppText(
      galleryStripText(static_cast<int>(m_photos.size())),
      {.role = AppType::label, .color = AppColors::primaryInk, .name = QStringLiteral("galleryStripText")}));
  m_bodyLayout->addWidget(strip);

  if (!names.empty()) {
    auto* chips = new QWidget;
    chips->setObjectName(QStringLiteral("galleryAlbums"));
    auto* flow = new FlowLayout(chips, AppSpace::s, AppSpace::s);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* all = new ChoiceChip(BiText("All", "सभी"));
    all->setObjectName(QStringLiteral("galleryAlbumAll"));
    all->setSelected(!m_album);
    connect(all, &QAbstractButton::clicked, this, [this] {
      m_album.reset();
      // The render waits for the next turn of the event loop, because it clears the chips, and
      // this one is still handling its click.
      QTimer::singleShot(0, this, [this] { _render(); });
    });
    flow->addWidget(all);
    for (const QString& name : names) {
      auto* chip = new ChoiceChip(BiText(name));
      chip->setObjectName(QStringLiteral("galleryAlbumChip"));
      chip->setSelected(m_album == name);
      connect(chip, &QAbstractButton::clicked, this, [this, name] {
        m_album = name;
        QTimer::singleShot(0, this, [this] { _render(); });
      });
      flow->addWidget(chip);
    }
    m_bodyLayout->addWidget(chips);
  }

  auto* grid = new GalleryGrid;
  grid->setObjectName(QStringLiteral("galleryGrid"));
  for (const GalleryPhoto& photo : m_photos) {
    // The filter touches only the tiles; the strip keeps the count of the whole gallery.
    if (m_album && photo.album != *m_album) continue;
    grid->addTile(_tile(photo));
  }
  m_bodyLayout->addWidget(grid);
  m_views->setCurrentWidget(m_body);
}

QWidget* SchoolGalleryPage::_tile(const GalleryPhoto& photo) {
  std::function<void()> longPress;
  // The photo is captured by value here and for the tap, since the next feed replaces m_photos
  // while old tiles may still be around.
  if (m_canManage) longPress = [this, photo] { deletePhoto(photo); };
  auto* tile = new GalleryTile(
      photo, [this, photo] { openFull(photo); }, std::move(longPress));
  // Runs detached, so the grid appears at once and fills in as pictures arrive. Each render makes
  // new tiles and so asks for each shown picture again.
  kit::detached(galleryLoadTile(QPointer<GalleryTile>(tile), m_container.read(schoolLogoServiceProvider),
                                m_container.read(recordImageFetchOptionsProvider), photo.url),
                kGalleryTag);
  return tile;
}

// Covers encoding and upload. m_busy makes addPhoto return early, and the button shows its loading
// state with no action behind it.
void SchoolGalleryPage::_setBusy(bool busy) {
  m_busy = busy;
  // The button exists only for managing roles.
  if (!m_add) return;
  m_add->setLoading(busy);
  m_add->setAction(busy ? std::function<void()>() : [this] { addPhoto(); });
}

void SchoolGalleryPage::addPhoto() {
  if (!m_canManage || m_busy) return;
  kit::detached(_addPhoto(QPointer<SchoolGalleryPage>(this)), kGalleryTag);
}

// The task starts running at the call, so the lines before the first await can use self unchecked.
// Past an await the page may be gone.
QCoro::Task<> SchoolGalleryPage::_addPhoto(QPointer<SchoolGalleryPage> self) {
  // Compares with the last delivered list, before the user has to choose a file.
  if (self->m_photos.size() >= kGalleryLimit) {
    AppSnackBar::show(self, ::tr("Gallery is full (50 max). Delete a photo to add a new one.",
                                 "गैलरी भर गई (अधिकतम 50)। नई जोड़ने को कोई फ़ोटो हटाएँ।"));
    co_return;
  }
  engine::FileSelector* picker = self->m_container.read(appPluginsProvider).find<engine::FileSelector>();
  if (!picker) co_return;
  engine::OpenFileOptions options;
  options.title = ::tr("Add Photo", "फ़ोटो जोड़ें");
  options.filters = {{::tr("Images", "चित्र"),
                      {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                       QStringLiteral("webp"), QStringLiteral("bmp")}}};
  options.initialDirectory = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  kit::Future<std::optional<QString>> picked;
  // The callback works on a copy of the future that completes the one awaited below, which turns
  // the picker's callback into a result for this coroutine.
  picker->openFile(options,
                   [picked](std::optional<QString> path) mutable { picked.complete(std::move(path)); });
  const std::optional<QString> path = co_await picked;
  // A cancelled picker ends the task silently, as does a page closed in the meantime.
  if (!self || !path || path->isEmpty()) co_return;

  // The selected album is offered as the default, so that a photo added from within an album lands
  // there unless the user changes it.
  const QString album = self->m_album.value_or(QString());
  const std::optional<std::pair<QString, QString>> meta = co_await promptMeta(self, album, QString());
  if (!self || !meta) co_return;

  self->_setBusy(true);
  CloudFunctionsService& functions = self->m_container.read(cloudFunctionsServiceProvider);
  // Copied from the page before the awaits. If the page is closed during encoding, the upload
  // still goes on without it.
  const QString schoolId = self->m_schoolId;
  try {
    const QString file = *path;
    auto job = [file] { return encodePicture(file); };
    // Decoding and scaling run on a worker so that the window keeps responding.
    const QString base64 = co_await kit::onWorker(std::move(job));
    // The pair holds album first and caption second, while the call takes the caption before the
    // album. The same holds in _editMeta.
    const bool added = co_await functions.uploadGalleryPhoto(schoolId, base64, meta->second, meta->first);
    if (!self) co_return;
    if (added) {
      AppSnackBar::show(self, ::tr("Photo added ✓", "फ़ोटो जुड़ गई ✓"),
                        {.background = AppColors::color(AppColors::success)});
    } else {
      AppSnackBar::show(self, ::tr("Upload failed (check connection)", "अपलोड विफल (कनेक्शन जाँचें)"),
                        {.background = AppColors::color(AppColors::danger)});
    }
  } catch (const std::exception& e) {
    if (self)
      AppSnackBar::show(self, ::tr("Error", "त्रुटि") + QStringLiteral(": ") + QString::fromUtf8(e.what()));
  }
  // Success, refusal and a caught exception all come through here, so the button is usable again
  // after each of them. The early return above happens only when there is no page left.
  if (self) self->_setBusy(false);
}

// Asks for album and caption and gives them trimmed, in that order. Any answer but OK gives
// nullopt; OK with blank fields gives two empty strings, which callers treat as a valid answer.
QCoro::Task<std::optional<std::pair<QString, QString>>> SchoolGalleryPage::promptMeta(QWidget* context,
                                                                                      QString album,
                                                                                      QString caption) {
  auto* content = new QWidget;
  auto* fields = new QVBoxLayout(content);
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setSpacing(AppSpace::m);
  auto* albumField = new TextField({.label = BiText("Album", "एल्बम"),
                                    .hint = BiText("e.g. Annual Day 2026", "जैसे वार्षिकोत्सव 2026"),
                                    .name = QStringLiteral("galleryAlbumField")});
  albumField->setText(album);
  auto* captionField = new TextField({.label = BiText("Caption (optional)", "कैप्शन (वैकल्पिक)"),
                                      .name = QStringLiteral("galleryCaptionField")});
  captionField->setText(caption);
  fields->addWidget(albumField);
  fields->addWidget(captionField);
  QPointer<TextField> albumRead(albumField);
  QPointer<TextField> captionRead(captionField);
  // Focus is set one turn later, when the dialog that holds the field has been opened.
  QTimer::singleShot(0, albumField, [albumRead] {
    if (albumRead) albumRead->edit()->setFocus();
  });
  AppDialogOptions dialog{
      .title = BiText("Photo details", "फ़ोटो विवरण"),
      .content = content,
      .buttons = {{.label = BiText("Cancel", "रद्द"), .name = QStringLiteral("galleryMetaCancel")},
                  {.label = BiText("OK", "ठीक"),
                   .tone = DialogTone::primary,
                   .name = QStringLiteral("galleryMetaOk")}},
      .name = QStringLiteral("galleryMeta"),
      .minWidth = 400};
  // The fields are read as the OK answer closes the dialog, before it goes with them.
  auto texts = std::make_shared<std::pair<QString, QString>>();
  std::optional<int> answer;
  {
    AppDialog* opened = AppDialog::open(context, dialog);
    QObject::connect(opened, &AppDialog::answered, opened, [texts, albumRead, captionRead](int index) {
      // 1 is the place of OK in the button list above; reordering the buttons means changing this
      // and the test at the end.
      if (index != 1 || !albumRead || !captionRead) return;
      texts->first = albumRead->text().trimmed();
      texts->second = captionRead->text().trimmed();
    });
    kit::Future<std::optional<int>> closed;
    QObject::connect(opened, &QDialog::finished, opened, [closed, opened]() mutable {
      const int index = opened->answer();
      // Closing the dialog without a button becomes nullopt, so the await below ends in that case
      // too.
      closed.complete(index == AppDialog::kNoAnswer ? std::nullopt : std::optional<int>(index));
    });
    answer = co_await closed;
  }
  // An empty optional also differs from 1, so this one test covers both Cancel and a plain close.
  if (answer != 1) co_return std::nullopt;
  co_return *texts;
}

// Opens the dialog at once with a black area, in which the picture appears when galleryLoadFull
// has it. Album, caption and date get a line only when they are not empty.
AppDialog* SchoolGalleryPage::openFull(const GalleryPhoto& photo) {
  auto* header = new QWidget;
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::s);
  auto* black = new QWidget;
  black->setObjectName(QStringLiteral("galleryFullView"));
  black->setAutoFillBackground(true);
  QPalette dark = black->palette();
  dark.setColor(QPalette::Window, AppColors::color(GalleryLook::viewer));
  black->setPalette(dark);
  auto* blackColumn = new QVBoxLayout(black);
  blackColumn->setContentsMargins(AppSpace::s, AppSpace::s, AppSpace::s, AppSpace::m);
  blackColumn->setSpacing(AppSpace::xs);
  auto* view = new GalleryZoomView(QImage());
  view->setMinimumSize(520, 360);
  blackColumn->addWidget(view, 1);
  if (!photo.album.isEmpty())
    blackColumn->addWidget(
        galleryPlain(QStringLiteral("📁 ") + photo.album,
                     {.color = AppColors::onDark, .name = QStringLiteral("galleryFullAlbum")}));
  if (!photo.caption.isEmpty())
    blackColumn->addWidget(galleryPlain(photo.caption, {.role = AppType::bodyLarge.weighted(600),
                                                        .color = AppColors::onDark,
                                                        .name = QStringLiteral("galleryFullCaption")}));
  if (!photo.dateText().isEmpty())
    blackColumn->addWidget(galleryPlain(
        photo.dateText(), {.color = AppColors::onDark, .name = QStringLiteral("galleryFullDate")}));
  column->addWidget(black, 1);

  QList<AppDialogButton> buttons;
  if (m_canManage) {
    // The order matters: the answer handler below takes 0 as Edit and 1 as Delete. Other roles get
    // no buttons.
    buttons = {{.label = BiText("Edit", "एडिट"), .name = QStringLiteral("galleryFullEdit")},
               {.label = BiText("Delete", "हटाएँ"),
                .tone = DialogTone::danger,
                .name = QStringLiteral("galleryFullDelete")}};
  }
  AppDialog* dialog = AppDialog::open(
      this, {.content = header, .buttons = buttons, .name = QStringLiteral("galleryFull"), .minWidth = 640});
  if (m_canManage) {
    // Holds its own copy of the photo, as the handler runs long after the caller's reference may
    // have ended.
    connect(dialog, &AppDialog::answered, this, [this, photo](int index) {
      // The full view is closed first; the edit or the deletion then runs over the page.
      QTimer::singleShot(0, this, [this, photo, index] {
        if (index == 0) editMeta(photo);
        if (index == 1) deletePhoto(photo);
      });
    });
  }
  kit::detached(galleryLoadFull(QPointer<QDialog>(dialog), view, m_container.read(schoolLogoServiceProvider),
                                m_container.read(recordImageFetchOptionsProvider), photo.url),
                kGalleryTag);
  return dialog;
}

void SchoolGalleryPage::editMeta(const GalleryPhoto& photo) {
  if (!m_canManage) return;
  kit::detached(_editMeta(QPointer<SchoolGalleryPage>(this), photo), kGalleryTag);
}

// Takes the photo by value, because the coroutine goes on after editMeta has returned.
QCoro::Task<> SchoolGalleryPage::_editMeta(QPointer<SchoolGalleryPage> self, GalleryPhoto photo) {
  const std::optional<std::pair<QString, QString>> meta =
      co_await promptMeta(self, photo.album, photo.caption);
  // Cancelling sends nothing, while confirming sends both texts even if they are unchanged.
  if (!self || !meta) co_return;
  CloudFunctionsService& functions = self->m_container.read(cloudFunctionsServiceProvider);
  // A refusal leaves the list as it was; the live list shows a change.
  co_await functions.updateGalleryPhotoCaption(self->m_schoolId, photo.id, meta->second, meta->first);
}

void SchoolGalleryPage::deletePhoto(const GalleryPhoto& photo) {
  if (!m_canManage) return;
  kit::detached(_delete(QPointer<SchoolGalleryPage>(this), photo), kGalleryTag);
}

QCoro::Task<> SchoolGalleryPage::_delete(QPointer<SchoolGalleryPage> self, GalleryPhoto photo) {
  AppDialogOptions confirm{
      .title = BiText("Delete photo?", "फ़ोटो हटाएँ?"),
      .buttons = {{.label = BiText("Cancel", "रद्द"), .name = QStringLiteral("galleryDeleteCancel")},
                  {.label = BiText("Delete", "हटाएँ"),
                   .tone = DialogTone::danger,
                   .name = QStringLiteral("galleryDeleteConfirm")}},
      .name = QStringLiteral("galleryDelete")};
  const std::optional<int> answer = co_await AppDialog::ask(self, std::move(confirm));
  // Only the Delete button, index 1, goes on; Cancel and closing the dialog both stop here.
  if (!self || answer != 1) co_return;
  CloudFunctionsService& functions = self->m_container.read(cloudFunctionsServiceProvider);
  // The tile is not removed here; it goes with the feed that no longer holds the photo.
  co_await functions.deleteGalleryPhoto(self->m_schoolId, photo.id);
}

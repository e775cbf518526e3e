/*
 * Draws gallery updates as cards in one of two layouts: samples one below another under a heading,
 * stored updates in a two-column grid with tiles of fixed proportions. Each feed goes through
 * _render, which picks the layout and builds cards and their records anew. For an administrator
 * the constructor adds a floating button that stores one prepared update in a detached coroutine.
 * The coroutine does not draw the new card; that is left to the feed.
 */
#include "features/ngo_ecosystem/presentation/pages/project_gallery_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "features/ngo_ecosystem/presentation/ngo_ecosystem_look.h"
#include "features/ngo_ecosystem/presentation/widgets/ngo_page_parts.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/page_column.h"

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kGalleryPageTag = QStringLiteral("ProjectGalleryPage");
// A grid tile is this much as wide as it is high.
constexpr qreal kTileAspect = 0.85;
constexpr int kTileGap = 8;
constexpr int kBandHeight = 100;

// Video alone has its own icon; a photo and a progress update share the image icon, as the second
// sample shows.
AppIcon galleryMediaIcon(GalleryMediaType type) {
  return type == GalleryMediaType::video ? AppIcons::playArrow : AppIcons::image;
}

// Shared by the samples and the added update. The time is taken at each call, so samples get a new
// one whenever they are rendered. Texts are read as UTF-8 because the Hindi titles need it.
GalleryItem galleryItem(const char* id, const char* title, const char* titleHi, const char* description,
                        GalleryMediaType type, const char* category) {
  GalleryItem item;
  item.id = QString::fromLatin1(id);
  item.ngoId = kNgoEcosystemNgoId;
  item.title = QString::fromUtf8(title);
  item.titleHi = QString::fromUtf8(titleHi);
  item.description = QString::fromUtf8(description);
  item.mediaType = type;
  item.category = QString::fromUtf8(category);
  item.publishedAt = kit::LocalDateTime::now();
  return item;
}

// The tinted band at the top of a card, its media icon in the middle.
class ProjectMediaBand : public QWidget {
 public:
  explicit ProjectMediaBand(AppIcon icon) : m_icon(icon) {
    setObjectName(QStringLiteral("galleryMediaBand"));
    setFixedHeight(kBandHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(NgoLook::mediaBand));
    p.drawRoundedRect(QRectF(rect()), AppRadius::s, AppRadius::s);
    // Painted after the band, so that the icon lies on top of it.
    m_icon.paint(p, QRectF(rect()), 48, QColor::fromRgba(NgoLook::mark));
  }

 private:
  AppIcon m_icon;
};

// The two-column grid: every tile as high as its column's width divided by the tile aspect. The height
// follows the width it is given, whatever the tiles hold.
class ProjectGalleryGrid : public QWidget {
 public:
  ProjectGalleryGrid() {
    setObjectName(QStringLiteral("galleryGrid"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(kTileGap);
    m_grid->setVerticalSpacing(kTileGap);
    // Equal stretch gives both columns the same share of the width, which the height calculation
    // in _fit relies on.
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
  }
  void add(QWidget* tile) {
    // The count before adding is the new tile's index: the third tile has index 2 and goes to row
    // 1, column 0. This holds because tiles are never taken out; each feed of stored updates gets
    // a new grid.
    const int at = m_grid->count();
    m_grid->addWidget(tile, at / 2, at % 2);
    // A tile can be added without a resize following, so its height is set at once.
    _fit();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    _fit();
  }

 private:
  void _fit() {
    // The grid has no margins, so a column is half of the width left after one gap. A width of 408
    // leaves 400, so a column is 200 wide and a tile 200 / 0.85 = 235.29, rounded to 235 high.
    const int tileHeight = int(std::lround((width() - kTileGap) / 2.0 / kTileAspect));
    for (int i = 0; i < m_grid->count(); ++i) {
      // Below a width of 8 the result can be negative, so it is held at zero. The item's widget is
      // null for anything that is not a widget, such as a spacer.
      if (QWidget* tile = m_grid->itemAt(i)->widget()) tile->setFixedHeight(qMax(tileHeight, 0));
    }
  }
  QGridLayout* m_grid;
};

}  // namespace

ProjectGalleryPage::ProjectGalleryPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("projectGalleryPage"));
  NgoEcosystemService& store = container.read(ngoEcosystemServiceProvider);
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("galleryColumn")});
  m_list = ngoListArea(column);
  // Gaps in this list are added one by one in _render; a general spacing would add to them.
  m_list->setSpacing(0);
  column->addStretch();
  AppPageScaffoldOptions options;
  // Samples are for display: only an administrator publishes an update.
  if (store.callerIsAdministrator()) {
    // Room below the last card, so that the floating button never covers it.
    column->addSpacing(AppSpace::xxxl * 2);
    // Stays null for a visitor. _addUpdate and _save use it without a check, which holds because
    // this button is what starts them.
    m_add = new CommonPrimaryButton(BiText("Add Update"), [this] { _addUpdate(); },
                                    {.icon = AppIcons::addPhotoAlternate});
    m_add->setObjectName(QStringLiteral("galleryAddUpdate"));
    options.floatingActionButton = m_add;
  }
  AppPageScaffold::fill(this, container, BiText("Live Project Gallery", "प्रोजेक्ट गैलरी"), column, options);
  // Shows the samples until the first feed arrives; m_list must be set by now.
  _render({});
  m_stream = store.watchGallery();
  m_subscription = m_stream->listen([this](const NgoFeed<GalleryItem>& feed) { _render(feed.items); });
}

QList<GalleryItem> ProjectGalleryPage::sampleItems() {
  return {galleryItem("demo1", "Smart Classroom Installed", "स्मार्ट कक्षा स्थापित",
                      "Interactive board + projector at Morvashi", GalleryMediaType::photo, "Smart Classroom"),
          galleryItem("demo2", "Library Development", "पुस्तकालय विकास", "500+ books added",
                      GalleryMediaType::update, "Library"),
          galleryItem("demo3", "Tree Plantation Drive", "वृक्षारोपण", "200 saplings planted",
                      GalleryMediaType::video, "Environment")};
}

GalleryItem ProjectGalleryPage::addedItem() {
  return galleryItem("", "Scholarship Distribution", "छात्रवृत्ति वितरण",
                     "10 meritorious students received scholarships", GalleryMediaType::update, "Scholarship");
}

void ProjectGalleryPage::_render(const QList<GalleryItem>& stored) {
  m_samples = stored.isEmpty();
  ngoClearList(m_list);
  m_cards.clear();
  // Stays null while samples are shown; the loop below uses that to tell the two layouts apart.
  ProjectGalleryGrid* grid = nullptr;
  if (m_samples) {
    m_list->addWidget(new AppText(BiText("See where your donations go", "आपका दान कहाँ उपयोग हुआ"),
                                  {.role = AppType::bodyLarge, .name = QStringLiteral("galleryHeading")}));
    m_list->addSpacing(AppSpace::m);
  } else {
    grid = new ProjectGalleryGrid;
    m_list->addWidget(grid);
  }
  const QList<GalleryItem> shown = m_samples ? sampleItems() : stored;
  for (qsizetype i = 0; i < shown.size(); ++i) {
    const GalleryItem& item = shown[i];
    // The title follows the language; a stored update without a Hindi title shows none in Hindi.
    const BiText title(item.title, item.titleHi);
    // The record keeps the title as text in the language of this render, while the title widget
    // below is given both languages.
    const Card card{.mediaIcon = galleryMediaIcon(item.mediaType),
                    .title = title.text(),
                    .category = item.category,
                    .description = item.description};
    auto* tile = new AppCard({.name = QStringLiteral("galleryCard")});
    tile->column()->setSpacing(AppSpace::xs);
    tile->add(new ProjectMediaBand(card.mediaIcon));
    tile->add(new BrandText(title, AppType::bodyLarge.weighted(700), QColor::fromRgba(AppColors::onSurface), 2))
        ->setObjectName(QStringLiteral("galleryTitle"));
    tile->add(new BrandText(BiText(item.category), AppType::caption, QColor::fromRgba(AppColors::secondaryText)))
        ->setObjectName(QStringLiteral("galleryCategory"));
    tile->add(new BrandText(BiText(item.description), AppType::body, QColor::fromRgba(AppColors::onSurface), 2))
        ->setObjectName(QStringLiteral("galleryDescription"));
    // A grid tile's height comes from its width, not its texts, so the spare height is gathered at
    // the bottom and the texts stay close under the band.
    tile->column()->addStretch();
    if (grid) {
      grid->add(tile);
    } else {
      // The gap goes before each card except the first, which already has the space under the
      // heading.
      if (i > 0) m_list->addSpacing(kTileGap);
      m_list->addWidget(tile);
    }
    m_cards.append(card);
  }
}

void ProjectGalleryPage::_addUpdate() {
  ngoSetBusy(m_add, true);
  // The page can be closed while the save is running, so the task gets a guarded pointer to it
  // instead of a bare one.
  kit::detached(_save(QPointer<ProjectGalleryPage>(this), &m_container.read(ngoEcosystemServiceProvider)),
                kGalleryPageTag);
}

QCoro::Task<> ProjectGalleryPage::_save(QPointer<ProjectGalleryPage> page, NgoEcosystemService* store) {
  // Made before the wait, so the published time is that of the tap and not of the finished save.
  const GalleryItem item = addedItem();
  try {
    co_await store->addGalleryItem(item);
  } catch (...) {
    // The button is freed before the error is passed on, so the administrator can try again.
    if (page) ngoSetBusy(page->m_add, false);
    throw;
  }
  // The update is stored by now even if the page is gone; just the message is left out.
  if (!page) co_return;
  ngoSetBusy(page->m_add, false);
  AppSnackBar::show(page, QStringLiteral("Gallery updated"));
}

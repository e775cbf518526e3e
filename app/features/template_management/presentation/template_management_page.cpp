/*
 * Shows a school's document templates and its branding images in two tabs, and runs the actions on
 * them: creating, setting a default, deleting, installing starters, seeding demo data and
 * uploading images. Two providers keyed by school id turn the store's feeds into loading, error or
 * data states; the tabs render from those states, so the result of a write reaches the screen
 * through the stream and not through the coroutine that made it. The page replaces its whole frame
 * when the user or the school changes. Long actions are static coroutines that hold their widget
 * in a QPointer and test it after waiting, because it may be gone by then. Busy flags keep a
 * second run from starting over the first.
 */
#include "features/template_management/presentation/template_management_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_screens.h"
#include "core/routing/presentation/screen_target.h"
#include "core/school_context/data/record_images.h"
#include "core/school_context/data/school_logo_service.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/storage/firebase_storage_service.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/template_management/data/demo/kpw_demo_constants.h"
#include "features/template_management/data/demo/kpw_demo_seed_service.h"
#include "features/template_management/data/starter/template_starter_layouts.h"
#include "features/template_management/data/template_firestore_service.h"
#include "features/template_management/data/template_storage_service.h"
#include "features/template_management/presentation/busy_bar_action.h"
#include "features/template_management/presentation/document_preview_page.h"
#include "features/template_management/presentation/template_management_look.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/notifier.h"
#include "kit/router.h"
#include "kit/stream_notifier.h"
#include "shared/widgets/admin_tab_frame.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_states.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/tappable_card.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QUuid>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace {

const QString kPageTag = QStringLiteral("TemplateManagementPage");
// Must match the order in which _buildFull hands the tabs to AdminTabFrame::fill: the "New" button
// is shown at this index alone.
constexpr int kTemplatesTab = 0;
// Serves both as the fixed height of the preview label and as the limit in _loadPreview, so a
// scaled image can't be taller than its box.
constexpr int kPreviewHeight = 100;
constexpr int kSeedRing = 16;

BiText templateManagementTitle() { return BiText(QStringLiteral("Template Management"), QStringLiteral("टेम्पलेट प्रबंधन")); }

// For text that comes from data: a template name containing angle brackets is shown as typed
// instead of being read as rich text.
AppText* plainText(const QString& text, AppTextOptions options) {
  auto* label = new AppText(BiText(text), std::move(options));
  label->setTextFormat(Qt::PlainText);
  return label;
}

// Only the lead word is translated; the error itself appears unchanged in both languages.
QString failedText(const QString& error) {
  return ::tr(QStringLiteral("Failed: ") + error, QStringLiteral("विफल: ") + error);
}

// "All", then every kind by its English label.
QList<SelectOption> filterChoices() {
  // The empty value stands for "no filter". The select box's onChanged turns it into nullopt and
  // setFilter turns nullopt back into it, so both directions depend on this entry.
  QList<SelectOption> kinds{{QString(), BiText(QStringLiteral("All"), QStringLiteral("सभी"))}};
  for (DocumentTemplateType type : DocumentTemplateTypeX::all())
    kinds << SelectOption{DocumentTemplateTypeX::name(type), BiText(DocumentTemplateTypeX::label(type))};
  return kinds;
}

void showDanger(QWidget* context, const QString& text) {
  AppSnackBar::show(context, text, {.background = AppColors::color(AppColors::danger)});
}

}  // namespace

// Every template of the school, newest first, for as long as someone reads it.
const kit::Family<kit::AsyncNotifier<QList<DocumentTemplate>>, QString> templatesProvider{
    "_templatesProvider", [](kit::Ref& ref, const QString& schoolId) {
      using Templates = QList<DocumentTemplate>;
      // Each delivery of the feed becomes one state of the notifier, replacing the previous one;
      // the list's order is taken over as delivered.
      return kit::asyncNotifierOfStream<Templates, AdminFeed<DocumentTemplate>>(
          ref, [&ref, schoolId] { return ref.read(templateFirestoreServiceProvider).watchTemplates(schoolId); },
          [](const AdminFeed<DocumentTemplate>& feed) {
            // An error wins over the items that came with it: they are not passed on.
            return feed.error ? kit::AsyncValue<Templates>::error(*feed.error)
                              : kit::AsyncValue<Templates>::data(feed.items);
          });
    }};

// The school's branding images as they change.
const kit::Family<kit::AsyncNotifier<SchoolBrandingAssets>, QString> brandingProvider{
    "_brandingProvider", [](kit::Ref& ref, const QString& schoolId) {
      return kit::asyncNotifierOfStream<SchoolBrandingAssets, BrandingFeed>(
          ref, [&ref, schoolId] { return ref.read(templateFirestoreServiceProvider).watchBranding(schoolId); },
          [schoolId](const BrandingFeed& feed) {
            if (feed.error) return kit::AsyncValue<SchoolBrandingAssets>::error(*feed.error);
            // A school without a branding record counts as data, not as an error. It gets an empty
            // set that already carries the school id, so the tab shows its tiles and a first
            // upload has something to add to.
            return kit::AsyncValue<SchoolBrandingAssets>::data(
                feed.branding.value_or(SchoolBrandingAssets{.schoolId = schoolId}));
          });
    }};

// ---------------------------------------------------------------------------------------------------
// Branding tab

BrandingTab::BrandingTab(kit::ProviderContainer& container, QString schoolId, QWidget* parent)
    : QWidget(parent), m_container(container), m_schoolId(std::move(schoolId)) {
  setObjectName(QStringLiteral("brandingTab"));
  // Three views share the stack: spinner, message and list. _render picks one of them each time.
  m_views = new QStackedLayout(this);
  const PageStates states = addPageStates(m_views, QStringLiteral("branding"));
  m_spinner = states.loading;
  m_messageBox = states.messageBox;
  m_listHolder = new QWidget;
  m_listHolder->setObjectName(QStringLiteral("brandingList"));
  auto* holderLayout = new QVBoxLayout(m_listHolder);
  holderLayout->setContentsMargins(0, 0, 0, 0);
  m_views->addWidget(m_listHolder);

  // _render is also called by hand after subscribing, so the tab shows the right view from the
  // start instead of waiting for the next change.
  kit::AsyncNotifier<SchoolBrandingAssets>& branding = m_container.read(brandingProvider, m_schoolId);
  kit::subscribe(this, &branding, [this] { _render(); });
  _render();
}

// Reads the provider's present state rather than taking one as a parameter, so it can be called
// from the subscription, the constructor and _setBusy alike. Order matters: busy or loading first,
// then the error, and the tiles only when both are ruled out.
void BrandingTab::_render() {
  const kit::AsyncValue<SchoolBrandingAssets>& state = m_container.read(brandingProvider, m_schoolId).state();
  // Busy wins over whatever the stream has delivered. The tiles and their upload buttons stay out
  // of sight until _setBusy(false) renders again.
  if (m_busy || state.isLoading()) {
    m_views->setCurrentWidget(m_spinner);
    return;
  }
  if (state.hasError()) {
    m_branding.reset();
    auto* message = m_messageBox->findChild<PageMessage*>();
    if (message) message->setText(BiText(state.errorMessage()));
    m_views->setCurrentWidget(m_messageBox);
    return;
  }
  m_branding = state.valueOr(SchoolBrandingAssets{.schoolId = m_schoolId});

  // Rebuilt whole: the tiles show the delivered images.
  if (QWidget* old = m_listHolder->findChild<QWidget*>(QStringLiteral("brandingColumn"), Qt::FindDirectChildrenOnly)) {
    // Deletion waits for the event loop, in case a handler of one of the column's own widgets is
    // still running. Hiding it first takes it out of the layout's reckoning, so the new column
    // gets the room at once.
    old->hide();
    old->deleteLater();
  }
  // These lists point into the column just given up for deletion, and resizeEvent reaches them
  // through _placeTiles, so they are emptied together with it.
  m_grids.clear();
  m_gridTiles.clear();
  // Zero matches neither possible column count. Without it _placeTiles would return early at an
  // unchanged width and the new tiles would never enter their grids.
  m_columns = 0;
  auto* column = new PageColumn({.width = PageColumn::Width::full, .name = QStringLiteral("brandingColumn")});
  column->setObjectName(QStringLiteral("brandingColumn"));
  // Makes one grid and its tiles but doesn't place them; that is left to _placeTiles. Grid and
  // tile list are appended together because _placeTiles pairs m_grids[g] with m_gridTiles[g].
  auto addSection = [&](const QList<BrandingAssetKey>& keys) {
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(AppSpace::l);
    grid->setVerticalSpacing(AppSpace::m);
    QList<QWidget*> tiles;
    for (const BrandingAssetKey& asset : keys) tiles << _tile(asset);
    m_grids << grid;
    m_gridTiles << tiles;
    column->add(box);
  };
  column->add(new AppText(BiText(QStringLiteral("Logos & Signatures"), QStringLiteral("लोगो और हस्ताक्षर")),
                          {.role = AppType::title, .name = QStringLiteral("brandingLogosHeading")}));
  addSection(kBrandingAssetKeys());
  column->add(new AppDivider);
  column->add(new AppText(BiText(QStringLiteral("Template Images"),
                                 QStringLiteral("टेम्पलेट छवियां (ID, Receipt, Certificate)")),
                          {.role = AppType::title, .name = QStringLiteral("brandingTemplatesHeading")}));
  column->add(new AppText(BiText(QStringLiteral("Upload your blank letterhead or ID design — fields auto-place on install."),
                                 QStringLiteral("अपना खाली लेटरहेड या ID डिज़ाइन अपलोड करें।")),
                          {.role = AppType::caption, .color = AppColors::secondaryText,
                           .name = QStringLiteral("brandingTemplatesNote")}));
  addSection(kTemplateBaseAssetKeys());
  m_listHolder->layout()->addWidget(column);
  // Needed here because a rebuild alone brings no resize event when the tab keeps its size.
  _placeTiles();
  m_views->setCurrentWidget(m_listHolder);
}

// One card per asset: label, upload button and preview. It reads m_branding, so _render must set
// that before it builds the tiles.
QWidget* BrandingTab::_tile(const BrandingAssetKey& asset) {
  auto* tile = new AppCard({.elevation = AppCard::Elevation::flat,
                            .padding = {AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::m},
                            .name = QStringLiteral("brandingTile_") + asset.key});
  tile->setObjectName(QStringLiteral("brandingTile_") + asset.key);
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::s);
  row->addWidget(plainText(asset.label + (asset.marked ? QStringLiteral(" *") : QString()),
                           {.role = AppType::bodyLarge.weighted(600), .name = QStringLiteral("brandingLabel")}),
                 1);
  // The click comes long after this method has returned, so the handler keeps a guarded pointer
  // and its own copy of the key instead of the reference to the asset.
  const QPointer<BrandingTab> self(this);
  const QString key = asset.key;
  auto* upload = new IconButton(AppIcons::photoCamera, BiText(QStringLiteral("Upload"), QStringLiteral("अपलोड")),
                                [self, key] { kit::detached(BrandingTab::upload(self, key), kPageTag); },
                                {.color = AppColors::primary,
                                 .fill = AppColors::primaryWash,
                                 .iconSize = 22,
                                 .boxSize = 40,
                                 .name = QStringLiteral("brandingUpload_") + key});
  upload->setObjectName(QStringLiteral("brandingUpload_") + key);
  upload->setEnabled(!m_busy);
  row->addWidget(upload, 0, Qt::AlignVCenter);
  tile->column()->addLayout(row);

  auto* preview = new QLabel;
  preview->setObjectName(QStringLiteral("brandingPreview_") + key);
  preview->setFixedHeight(kPreviewHeight);
  preview->setAlignment(Qt::AlignCenter);
  // A QLabel otherwise asks for at least the width of its pixmap, and a loaded image would keep
  // the tile from getting narrower when the window shrinks.
  preview->setMinimumWidth(1);
  auto* previewLayout = new QVBoxLayout(preview);
  previewLayout->setContentsMargins(0, 0, 0, 0);
  // No delivered branding, no URL for this key and an empty URL all end in the same upload icon.
  const std::optional<QString> url = m_branding ? m_branding->urlForAssetKey(key) : std::nullopt;
  if (url && !url->isEmpty()) {
    // The tile is returned at once with an empty box; the coroutine fills the box when the
    // download ends.
    kit::detached(_loadPreview(QPointer<QWidget>(preview), &m_container, *url), kPageTag);
  } else {
    auto* none = new AppIconView(AppIcons::upload, {.size = 32, .color = AppColors::inactive});
    none->setObjectName(QStringLiteral("brandingNoImage"));
    previewLayout->addWidget(none, 0, Qt::AlignCenter);
  }
  tile->column()->addWidget(preview);
  return tile;
}

// Fetches one image and puts it into the label, or a "no photo" icon if that fails. The parameters
// are held by value or guarded pointer because the caller has moved on by the time the download
// ends. The box is passed as a plain QWidget and cast back to a label after the wait.
QCoro::Task<> BrandingTab::_loadPreview(QPointer<QWidget> box, kit::ProviderContainer* container, QString url) {
  const SchoolLogoService& fetcher = container->read(schoolLogoServiceProvider);
  const ImageFetchOptions options = container->read(recordImageFetchOptionsProvider);
  std::optional<QByteArray> bytes;
  try {
    bytes = co_await fetcher.fetch(QUrl(url), options);
  } catch (...) {
    // A failed fetch is treated like missing bytes, so a network error and data that can't be
    // decoded both lead to the icon at the end.
    bytes.reset();
  }
  // A render during the download may have replaced the tile. The guarded pointer is then null, the
  // cast gives null as well, and the result is dropped.
  auto* label = qobject_cast<QLabel*>(box.data());
  if (!label) co_return;
  QImage image;
  if (bytes && image.loadFromData(*bytes)) {
    // The image is fitted into label width by 100 with its proportions kept. In a label 300 wide,
    // 800 x 400 becomes 200 x 100, 1000 x 200 becomes 300 x 60, and a small 50 x 20 is enlarged to
    // 250 x 100. At least 1 is used because a target of zero width would give an empty picture.
    // The size is taken once; a later resize doesn't scale again.
    const int width = std::max(1, label->width());
    label->setPixmap(QPixmap::fromImage(
        image.scaled(QSize(width, kPreviewHeight), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // The changed name marks a preview whose image has loaded. From here on a search for the name
    // given in _tile no longer finds this label.
    label->setObjectName(label->objectName() + QStringLiteral("_shown"));
    co_return;
  }
  auto* broken = new AppIconView(AppIcons::noPhotography, {.size = 32, .color = AppColors::secondaryText});
  broken->setObjectName(QStringLiteral("brandingBrokenImage"));
  label->layout()->addWidget(broken);
  label->layout()->setAlignment(broken, Qt::AlignCenter);
}

void BrandingTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _placeTiles();
}

// Spreads the tiles of both sections over one or two columns. It runs on each resize but does work
// only when the column count changes or _render has set m_columns back to zero.
void BrandingTab::_placeTiles() {
  // The comparison is strict: a width of exactly kTwoColumnsAbove still gives one column.
  const int columns = width() > kTwoColumnsAbove ? 2 : 1;
  if (columns == m_columns) return;
  m_columns = columns;
  for (int g = 0; g < m_grids.size(); ++g) {
    QGridLayout* grid = m_grids[g];
    // Clears the old cells before the tiles are added again. After a rebuild the tiles aren't in
    // the grid yet, and the removal does nothing.
    for (QWidget* tile : m_gridTiles[g]) grid->removeWidget(tile);
    // Both columns are set each time. Going from two columns to one, the second must drop to
    // stretch 0, or it would keep half the width while empty.
    for (int c = 0; c < 2; ++c) grid->setColumnStretch(c, c < columns ? 1 : 0);
    // Fills row by row. With two columns, tile 3 goes to row 1, column 1 (3 / 2 and 3 % 2); with
    // one column it goes to row 3, column 0.
    for (int i = 0; i < m_gridTiles[g].size(); ++i)
      grid->addWidget(m_gridTiles[g][i], i / columns, i % columns);
  }
}

// Rendering on both changes is what shows the spinner at the start and, at the end, catches up
// with deliveries that arrived in between.
void BrandingTab::_setBusy(bool busy) {
  m_busy = busy;
  _render();
}

// Picks an image, uploads it, then saves its URL under the asset key. The file goes first because
// the record needs the URL the upload returns; if the upload throws, the record isn't touched.
QCoro::Task<> BrandingTab::upload(QPointer<BrandingTab> tab, QString assetKey) {
  // The flag is set before the first wait, so a second call during a running upload ends here.
  if (!tab || tab->m_busy) co_return;
  tab->_setBusy(true);
  // Services and school id are taken while the tab is known to exist; after a wait it may not be.
  FirebaseStorageService& storage = tab->m_container.read(firebaseStorageServiceProvider);
  TemplateStorageService& images = tab->m_container.read(templateStorageServiceProvider);
  TemplateFirestoreService& store = tab->m_container.read(templateFirestoreServiceProvider);
  const QString schoolId = tab->m_schoolId;
  // Three endings are told apart below: a failure text, a finished upload, or neither. The last is
  // the case when the picker returns no image, and it shows no message.
  bool uploaded = false;
  QString failure;
  try {
    const std::optional<QByteArray> bytes = co_await storage.pickImageBytes();
    if (bytes && tab) {
      const QString url = co_await images.uploadBrandingAsset(assetKey, *bytes, schoolId);
      // The images as last delivered, with this one set: a concurrent change elsewhere is kept by the
      // stream's next delivery, not overwritten by an older copy read before the pick.
      const SchoolBrandingAssets current =
          tab ? tab->m_branding.value_or(SchoolBrandingAssets{.schoolId = schoolId})
              : SchoolBrandingAssets{.schoolId = schoolId};
      co_await store.saveBranding(current.copyWithUrl(assetKey, url));
      uploaded = true;
    }
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  // The check must come before _setBusy. Errors were caught above, so the flag is cleared after a
  // failure too and the tab doesn't stay on its spinner.
  if (!tab) co_return;
  tab->_setBusy(false);
  if (!failure.isEmpty()) {
    showDanger(tab, failedText(failure));
  } else if (uploaded) {
    AppSnackBar::show(tab, ::tr(QStringLiteral("Uploaded"), QStringLiteral("अपलोड हो गया")));
  }
}

// ---------------------------------------------------------------------------------------------------
// The page

QWidget* TemplateManagementPage::fromRoute(kit::ProviderContainer& container, const kit::RouterState& state) {
  // The route may carry a kind to start with, which becomes the first filter.
  std::optional<DocumentTemplateType> filter;
  // The type must match exactly; with any other extra, or none, the page opens unfiltered.
  if (state.extra.metaType() == QMetaType::fromType<DocumentTemplateType>())
    filter = state.extra.value<DocumentTemplateType>();
  return new TemplateManagementPage(container, filter);
}

TemplateManagementPage::TemplateManagementPage(kit::ProviderContainer& container,
                                               std::optional<DocumentTemplateType> filter, QWidget* parent)
    : QWidget(parent), m_container(container), m_filter(filter) {
  setObjectName(QStringLiteral("templateManagementPage"));
  m_frames = new QStackedLayout(this);
  m_frames->setContentsMargins(0, 0, 0, 0);
  // Builds the first frame directly, as the listeners below are there for later changes.
  _refresh();
  container.listen(currentUserProvider, this, [this] { _refresh(); });
  container.listen(effectiveSchoolIdProvider, this, [this] { _refresh(); });
}

// Decides which of three frames fits the present user and school, and builds it anew. It is the
// single place where m_uid and m_schoolId change, so whatever sits in a frame can rely on them for
// as long as the frame is in place.
void TemplateManagementPage::_refresh() {
  const AppUser user = m_container.read(currentUserProvider);
  // The school is looked up only for a signed-in user; without one it stays empty.
  const QString school = user.uid.isEmpty() ? QString() : officeSchoolId(m_container, user);
  // Leaves the frame alone when neither id has changed, so the open tab and the scroll position
  // survive such notifications. m_built is needed for the first call: with nobody signed in both
  // ids are empty and equal to the members' empty start values, and without the flag no frame
  // would be built.
  if (m_built && user.uid == m_uid && school == m_schoolId) return;
  m_built = true;
  m_uid = user.uid;
  m_schoolId = school;
  if (m_frame) {
    m_frame->hide();
    m_frames->removeWidget(m_frame);
    m_frame->deleteLater();
  }
  // These point into the frame given up above. _setBusy, showTab and _renderList test such
  // pointers for null and skip what the new frame doesn't have: a waiting or no-school frame has
  // no tabs, list or buttons.
  m_tabs = nullptr;
  m_branding = nullptr;
  m_fab = nullptr;
  m_install = nullptr;
  m_seed = nullptr;
  m_seedProgress = nullptr;
  m_listViews = nullptr;
  m_list = nullptr;
  m_listColumn = nullptr;
  m_shown.clear();
  m_frame = new QWidget;
  m_frame->setObjectName(QStringLiteral("templateManagementFrame"));
  // The user is tested first because no user also means an empty school id; in the other order a
  // signed-out page would ask for a school.
  if (m_uid.isEmpty()) {
    _buildWaiting(m_frame);
  } else if (m_schoolId.isEmpty()) {
    _buildNoSchool(m_frame);
  } else {
    _buildFull(m_frame);
  }
  m_frames->addWidget(m_frame);
  m_frames->setCurrentWidget(m_frame);
}

// Shown while there is no user id. It has no way out of its own: the listener on
// currentUserProvider rebuilds the frame.
void TemplateManagementPage::_buildWaiting(QWidget* frame) {
  auto* column = new QVBoxLayout(frame);
  auto* spinner = new CircularProgress(AppColors::color(AppColors::primary));
  spinner->setObjectName(QStringLiteral("templateManagementWaiting"));
  column->addWidget(spinner, 0, Qt::AlignCenter);
}

void TemplateManagementPage::_buildNoSchool(QWidget* frame) {
  auto* column = new PageColumn({.width = PageColumn::Width::card, .centreVertically = true});
  column->add(new AppIconView(AppIcons::school, {.size = 64, .color = AppColors::primary}), 0, Qt::AlignHCenter);
  column->add(new AppText(BiText(QStringLiteral("Select a school first"), QStringLiteral("पहले स्कूल चुनें")),
                          {.role = AppType::title, .align = Qt::AlignCenter, .name = QStringLiteral("selectSchoolFirst")}));
  auto* choose = new AppButton(BiText(QStringLiteral("Choose School"), QStringLiteral("स्कूल चुनें")),
                               [this] {
                                 // Nothing is read back from the school screen. This view goes
                                 // away when _refresh, called by the provider listeners, finds a
                                 // school id.
                                 if (auto* router = kit::AppRouter::of(this)) router->push("/school_select"_screen);
                               },
                               {.icon = AppIcons::school});
  choose->setObjectName(QStringLiteral("chooseSchool"));
  column->add(choose, 0, Qt::AlignHCenter);
  AppPageScaffold::fill(frame, m_container, templateManagementTitle(), column);
}

// Builds the frame for a known user and school. The templates tab has to be made before the list
// is subscribed and rendered, because _renderList returns without doing anything as long as
// m_listViews is null.
void TemplateManagementPage::_buildFull(QWidget* frame) {
  const QPointer<TemplateManagementPage> self(this);
  QList<QWidget*> actions;
  // The bulk action is left out altogether, not disabled, when its screen isn't offered.
  if (ScreenEntries::shows("/bulk_documents"_screen)) {
    auto* bulk = AppBarActions::icon(
        AppIcons::badge,
        [this] {
          if (auto* router = kit::AppRouter::of(this)) router->push("/bulk_documents"_screen);
        },
        BiText(QStringLiteral("Bulk ID cards"), QStringLiteral("थोक ID")));
    bulk->setObjectName(QStringLiteral("bulkIdAction"));
    actions << bulk;
  }
  m_install = new BusyBarAction(
      AppIcons::sparkle, [self] { kit::detached(installStarters(self), kPageTag); },
      BiText(QStringLiteral("Install all starters"), QStringLiteral("सभी स्टार्टर")),
      QStringLiteral("installStartersAction"));
  actions << m_install;

  auto* fab = new CommonPrimaryButton(BiText(QStringLiteral("New"), QStringLiteral("नया")),
                                      [self] { kit::detached(create(self), kPageTag); }, {.icon = AppIcons::add});
  fab->setObjectName(QStringLiteral("newTemplateButton"));
  m_fab = fab;

  QWidget* templates = _templatesTab();
  m_branding = new BrandingTab(m_container, m_schoolId);
  const AdminTabFrame::Parts parts =
      AdminTabFrame::fill(frame, m_container, templateManagementTitle(),
                          {{BiText(QStringLiteral("Templates"), QStringLiteral("टेम्पलेट")), templates},
                           {BiText(QStringLiteral("Branding"), QStringLiteral("ब्रांडिंग")), m_branding}},
                          {.floatingActionButton = m_fab, .actions = actions, .name = QStringLiteral("templateManagement")});
  m_tabs = parts.tabs;
  // The button creates templates, so it is hidden on the Branding tab. showTab goes through the
  // same signal, as it sets the index on this tab bar.
  connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
    if (m_fab) m_fab->setVisible(index == kTemplatesTab);
  });

  // Subscribed on the frame and not on the page: a change of school replaces the frame, and the
  // next _buildFull subscribes to that school's list. The call after it fills the tab with
  // whatever state is there already.
  kit::AsyncNotifier<QList<DocumentTemplate>>& list = m_container.read(templatesProvider, m_schoolId);
  kit::subscribe(m_frame, &list, [this] { _renderList(); });
  _renderList();
}

// Lays out the demo card, the filter and an empty list box. The cards come later from _renderList,
// which uses the list members set here.
QWidget* TemplateManagementPage::_templatesTab() {
  auto* column = new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("templatesColumn")});
  column->add(_demoCard());
  auto* filter = new SelectBox({.label = BiText(QStringLiteral("Filter by type"), QStringLiteral("प्रकार")),
                                .name = QStringLiteral("templateFilter"),
                                .onChanged = [this](const QString& value) {
                                  setFilter(value.isEmpty() ? std::nullopt
                                                            : std::optional(DocumentTemplateTypeX::fromName(value)));
                                }});
  filter->setObjectName(QStringLiteral("templateFilter"));
  // A filter given by the route is shown in the box from the start, so the box and the list agree.
  filter->setChoices(filterChoices(), m_filter ? DocumentTemplateTypeX::name(*m_filter) : QString());
  column->add(filter);

  auto* listBox = column->add(new QWidget);
  listBox->setObjectName(QStringLiteral("templateListBox"));
  m_listViews = new QStackedLayout(listBox);
  const PageStates states = addPageStates(m_listViews, QStringLiteral("templates"));
  m_listSpinner = states.loading;
  m_listMessageBox = states.messageBox;
  m_list = new QWidget;
  m_list->setObjectName(QStringLiteral("templateList"));
  m_listColumn = new QVBoxLayout(m_list);
  // The room at the bottom lets the last card scroll clear of the floating "New" button.
  m_listColumn->setContentsMargins(0, 0, 0, AdminTabFrame::kFloatingButtonRoom);
  m_listColumn->setSpacing(AppSpace::s);
  m_listViews->addWidget(m_list);
  // An empty widget takes the spare height and keeps a short list at the top.
  column->add(new QWidget, 1);
  return column;
}

QWidget* TemplateManagementPage::_demoCard() {
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .fill = TemplateManagementInk::demoCard,
                            .borderColor = TemplateManagementInk::demoCardBorder,
                            .padding = {AppSpace::l, AppSpace::m, AppSpace::l, AppSpace::m},
                            .name = QStringLiteral("kpwDemoCard")});
  card->setObjectName(QStringLiteral("kpwDemoCard"));
  card->add(plainText(QStringLiteral("KPW Demo — ") + QStringLiteral("Shri Ostravel Youth Society"),
                      {.role = AppType::bodyLarge.weighted(700), .name = QStringLiteral("kpwDemoTitle")}));
  // The card is built from constants alone, so it looks the same whether or not the demo data has
  // been seeded.
  const QString district = KpwDemoConstants::district;
  card->add(new AppText(BiText(KpwDemoConstants::locality + QStringLiteral(", ") + district +
                                   QStringLiteral(" — demo receipt PDF test or Firebase seed"),
                               KpwDemoConstants::localityHi + QStringLiteral(", ") + KpwDemoConstants::districtHi +
                                   QStringLiteral(" — डेमो रसीद PDF टेस्ट या Firebase सीड")),
                        {.role = AppType::caption, .color = AppColors::secondaryText,
                         .name = QStringLiteral("kpwDemoLine")}));
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::s);
  auto* preview = new AppButton(BiText(QStringLiteral("Test Donation PDF"), QStringLiteral("रसीद PDF")),
                                [this] { previewDemoReceipt(); }, {.icon = AppIcons::pictureAsPdf});
  preview->setObjectName(QStringLiteral("kpwDemoPreview"));
  row->addWidget(preview);
  // The school store lets only a super administrator create or wholly update a school, so the seed is
  // offered to no one else.
  if (m_container.read(currentUserProvider).role == UserRole::superAdmin) {
    const QPointer<TemplateManagementPage> self(this);
    m_seedProgress = new CircularProgress(AppColors::color(AppColors::primary), kSeedRing, 2);
    m_seedProgress->setFixedSize(kSeedRing, kSeedRing);
    m_seedProgress->setObjectName(QStringLiteral("kpwDemoSeedProgress"));
    // _setBusy shows the ring, and the flag behind it is shared, so it also turns while starters
    // are being installed.
    m_seedProgress->hide();
    row->addWidget(m_seedProgress, 0, Qt::AlignVCenter);
    m_seed = new AppButton(BiText(QStringLiteral("Seed KPW Demo"), QStringLiteral("डेमो सीड")),
                           [self] { kit::detached(seedDemo(self), kPageTag); },
                           {.icon = AppIcons::upload, .variant = AppButtonVariant::outlined});
    m_seed->setObjectName(QStringLiteral("kpwDemoSeed"));
    row->addWidget(m_seed);
  }
  row->addStretch(1);
  card->column()->addLayout(row);
  return card;
}

// Rebuilds the cards from the provider's state and the filter. m_shown is filled with exactly the
// templates that have a card, in the same order, and choose looks them up there.
void TemplateManagementPage::_renderList() {
  // setFilter can be called while a frame without a list is up; there is nothing to render then.
  if (!m_listViews || m_schoolId.isEmpty()) return;
  const kit::AsyncValue<QList<DocumentTemplate>>& state = m_container.read(templatesProvider, m_schoolId).state();
  // Returns before anything is cleared, so while the list is loading again the former cards and
  // m_shown stay as they were behind the spinner.
  if (state.isLoading()) {
    m_listViews->setCurrentWidget(m_listSpinner);
    return;
  }
  // Cards and m_shown go together; after an error, or with no match, choose therefore finds
  // nothing.
  LayoutTools::clearLater(m_list);
  m_shown.clear();
  auto* message = m_listMessageBox->findChild<PageMessage*>();
  if (state.hasError()) {
    if (message) message->setText(BiText(state.errorMessage()));
    m_listViews->setCurrentWidget(m_listMessageBox);
    return;
  }
  for (const DocumentTemplate& tmpl : state.valueOr({}))
    if (!m_filter || tmpl.type == *m_filter) m_shown << tmpl;
  // The same message covers a school without templates and a filter that matches none of them.
  if (m_shown.isEmpty()) {
    if (message) message->setText(BiText(QStringLiteral("No templates yet"), QStringLiteral("कोई टेम्पलेट नहीं")));
    m_listViews->setCurrentWidget(m_listMessageBox);
    return;
  }
  for (const DocumentTemplate& tmpl : m_shown) m_listColumn->addWidget(_card(tmpl));
  m_listViews->setCurrentWidget(m_list);
}

// Card and menu keep only the template's id. The template is looked up at the click, so the action
// works on the version rendered last and not on a copy from when the card was made.
QWidget* TemplateManagementPage::_card(const DocumentTemplate& tmpl) {
  const QString id = tmpl.id;
  auto* card = new TappableCard([this, id] { choose(id, MenuEntry::design); },
                                {.elevation = AppCard::Elevation::flat,
                                 .padding = {AppSpace::m, AppSpace::s, AppSpace::xs, AppSpace::s},
                                 .name = QStringLiteral("templateCard_") + id});
  card->setObjectName(QStringLiteral("templateCard_") + id);
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::m);
  const AppIcon icon = DocumentTemplateTypeX::isIdCardSize(tmpl.type) ? AppIcons::badge : AppIcons::document;
  row->addWidget(new AppIconView(icon, {.size = 28, .color = AppColors::primary}), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  texts->addWidget(plainText(tmpl.name, {.role = AppType::bodyLarge.weighted(700), .name = QStringLiteral("templateName")}));
  texts->addWidget(plainText(DocumentTemplateTypeX::label(tmpl.type) + QStringLiteral(" · ") +
                                 QString::number(tmpl.fields.size()) + QStringLiteral(" fields"),
                             {.role = AppType::caption, .color = AppColors::secondaryText,
                              .name = QStringLiteral("templateSubtitle")}));
  row->addLayout(texts, 1);
  auto* more = new IconButton(AppIcons::moreVert, BiText(QStringLiteral("Actions"), QStringLiteral("कार्य")), {},
                              {.color = AppColors::secondaryText, .iconSize = 22, .boxSize = 36,
                               .name = QStringLiteral("templateMenu")});
  // Connected after construction because the handler needs the button itself as the anchor of the
  // menu.
  connect(more, &QAbstractButton::clicked, this, [this, more, id] { _showMenu(more, id); });
  row->addWidget(more, 0, Qt::AlignVCenter);
  card->column()->addLayout(row);
  return card;
}

// Offers the same three entries for each template and passes the chosen one on to choose with the
// id.
void TemplateManagementPage::_showMenu(QWidget* anchor, const QString& templateId) {
  QMenu menu(anchor);
  const QList<std::pair<MenuEntry, BiText>> entries{
      {MenuEntry::design, BiText(QStringLiteral("Design"), QStringLiteral("डिज़ाइन"))},
      {MenuEntry::setDefault, BiText(QStringLiteral("Set default"))},
      {MenuEntry::remove, BiText(QStringLiteral("Delete"))}};
  for (const auto& [entry, text] : entries) {
    // A plain copy for the lambda, since not every compiler accepts capturing a structured
    // binding.
    const MenuEntry chosen = entry;
    menu.addAction(text.text(), this, [this, templateId, chosen] { choose(templateId, chosen); });
  }
  // The point (0, height) is the button's lower left corner, so the menu opens just below it. exec
  // returns when the menu has closed.
  menu.exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

QStringList TemplateManagementPage::shownTemplateIds() const {
  QStringList ids;
  for (const DocumentTemplate& tmpl : m_shown) ids << tmpl.id;
  return ids;
}

// Also sets the select box, because the filter can be changed from code as well as by the user.
// The list is filtered from what has already been delivered; the store isn't asked again.
void TemplateManagementPage::setFilter(std::optional<DocumentTemplateType> filter) {
  m_filter = filter;
  if (auto* box = findChild<SelectBox*>(QStringLiteral("templateFilter")))
    box->setChoices(filterChoices(), filter ? DocumentTemplateTypeX::name(*filter) : QString());
  _renderList();
}

void TemplateManagementPage::showTab(int index) {
  if (m_tabs) m_tabs->setCurrentIndex(index);
}

// The template travels whole with the route, not as an id, which is how create can open one that
// hasn't been stored yet.
void TemplateManagementPage::openDesigner(const DocumentTemplate& tmpl) {
  if (kit::AppRouter* router = kit::AppRouter::of(this))
    router->push(QStringLiteral("/template_designer"), QVariant::fromValue(tmpl));
}

// Single entry for card taps and menu choices. Returns false when the id isn't among the shown
// templates, for example because the filter hides it or a delivery has removed it since; true
// means the action was started, not that it succeeded.
bool TemplateManagementPage::choose(const QString& templateId, MenuEntry entry) {
  const auto found = std::find_if(m_shown.cbegin(), m_shown.cend(),
                                  [&templateId](const DocumentTemplate& t) { return t.id == templateId; });
  if (found == m_shown.cend()) return false;
  // A copy, because m_shown may be refilled while the coroutines below are waiting.
  const DocumentTemplate tmpl = *found;
  const QPointer<TemplateManagementPage> self(this);
  switch (entry) {
    case MenuEntry::design:
      openDesigner(tmpl);
      break;
    case MenuEntry::setDefault:
      kit::detached(setDefault(self, tmpl), kPageTag);
      break;
    case MenuEntry::remove:
      kit::detached(remove(self, tmpl), kPageTag);
      break;
  }
  return true;
}

// Opens the preview from constants alone: nothing is read from or written to the store, so it
// works before any seeding. The branding carries just the demo school's id and no images.
void TemplateManagementPage::previewDemoReceipt() {
  const DocumentPreviewArgs args{.tmpl = KpwDemoConstants::donationReceiptTemplate(),
                                 .mergeData = KpwDemoConstants::sampleDonationMergeData(),
                                 .fileName = QStringLiteral("KPW_Donation_Receipt_Demo.pdf"),
                                 .branding = SchoolBrandingAssets{.schoolId = KpwDemoConstants::schoolId}};
  if (kit::AppRouter* router = kit::AppRouter::of(this))
    router->push(QStringLiteral("/document_preview"), QVariant::fromValue(args));
}

// One flag covers installing starters and seeding, so neither can start during the other. The
// pointers are tested because the seed button and its ring exist only for a super administrator,
// and none of the three exists in the other frames.
void TemplateManagementPage::_setBusy(bool busy) {
  m_busy = busy;
  if (m_install) m_install->setBusy(busy);
  if (m_seed) {
    const QPointer<TemplateManagementPage> self(this);
    std::function<void()> run;
    // While busy the button is given an empty action; afterwards it gets the same one that
    // _demoCard set.
    if (!busy) run = [self] { kit::detached(seedDemo(self), kPageTag); };
    m_seed->setAction(run);
  }
  if (m_seedProgress) m_seedProgress->setVisible(busy);
}

void TemplateManagementPage::_showFailure(const QString& error) { showDanger(this, failedText(error)); }

// Asks for the kind, reads the branding for a background and opens the designer with a new
// template. The template exists in memory only; nothing is stored here.
QCoro::Task<> TemplateManagementPage::create(QPointer<TemplateManagementPage> page) {
  if (!page || page->m_schoolId.isEmpty()) co_return;
  // The answer comes back through this shared value rather than as a button index: the dialog has
  // no buttons, a click on a row writes the kind, and a dismissed dialog leaves it empty.
  auto chosen = std::make_shared<std::optional<DocumentTemplateType>>();
  auto* rows = new QWidget;
  auto* rowColumn = new QVBoxLayout(rows);
  rowColumn->setContentsMargins(0, 0, 0, 0);
  rowColumn->setSpacing(AppSpace::xs);
  for (DocumentTemplateType type : DocumentTemplateTypeX::all()) {
    auto* row = new AppListTile(BiText(DocumentTemplateTypeX::label(type)), {},
                                {.lines = {BiText(DocumentTemplateTypeX::labelHi(type))},
                                 .chevron = false,
                                 .name = QStringLiteral("templateKind_") + DocumentTemplateTypeX::name(type)});
    row->setObjectName(QStringLiteral("templateKind_") + DocumentTemplateTypeX::name(type));
    QObject::connect(row, &QAbstractButton::clicked, row, [row, chosen, type] {
      *chosen = type;
      // The dialog doesn't exist yet when the rows are made, so each row finds it at the click as
      // its own window. The kind is written before accept, because closing the dialog lets create
      // go on and read it.
      if (auto* dialog = qobject_cast<QDialog*>(row->window())) dialog->accept();
    });
    rowColumn->addWidget(row);
  }
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("templateKindList"));
  scroll->setWidget(rows);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMinimumHeight(360);
  AppDialog::Options question{.title = BiText(QStringLiteral("Template Type"), QStringLiteral("प्रकार")),
                              .content = scroll,
                              .name = QStringLiteral("templateKind"),
                              .minWidth = 420};
  co_await AppDialog::ask(page, question);
  if (!page || !*chosen) co_return;
  const DocumentTemplateType type = **chosen;
  // School and user are copied before the next wait. If the page moves to another school during
  // the read, the template still belongs to the one it was asked for.
  const QString schoolId = page->m_schoolId;
  const QString uid = page->m_uid;
  TemplateFirestoreService& store = page->m_container.read(templateFirestoreServiceProvider);
  // This empty set stays in use if the read below throws.
  SchoolBrandingAssets branding{.schoolId = schoolId};
  try {
    branding = co_await store.getBranding(schoolId);
  } catch (...) {
    // Without the images the template starts without a background; the designer can set one.
    AppLogger::warning(QStringLiteral("branding not read: ") + kit::describeException(std::current_exception()),
                       kPageTag);
  }
  if (!page) co_return;
  DocumentTemplate tmpl;
  // The id is made here and not by the store, so the template has one before its first save: 36
  // characters, with hyphens and without braces.
  tmpl.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  tmpl.schoolId = schoolId;
  tmpl.type = type;
  tmpl.name = DocumentTemplateTypeX::label(type);
  tmpl.backgroundUrl = branding.backgroundUrlForType(type);
  tmpl.isDefault = false;
  tmpl.createdByUid = uid;
  // The starter is applied last because it receives the template with id, school and background
  // already filled in, and its result replaces tmpl whole. A kind without a starter opens with no
  // starter fields.
  if (TemplateStarterLayouts::hasStarter(type)) tmpl = TemplateStarterLayouts::applyStarter(tmpl);
  page->openDesigner(tmpl);
}

// Saves the template again with true for the default argument. The page changes no other template
// and not its own list either; what the store makes of it comes back through templatesProvider.
QCoro::Task<> TemplateManagementPage::setDefault(QPointer<TemplateManagementPage> page, DocumentTemplate tmpl) {
  if (!page) co_return;
  TemplateFirestoreService& store = page->m_container.read(templateFirestoreServiceProvider);
  const std::optional<QString> uid = page->m_uid;
  QString failure;
  try {
    co_await store.saveTemplate(tmpl, true, uid);
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  if (!page) co_return;
  if (!failure.isEmpty()) {
    page->_showFailure(failure);
    co_return;
  }
  AppSnackBar::show(page, ::tr(QStringLiteral("Set as default"), QStringLiteral("डिफ़ॉल्ट सेट")));
}

// Asks first, then deletes. Success shows no message, as the card goes with the next delivery of
// the list; a failure is shown if the page is still there.
QCoro::Task<> TemplateManagementPage::remove(QPointer<TemplateManagementPage> page, DocumentTemplate tmpl) {
  if (!page) co_return;
  AppDialog::Options question{.title = BiText(QStringLiteral("Delete?"), QStringLiteral("हटाएं?")),
                              .body = BiText(tmpl.name),
                              .buttons = {{BiText(QStringLiteral("Cancel")), DialogTone::text, QStringLiteral("cancel")},
                                          {BiText(QStringLiteral("Delete")), DialogTone::danger, QStringLiteral("delete")}},
                              .name = QStringLiteral("deleteTemplate")};
  const std::optional<int> answer = co_await AppDialog::ask(page, question);
  // The answer is the position in the buttons list: 0 is Cancel, 1 is Delete. A dialog closed
  // without a button gives no value, which also differs from 1, so nothing is deleted. Reordering
  // the buttons means changing this number.
  if (!page || answer != 1) co_return;
  TemplateFirestoreService& store = page->m_container.read(templateFirestoreServiceProvider);
  QString failure;
  try {
    // Uses the template's own school id, not the page's, which may have changed while the dialog
    // was open.
    co_await store.deleteTemplate(tmpl.schoolId, tmpl.id);
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  if (page && !failure.isEmpty()) page->_showFailure(failure);
}

QCoro::Task<> TemplateManagementPage::installStarters(QPointer<TemplateManagementPage> page) {
  // The busy test stops a second press and also an install during a running seed.
  if (!page || page->m_busy || page->m_schoolId.isEmpty()) co_return;
  page->_setBusy(true);
  TemplateFirestoreService& store = page->m_container.read(templateFirestoreServiceProvider);
  const QString schoolId = page->m_schoolId;
  const std::optional<QString> uid = page->m_uid;
  // Empty means the call threw; a list without entries means it ran and had nothing to add. The
  // two lead to different messages below, so they must stay distinct.
  std::optional<QList<DocumentTemplate>> made;
  QString failure;
  try {
    made = co_await store.installStarterTemplates(schoolId, uid);
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  if (!page) co_return;
  page->_setBusy(false);
  if (!made) {
    page->_showFailure(failure);
    co_return;
  }
  // Three templates made give "Installed 3 starter(s)"; an empty list gives "Starters already
  // exist" instead of a count of 0.
  const QString n = QString::number(made->size());
  AppSnackBar::show(page, made->isEmpty()
                              ? ::tr(QStringLiteral("Starters already exist"), QStringLiteral("पहले से मौजूद"))
                              : ::tr(QStringLiteral("Installed ") + n + QStringLiteral(" starter(s)"),
                                     n + QStringLiteral(" स्टार्टर जोड़े")));
}

// Asks for confirmation, then lets the seed service create the demo records under the current
// user's id. The busy flag is set only after the confirmation, so a cancelled dialog has nothing
// to undo.
QCoro::Task<> TemplateManagementPage::seedDemo(QPointer<TemplateManagementPage> page) {
  if (!page || page->m_busy) co_return;
  AppDialog::Options question{
      .title = BiText(QStringLiteral("Seed KPW Demo?"), QStringLiteral("KPW डेमो सीड?")),
      .body = BiText(QStringLiteral("Creates Shri Ostravel Youth Society school, sample student, donation, branding & templates."),
                     QStringLiteral("श्री ओस्ट्रावेल यूथ सोसायटी का डेमो डेटा Firebase में जोड़ा जाएगा।")),
      .buttons = {{BiText(QStringLiteral("Cancel")), DialogTone::text, QStringLiteral("cancel")},
                  {BiText(QStringLiteral("Seed")), DialogTone::primary, QStringLiteral("seed")}},
      .name = QStringLiteral("seedDemo")};
  const std::optional<int> answer = co_await AppDialog::ask(page, question);
  // The flag is tested again because an install may have been started while the dialog was open.
  // As in remove, 1 is the position of the confirming button, and a dismissed dialog fails the
  // comparison too.
  if (!page || answer != 1 || page->m_busy) co_return;
  page->_setBusy(true);
  KpwDemoSeedService& seeder = page->m_container.read(kpwDemoSeedServiceProvider);
  const QString uid = page->m_uid;
  std::optional<KpwDemoSeedResult> result;
  QString failure;
  try {
    result = co_await seeder.seedAll(uid);
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  if (!page) co_return;
  page->_setBusy(false);
  // No result means seedAll threw, and failure then holds the reason.
  if (!result) {
    showDanger(page, QStringLiteral("Seed failed: ") + failure);
    co_return;
  }
  const QString n = QString::number(result->templatesInstalled);
  AppSnackBar::show(page,
                    ::tr(QStringLiteral("KPW seeded: ") + n + QStringLiteral(" templates, receipt ") + result->receiptNumber,
                         n + QStringLiteral(" टेम्पलेट, रसीद ") + result->receiptNumber),
                    {.durationMs = 5000});
}

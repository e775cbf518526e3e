/*
 * Shows the library as a searchable grid or list of files and opens the one tapped. The controls
 * change only the ContentLibraryNotifier; its change notice then runs _rebuild, which draws the
 * whole content anew from the state. A tap goes to open(), which sends a chapter package to the
 * chapter player when the user's role allows it and anything else to the smart board. The
 * constructor has to create the loading bar, the scroll area and the optional toggle before the
 * first _rebuild, which uses them.
 */
#include "features/content_library/presentation/content_library_page.h"

#include "core/classroom_snapshot/resume/resume_manager_service.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/screen_target.h"
#include "core/routing/route_guard.h"
#include "core/theme/app_tokens.h"
#include "core/theme/app_icon.h"
#include "features/content_library/presentation/providers/content_library_notifier.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/icon_button.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

namespace {

const QString kLibraryPageTag = QStringLiteral("ContentLibraryPage");
constexpr int kGridColumns = 3;
constexpr int kLoadingBarHeight = 3;

// A card or row of the library: a tap anywhere but on its star opens the item.
class LibraryItemCard : public AppCard {
 public:
  LibraryItemCard(std::function<void()> onTap, QWidget* parent = nullptr)
      : AppCard({.padding = {AppSpace::m, AppSpace::m, AppSpace::m, AppSpace::m}, .name = "libraryItem"}, parent),
        m_onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The release must still be inside the card, so pressing and then dragging off cancels the
    // tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) m_onTap();
  }

 private:
  std::function<void()> m_onTap;
};

}  // namespace

ContentLibraryPage::ContentLibraryPage(kit::ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent), m_container(container), m_library(container.read(contentLibraryProvider)), m_options(options) {
  setObjectName(QStringLiteral("contentLibraryPage"));
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(AppSpace::l, AppSpace::l, AppSpace::l, 0);
  column->setSpacing(AppSpace::s);

  auto* top = new QHBoxLayout;
  top->setSpacing(AppSpace::m);
  m_search = new TextField({.hint = BiText("Search", "खोजें"), .leading = AppIcons::search, .name = "librarySearch"});
  // The query lives in the notifier, so a page opened later shows it again. It is filled in before
  // the connection below, so that restoring it does not count as typing.
  m_search->setText(m_library.state().searchQuery);
  ContentLibraryNotifier* library = &m_library;
  connect(m_search->edit(), &QLineEdit::textChanged, this, [library](const QString& text) { library->setSearch(text); });
  top->addWidget(m_search, 1);
  auto* pickFolder = new CommonSecondaryButton(
      BiText("Pick Folder (USB/Storage)", "फोल्डर चुनें (USB/Storage)"),
      [library] { library->startPickFolder(); }, {.icon = AppIcons::usb});
  pickFolder->setObjectName(QStringLiteral("libraryPickFolder"));
  m_pickFolder = pickFolder;
  top->addWidget(pickFolder, 0, Qt::AlignVCenter);
  column->addLayout(top);

  m_loading = new QProgressBar;
  m_loading->setObjectName(QStringLiteral("libraryLoading"));
  // An empty range makes the bar a busy indicator, as the length of a load is not known.
  m_loading->setRange(0, 0);
  m_loading->setTextVisible(false);
  m_loading->setFixedHeight(kLoadingBarHeight);
  QSizePolicy keep = m_loading->sizePolicy();
  // The hidden bar keeps its height, otherwise the items would jump each time loading starts or
  // ends.
  keep.setRetainSizeWhenHidden(true);
  m_loading->setSizePolicy(keep);
  column->addWidget(m_loading);

  m_scroll = new QScrollArea;
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->setWidgetResizable(true);
  m_scroll->viewport()->setAutoFillBackground(false);
  column->addWidget(m_scroll, 1);

  AppPageScaffold::Options frame{.embedded = options.embedded};
  // With folderOnly neither the toggle nor the file button is created, which is why _rebuild tests
  // m_toggle before using it.
  if (!options.folderOnly) {
    m_toggle = AppBarActions::icon(
        AppIcons::list,
        [library] {
          // The mode is read at the moment of the tap, so the same handler switches in both
          // directions.
          library->setViewMode(library->state().viewMode == LibraryViewMode::grid ? LibraryViewMode::list
                                                                                  : LibraryViewMode::grid);
        },
        BiText("List View", "सूची दृश्य"));
    m_toggle->setObjectName(QStringLiteral("libraryViewToggle"));
    frame.actions = {m_toggle};
    auto* pickFile = new CommonPrimaryButton(BiText("Pick File", "फाइल चुनें"),
                                             [library] { library->startPickFiles(); },
                                             {.icon = AppIcons::upload});
    pickFile->setObjectName(QStringLiteral("libraryPickFile"));
    m_pickFile = pickFile;
    frame.floatingActionButton = pickFile;
  }
  AppPageScaffold::fill(this, container, BiText("Content Library", "कंटेंट लाइब्रेरी"), body, frame);

  kit::subscribe(this, &m_library, [this] { _rebuild(); });
  // The subscription serves later changes; the state as it stands now is drawn here.
  _rebuild();
}

void ContentLibraryPage::_rebuild() {
  const LibraryState& state = m_library.state();
  m_loading->setVisible(state.isLoading);
  const bool grid = state.viewMode == LibraryViewMode::grid;
  if (m_toggle) {
    // The button shows the view a tap leads to, not the current one.
    m_toggle->setIcon(grid ? AppIcons::list : AppIcons::gridView);
    m_toggle->setTooltipText(grid ? BiText("List View", "सूची दृश्य") : BiText("Grid View", "ग्रिड दृश्य"));
  }

  m_shown = state.filteredItems();
  // Emptied before the old content goes, so the list holds no pointer to a card about to be
  // deleted. It is refilled in the order of m_shown, so equal indexes belong together.
  m_itemViews.clear();
  m_empty = m_shown.isEmpty();
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  if (m_empty) {
    auto* centre = new QVBoxLayout(content);
    centre->addStretch(1);
    centre->addWidget(new PageMessage(BiText("No files found", "कोई फाइल नहीं मिली"), content));
    centre->addStretch(1);
  } else if (grid) {
    auto* cells = new QGridLayout(content);
    cells->setContentsMargins(0, 0, 0, AppSpace::xxl * 2);
    cells->setSpacing(AppSpace::m);
    // Equal stretch on all columns keeps a card at a third of the width even when its row is not
    // full.
    for (int c = 0; c < kGridColumns; ++c) cells->setColumnStretch(c, 1);
    for (int i = 0; i < m_shown.size(); ++i) {
      QWidget* view = _itemView(m_shown.at(i), i, true);
      // Filled row by row: with three columns, index 7 lands in row 2, column 1.
      cells->addWidget(view, i / kGridColumns, i % kGridColumns, Qt::AlignTop);
      m_itemViews.append(view);
    }
    // The row after the last filled one takes the spare height and keeps the cards at the top.
    // Seven items give (7 + 2) / 3 = 3, and rows 0 to 2 are in use.
    cells->setRowStretch(static_cast<int>((m_shown.size() + kGridColumns - 1) / kGridColumns), 1);
  } else {
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, AppSpace::xxl * 2);
    rows->setSpacing(AppSpace::s);
    for (int i = 0; i < m_shown.size(); ++i) {
      QWidget* view = _itemView(m_shown.at(i), i, false);
      rows->addWidget(view);
      m_itemViews.append(view);
    }
    rows->addStretch(1);
  }
  // The old content may be the sender of this change (a star tap): it goes once its handler is done.
  if (QWidget* old = m_scroll->takeWidget()) {
    old->hide();
    // takeWidget() has handed the old widget to this page, so it must be freed here. Had it been
    // left in place, setWidget() would have deleted it at once.
    old->deleteLater();
  }
  m_scroll->setWidget(content);
}

QWidget* ContentLibraryPage::_itemView(const LibraryItem& item, int index, bool grid) {
  QPointer<ContentLibraryPage> self(this);
  // The item is captured by value, since m_shown is replaced at the next rebuild. The page is held
  // by a guarded pointer and tested before the call.
  auto* card = new LibraryItemCard([self, item] {
    if (self) self->open(item);
  });
  card->setObjectName(QStringLiteral("libraryItem%1").arg(index));
  // Read once for this card: a star tap changes the state, and the rebuild that follows makes a
  // new card with the other star.
  const bool favorite = m_library.state().isFavorite(item.path);
  ContentLibraryNotifier* library = &m_library;
  auto* star = new IconButton(
      favorite ? AppIcons::star : AppIcons::starBorder, ::tr("Favourite", "पसंदीदा"),
      [library, item] { library->toggleFavorite(item); },
      {.color = favorite ? AppColors::warning : AppColors::secondaryText, .iconSize = 22, .boxSize = 36}, card);
  star->setObjectName(QStringLiteral("libraryStar"));
  auto* icon = new AppIconView(libraryTypeIcon(item.type), {.size = grid ? 36.0 : 28.0, .color = AppColors::primary},
                               card);
  auto* name = new BrandText(BiText(item.name), AppType::bodyLarge, AppColors::color(AppColors::onSurface),
                             grid ? 3 : 2, 0, card);
  name->setObjectName(QStringLiteral("libraryItemName"));
  auto* label = new AppText(BiText(libraryTypeLabel(item.type)),
                            {.role = AppType::caption, .color = AppColors::secondaryText, .name = "libraryItemType"},
                            card);
  // Both layouts use the same widgets: the grid puts icon and star above the texts, the list puts
  // everything in one row where the texts take the spare width.
  if (grid) {
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->addWidget(icon, 0, Qt::AlignTop);
    head->addStretch(1);
    head->addWidget(star, 0, Qt::AlignTop);
    card->column()->addLayout(head);
    card->add(name);
    card->add(label);
  } else {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpace::m);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpace::xxs);
    texts->addWidget(name);
    texts->addWidget(label);
    row->addLayout(texts, 1);
    row->addWidget(star, 0, Qt::AlignVCenter);
    card->column()->addLayout(row);
  }
  return card;
}

// A package the role may not play is not refused here: it takes the same way to the smart board as
// an ordinary file.
void ContentLibraryPage::open(const LibraryItem& item) {
  if (item.isChapterPackage() &&
      RouteGuard::canOpen(m_container.read(currentUserProvider).role, "/chapter_player"_screen)) {
    openChapterPackage(item);
    return;
  }
  m_library.openOnSmartBoard(item);
  // Also when the file was gone: the board shows what was selected before.
  _goToSmartBoard();
}

void ContentLibraryPage::_goToSmartBoard() {
  // Does nothing when the page has no router above it.
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->go("/smart_board"_screen);
}

bool ContentLibraryPage::openChapterPackage(const LibraryItem& item) {
  // Noted as recent before the file is looked for, so a package that is gone is listed too.
  m_library.addRecent(item.path);
  if (!QFileInfo::exists(item.path)) {
    AppLogger::info(QStringLiteral("Chapter package is gone, nothing opened: ") + item.path, kLibraryPageTag);
    return false;
  }
  // A class taught from the library is saved like one begun on the resume page, so it can be resumed.
  m_container.read(resumeManagerServiceProvider).beginSessionForOpenedPackage(m_container);
  // The session is begun before the player is pushed. The result is true from here on, even when
  // no router was found.
  if (kit::AppRouter* router = kit::AppRouter::of(this))
    router->push("/chapter_player"_screen, chapterPlayerExtra(item.path));
  return true;
}

// Both entries are present in the map whatever the folder holds; "pdf" is an empty text when no
// PDF could be chosen.
QVariantMap ContentLibraryPage::chapterPlayerExtra(const QString& packagePath) {
  return {{QStringLiteral("pkg"), packagePath}, {QStringLiteral("pdf"), chapterPackagePdf(packagePath)}};
}

// Looks in the package's own folder. A PDF with the package's base name wins, then a PDF that is
// the only one there; otherwise the result is empty. For "Force.chapterpkg" beside "force.PDF" and
// "notes.pdf" it gives "force.PDF"; beside "a.pdf" and "b.pdf" it gives nothing, as neither can be
// preferred.
QString ContentLibraryPage::chapterPackagePdf(const QString& packagePath) {
  const QFileInfo package(packagePath);
  QFileInfoList pdfs;
  // Hidden files are listed too and count towards the only-one rule below. Sorting by name makes
  // the choice repeatable when two names differ only in case.
  for (const QFileInfo& file : package.dir().entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
    if (file.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) pdfs.append(file);
  }
  for (const QFileInfo& pdf : pdfs) {
    // The complete base name runs up to the last dot, so "ch.3.chapterpkg" pairs with "ch.3.pdf"
    // and not with "ch.4.pdf".
    if (pdf.completeBaseName().compare(package.completeBaseName(), Qt::CaseInsensitive) == 0) return pdf.filePath();
  }
  return pdfs.size() == 1 ? pdfs.first().filePath() : QString();
}

/*
 * Shows a page of story cards that is redrawn from a stream of stored stories, with fixed samples
 * in their place while that stream has none. The constructor draws once with an empty list and
 * then subscribes; both paths end in _render, which rebuilds the widgets and m_cards together. A
 * tap on the add button starts a detached coroutine that writes one fixed story. That coroutine
 * leaves the list alone, so a new card appears when the stream delivers it.
 */
#include "features/ngo_ecosystem/presentation/pages/impact_stories_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "features/ngo_ecosystem/presentation/widgets/ngo_page_parts.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/page_column.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString kStoriesPageTag = QStringLiteral("ImpactStoriesPage");

// Photo leaves the switch and shares the final return, which also covers a value outside the
// enumerators. With no default label, a compiler can warn when a media type is added without an
// icon.
AppIcon storyMediaIcon(StoryMediaType type) {
  switch (type) {
    case StoryMediaType::video: return AppIcons::videoCamera;
    case StoryMediaType::pdf: return AppIcons::pictureAsPdf;
    case StoryMediaType::photo: break;
  }
  return AppIcons::image;
}

// The titles, type and body are decoded as UTF-8 because they may hold Hindi text. The publishing
// time is taken at the call, so samples get a new one each time they are built.
ImpactStory impactStory(const char* id, const char* title, const char* titleHi, const char* type, const char* body) {
  ImpactStory story;
  story.id = QString::fromLatin1(id);
  story.ngoId = kNgoEcosystemNgoId;
  story.title = QString::fromUtf8(title);
  story.titleHi = QString::fromUtf8(titleHi);
  story.storyType = QString::fromUtf8(type);
  story.body = QString::fromUtf8(body);
  story.mediaType = StoryMediaType::photo;
  story.publishedAt = kit::LocalDateTime::now();
  return story;
}

}  // namespace

ImpactStoriesPage::ImpactStoriesPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("impactStoriesPage"));
  NgoEcosystemService& store = container.read(ngoEcosystemServiceProvider);
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("storiesColumn")});
  m_list = ngoListArea(column);
  m_list->setSpacing(AppSpace::s_m);
  // Room below the last card, so that the floating button never covers it.
  column->addSpacing(AppSpace::xxxl * 2);
  column->addStretch();
  AppPageScaffoldOptions options;
  // Samples are for display: only an administrator stores a story.
  if (store.callerIsAdministrator()) {
    // Without administrator rights m_add stays null. _addStory and _save use it unchecked, which
    // holds because this button's callback is what starts them.
    m_add = new IconButton(AppIcons::add, BiText("Add story", "कथा जोड़ें"), [this] { _addStory(); },
                           {.color = AppColors::onDark,
                            .fill = AppColors::primary,
                            .radius = 28,
                            .hover = IconButtonHover::lighten,
                            .iconSize = 26,
                            .boxSize = 56,
                            .fixedSize = true,
                            .name = QStringLiteral("storiesAdd")});
    options.floatingActionButton = m_add;
  }
  AppPageScaffold::fill(this, container, BiText("Impact Stories", "प्रभाव कथाएँ"), column, options);
  // Puts the samples on the page at once, before the first feed arrives.
  _render({});
  m_stream = store.watchStories();
  m_subscription = m_stream->listen([this](const NgoFeed<ImpactStory>& feed) { _render(feed.items); });
}

QList<ImpactStory> ImpactStoriesPage::sampleStories() {
  return {impactStory("1", "From Village to District Topper", "गाँव से जिला टॉपर", "Student Success",
                      "With the NGO's scholarship, Meena became district topper in Class 10."),
          impactStory("2", "School Transformation", "स्कूल परिवर्तन", "School Transformation",
                      "Smart classroom transformed learning at Morvashi school."),
          impactStory("3", "Teacher Empowerment", "शिक्षक सशक्तिकरण", "Teacher Story",
                      "Teachers trained on digital tools through NGO programs.")};
}

ImpactStory ImpactStoriesPage::addedStory() {
  return impactStory("", "Student Success Story", "छात्र सफलता की कहानी", "Student Success",
                     "Arjun scored 92% after receiving scholarship support.");
}

void ImpactStoriesPage::_render(const QList<ImpactStory>& stored) {
  // Taken from the stored list, not from what is shown, so one stored story is enough to drop all
  // three samples.
  m_samples = stored.isEmpty();
  ngoClearList(m_list);
  m_cards.clear();
  const QList<ImpactStory> shown = m_samples ? sampleStories() : stored;
  for (const ImpactStory& story : shown) {
    // The two titles share one line, as in "School Transformation / स्कूल परिवर्तन".
    const Card card{.chip = story.storyType,
                    .mediaIcon = storyMediaIcon(story.mediaType),
                    .title = story.title + QStringLiteral(" / ") + story.titleHi,
                    .body = story.body};
    auto* box = new AppCard({.name = QStringLiteral("storyCard")});
    auto* top = new QWidget;
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    auto* chip = new AppChip(BiText(card.chip));
    // The story type can come from stored data, so markup in it is shown as typed.
    chip->setTextFormat(Qt::PlainText);
    row->addWidget(chip, 0, Qt::AlignVCenter);
    row->addStretch();
    row->addWidget(new AppIconView(card.mediaIcon, {.size = 18}), 0, Qt::AlignVCenter);
    box->add(top);
    box->add(ngoPlainText(card.title, {.role = AppType::bodyLarge.weighted(700)}));
    box->add(ngoPlainText(card.body));
    m_list->addWidget(box);
    m_cards.append(card);
  }
}

void ImpactStoriesPage::_addStory() {
  // Stays disabled until _save ends, so a second tap cannot store the story twice meanwhile.
  m_add->setEnabled(false);
  kit::detached(_save(QPointer<ImpactStoriesPage>(this), &m_container.read(ngoEcosystemServiceProvider)),
                kStoriesPageTag);
}

QCoro::Task<> ImpactStoriesPage::_save(QPointer<ImpactStoriesPage> page, NgoEcosystemService* store) {
  // A local of the coroutine, so the story stays alive while addStory is awaited.
  const ImpactStory story = addedStory();
  try {
    co_await store->addStory(story);
  } catch (...) {
    if (page) page->m_add->setEnabled(true);
    // Passed on after the button is usable again, so the failure still reaches the detached task.
    throw;
  }
  if (page) page->m_add->setEnabled(true);
}

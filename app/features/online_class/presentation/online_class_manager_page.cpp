/*
 * Builds the form that saves a video link for one chapter part, and the list of saved links below
 * it. The four select boxes set the class, subject, chapter and part; chapterId() joins the first
 * three into the store's key, and each choice loads the link already stored there. save() and
 * deleteRow() write to the link service and then call _rebuildSaved(), which reads the whole store
 * again. The row buttons carry only an index into m_rows, so the cards and m_rows have to be made
 * together and in the same order.
 */
#include "features/online_class/presentation/online_class_manager_page.h"

#include "core/config/deployment_settings.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/syllabus/lesson_choices.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/online_class/data/online_chapters_from_links.h"
#include "features/online_class/presentation/fullscreen_youtube.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/icon_button.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Works on its own copy and is used for shown text only. Grouping, playing and deleting go on
// using the stored spelling, underscores included.
QString blanksForUnderscoresInManager(QString text) {
  return text.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// "Physics › Chapter 4  ·  Part 2": the chapter id after its class.
QString rowTitleOf(const OnlineClassLink& link) {
  // The class is left out because the card's header already shows it. Only the slashes after the
  // first one turn into arrows, and the part number is added from its own field since the id does
  // not hold it.
  return blanksForUnderscoresInManager(link.chapterId.section(QLatin1Char('/'), 1).replace(QLatin1Char('/'),
                                                                                           QStringLiteral(" › "))) +
         QStringLiteral("  ·  Part ") + QString::number(link.part);
}

// The value of each choice is the bare number and the label carries the word: ("Part ", 30) gives
// the values "1" to "30" shown as "Part 1" to "Part 30". _onChapter() and _onPart() rely on this
// when they call toInt().
QList<SelectOption> numberedChoices(const char* word, int count) {
  QList<SelectOption> out;
  for (int i = 1; i <= count; ++i)
    out << SelectOption{QString::number(i), BiText(QString::fromLatin1(word) + QString::number(i))};
  return out;
}

// Value and label are the same text here, so what the teacher picks goes unchanged into the
// chapter id.
QList<SelectOption> plainChoices(const QStringList& labels) {
  QList<SelectOption> out;
  for (const QString& label : labels) out << SelectOption{label, BiText(label)};
  return out;
}

}  // namespace


// Collects the groups in one pass, then sorts only the groups. Links are appended as they come, so
// each group keeps the order of the input; an empty list gives no groups.
QList<OnlineLinkGroup> groupOnlineLinksByClass(const QList<OnlineClassLink>& links) {
  QList<OnlineLinkGroup> groups;
  for (const OnlineClassLink& link : links) {
    // An id without a "/" is taken whole and so forms a class of its own.
    const QString className = link.chapterId.section(QLatin1Char('/'), 0, 0);
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&](const OnlineLinkGroup& g) { return g.className == className; });
    if (it == groups.end()) {
      groups.append(OnlineLinkGroup{className, {link}});
    } else {
      it->links.append(link);
    }
  }
  // Comparing by number first puts "Class 2" before "Class 10", which plain text order would
  // reverse. The text decides between classes with the same number, such as the streams of Class
  // 11. Class names are unique among the groups, so no two compare as equal.
  std::stable_sort(groups.begin(), groups.end(), [](const OnlineLinkGroup& a, const OnlineLinkGroup& b) {
    const qint64 na = onlineChapterNo(a.className);
    const qint64 nb = onlineChapterNo(b.className);
    if (na != nb) return na < nb;
    return a.className < b.className;
  });
  return groups;
}


// Creates the widgets from top to bottom, hands the finished column to the page scaffold and fills
// the saved list last, since _rebuildSaved() needs both m_heading and m_savedLayout.
OnlineClassManagerPage::OnlineClassManagerPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("OnlineClassManagerPage"));
  m_column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("onlineLinksScroll")});
  m_column->add(new AppText(
      BiText("Pick Class → Subject → Chapter → Part and paste a YouTube link. Class 1 to 12 (and the 11/12 "
             "Science / Commerce / Arts streams) are all here — with or without an offline video. Picking the "
             "same Class/Chapter in Smart Board's \"Online Class\" plays this video.",
             "Class → Subject → Chapter → Part चुनें और YouTube लिंक डालें। कक्षा 1 से 12 (व 11/12 के Science / "
             "Commerce / Arts) सभी उपलब्ध हैं — offline वीडियो हो या न हो। Smart Board की \"ऑनलाइन क्लास\" में वही "
             "Class/Chapter चुनने पर यही वीडियो चलेगा।"),
      {.color = AppColors::secondaryText, .name = QStringLiteral("onlineLinksIntro")}));

  m_classBox = m_column->add(new SelectBox({.label = BiText("Class", "कक्षा"),
                                            .name = QStringLiteral("onlineLinkClass"),
                                            .onChanged = [this](const QString& v) { _onClass(v); }}));
  // No value is preselected for class or subject, in line with m_class and m_subject, which start
  // empty and keep save() from storing anything until both are chosen.
  m_classBox->setChoices(plainChoices(LessonChoices::classes()));
  m_subjectBox = m_column->add(new SelectBox({.label = BiText("Subject", "विषय"),
                                              .name = QStringLiteral("onlineLinkSubject"),
                                              .onChanged = [this](const QString& v) { _onSubject(v); }}));
  m_subjectBox->setChoices(plainChoices(LessonChoices::subjects()));
  m_chapterBox = m_column->add(new SelectBox({.label = BiText("Chapter", "अध्याय"),
                                              .name = QStringLiteral("onlineLinkChapter"),
                                              .onChanged = [this](const QString& v) { _onChapter(v); }}));
  // The preselected "1" has to match the initial m_chapter, as the "1" of the part box has to
  // match m_part; otherwise a link could be saved under a number other than the one shown.
  m_chapterBox->setChoices(numberedChoices("Chapter ", kChapters), QStringLiteral("1"));
  m_partBox = m_column->add(new SelectBox({.label = BiText("Video / Part", "वीडियो भाग"),
                                           .name = QStringLiteral("onlineLinkPart"),
                                           .onChanged = [this](const QString& v) { _onPart(v); }}));
  m_partBox->setChoices(numberedChoices("Part ", kParts), QStringLiteral("1"));

  // The hosts in the hint come from the deployment settings, so the examples follow the configured
  // video site.
  const DeploymentSettings& site = container.read(deploymentSettingsProvider);
  const QString shortForm = QStringLiteral("https://") + site.videoSiteShortLinkHost + QStringLiteral("/...");
  const QString watchForm = QStringLiteral("https://") + site.videoSiteHost + QStringLiteral("/watch?v=...");
  m_linkField = m_column->add(new TextField({.label = BiText("YouTube Link", "यूट्यूब लिंक"),
                                             .hint = BiText(shortForm + QStringLiteral(" or ") + watchForm,
                                                            shortForm + QStringLiteral(" या ") + watchForm),
                                             .leading = AppIcons::link,
                                             .name = QStringLiteral("onlineLinkField")}));
  auto* saveButton =
      new AppButton(BiText("Save Link", "लिंक सेव करें"), [this] { save(); }, {.icon = AppIcons::save});
  saveButton->setObjectName(QStringLiteral("onlineLinkSave"));
  m_column->add(saveButton, 0, Qt::AlignRight);

  m_column->add(new AppDivider);
  // Starts without text; _rebuildSaved() writes the heading together with the current count.
  m_heading = m_column->add(new AppText({}, {.role = AppType::sectionTitle,
                                             .color = AppColors::primaryInk,
                                             .name = QStringLiteral("onlineLinksHeading")}));
  m_saved = m_column->add(new QWidget);
  m_savedLayout = new QVBoxLayout(m_saved);
  m_savedLayout->setContentsMargins(0, 0, 0, 0);
  m_savedLayout->setSpacing(AppSpace::m);
  // Takes up the spare height, so a short list stays at the top of the page.
  m_column->addStretch(1);

  AppPageScaffold::fill(this, container, BiText("Online Class Links", "ऑनलाइन क्लास लिंक"), m_column);
  // The rows' tooltips are plain texts: the list is made again in the other language.
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { _rebuildSaved(); });
  _rebuildSaved();
}

// The part is not in the id and goes to the link service as a separate argument. The class must
// come first, because grouping reads the text before the first "/" as the class and the row titles
// drop it.
std::optional<QString> OnlineClassManagerPage::chapterId() const {
  if (!m_class || !m_subject) return std::nullopt;
  return *m_class + QLatin1Char('/') + *m_subject + QStringLiteral("/Chapter ") + QString::number(m_chapter);
}

// Chapter and part stay as they were, so the field then shows the link of the same chapter and
// part in the new class. Text typed but not saved is dropped.
void OnlineClassManagerPage::_onClass(const QString& label) {
  m_class = label;
  m_linkField->setText(QString());
  _loadExistingLink();
}

void OnlineClassManagerPage::_onSubject(const QString& label) {
  m_subject = label;
  m_linkField->setText(QString());
  _loadExistingLink();
}

// A new chapter starts again at part 1: going from chapter 4, part 3 to chapter 5 loads chapter 5,
// part 1. The part box is filled again with "1" chosen so that it agrees with m_part. An empty
// value counts as chapter 1.
void OnlineClassManagerPage::_onChapter(const QString& value) {
  m_chapter = value.isEmpty() ? 1 : value.toInt();
  m_part = 1;
  m_partBox->setChoices(numberedChoices("Part ", kParts), QStringLiteral("1"));
  _loadExistingLink();
}

void OnlineClassManagerPage::_onPart(const QString& value) {
  m_part = value.isEmpty() ? 1 : value.toInt();
  _loadExistingLink();
}

// Writes the field in every case, with an empty text when the id is incomplete or nothing is
// stored. A link from the previous choice therefore cannot stay behind and be saved under the new
// one.
void OnlineClassManagerPage::_loadExistingLink() {
  const std::optional<QString> id = chapterId();
  const std::optional<QString> link =
      id ? m_container.read(onlineClassLinkServiceProvider).getLink(*id, m_part) : std::nullopt;
  m_linkField->setText(link.value_or(QString()));
}

// Stores the field under the current choice. Without a class and a subject there is no key, so it
// only shows a warning and leaves store and list alone.
void OnlineClassManagerPage::save() {
  const std::optional<QString> id = chapterId();
  if (!id) {
    AppSnackBar::show(this, ::tr("Choose Class / Subject first", "पहले Class / Subject चुनें"),
                      {.background = AppColors::color(AppColors::warning)});
    return;
  }
  // Blanks around a pasted link are cut off, so a field holding only spaces counts as empty. An
  // empty link is still passed to the service and is reported as a removal.
  const QString link = m_linkField->text().trimmed();
  m_container.read(onlineClassLinkServiceProvider).setLink(*id, m_part, link);
  _rebuildSaved();
  AppSnackBar::show(this,
                    link.isEmpty() ? ::tr("Link removed", "लिंक हटाया गया") : ::tr("Link saved ✓", "लिंक सेव हो गया ✓"),
                    {.background = AppColors::color(AppColors::success)});
}

// An index outside m_rows is ignored. m_player takes whatever the opener returns, which is null
// when the page has no window.
void OnlineClassManagerPage::playRow(int row) {
  if (row < 0 || row >= m_rows.size()) return;
  m_player = openFullscreenYoutube(this, m_container, m_rows.at(row).url);
}

void OnlineClassManagerPage::deleteRow(int row) {
  if (row < 0 || row >= m_rows.size()) return;
  // A copy is needed because _rebuildSaved() clears m_rows.
  const OnlineClassLink link = m_rows.at(row);
  m_container.read(onlineClassLinkServiceProvider).delete_(link.chapterId, link.part);
  // The delete button that leads here sits inside the list being rebuilt, so the old rows must not
  // be destroyed while its click is still being handled. The new cards get new indexes: after row
  // 1 of three is deleted, the former row 2 becomes row 1.
  _rebuildSaved();
}

// m_player is a QPointer, so this turns null by itself once the player widget is destroyed.
FullscreenYoutube* OnlineClassManagerPage::linkPlayer() const {
  return m_player;
}

QString OnlineClassManagerPage::headingText() const {
  return m_heading->text();
}

// Reads the widgets, not the store. The object name must match the one set in _groupCard(), or the
// list comes back empty; the same holds for rowTitles() and rowLinks().
QStringList OnlineClassManagerPage::groupTitles() const {
  QStringList out;
  for (const AppText* t : m_saved->findChildren<AppText*>(QStringLiteral("onlineLinkGroupTitle"))) out << t->text();
  return out;
}

QStringList OnlineClassManagerPage::rowTitles() const {
  QStringList out;
  for (const AppText* t : m_saved->findChildren<AppText*>(QStringLiteral("onlineLinkRowTitle"))) out << t->text();
  return out;
}

QStringList OnlineClassManagerPage::rowLinks() const {
  QStringList out;
  for (const BrandText* t : m_saved->findChildren<BrandText*>(QStringLiteral("onlineLinkRowLink"))) out << t->text();
  return out;
}

// Throws the list away and makes it again from the store, so heading, cards and m_rows come from
// one reading.
void OnlineClassManagerPage::_rebuildSaved() {
  LayoutTools::clearLater(m_saved);
  const QList<OnlineClassLink> all = m_container.read(onlineClassLinkServiceProvider).all();
  const QString count = QString::number(all.size());
  m_heading->setText(BiText(QStringLiteral("Saved links (") + count + QStringLiteral(") — by class"),
                            QStringLiteral("सेव किए गए लिंक (") + count + QStringLiteral(") — कक्षा अनुसार")));
  // Must come before the cards are made, since _groupCard() numbers its rows from the current size
  // of m_rows. It also comes before the early return, so an empty store leaves no row to play or
  // delete.
  m_rows.clear();
  if (all.isEmpty()) {
    m_savedLayout->addWidget(new AppText(BiText("No links saved yet.", "अभी कोई लिंक सेव नहीं है।"),
                                         {.color = AppColors::secondaryText,
                                          .name = QStringLiteral("onlineLinksEmpty")}));
    return;
  }
  for (const OnlineLinkGroup& group : groupOnlineLinksByClass(all)) m_savedLayout->addWidget(_groupCard(group));
}

// Besides making the card it appends the group's links to m_rows, so it has to be called once per
// group and in the order shown. With groups of two and three links, the first card gets rows 0 and
// 1 and the second rows 2 to 4.
QWidget* OnlineClassManagerPage::_groupCard(const OnlineLinkGroup& group) {
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat, .name = QStringLiteral("onlineLinkGroup")});
  auto* header = new QHBoxLayout;
  header->setSpacing(AppSpace::s);
  header->addWidget(new AppIconView(AppIcons::classIcon, {.color = AppColors::primary}));
  header->addWidget(new AppText(BiText(blanksForUnderscoresInManager(group.className)),
                                {.role = AppType::title, .name = QStringLiteral("onlineLinkGroupTitle")}),
                    1);
  const QString n = QString::number(group.links.size());
  header->addWidget(new AppText(BiText(n + QStringLiteral(" links"), n + QStringLiteral(" लिंक")),
                                {.role = AppType::label, .color = AppColors::secondaryText}));
  card->column()->addLayout(header);
  for (const OnlineClassLink& link : group.links) {
    // Taken before the append, so it is the index the link is about to get. The buttons capture
    // this number by value.
    const int row = static_cast<int>(m_rows.size());
    m_rows << link;
    auto* line = new QHBoxLayout;
    line->setSpacing(AppSpace::m);
    auto* play = new IconButton(AppIcons::playArrow, ::tr("Play", "चलाएँ"), [this, row] { playRow(row); },
                                      {.selectedColor = AppColors::videoSite, .color = AppColors::videoSite});
    play->setObjectName(QStringLiteral("onlineLinkPlay"));
    line->addWidget(play);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpace::xxs);
    texts->addWidget(new AppText(BiText(rowTitleOf(link)),
                                 {.role = AppType::label, .name = QStringLiteral("onlineLinkRowTitle")}));
    auto* url = new BrandText(BiText(link.url), AppType::caption, AppColors::color(AppColors::secondaryText), 1);
    url->setObjectName(QStringLiteral("onlineLinkRowLink"));
    texts->addWidget(url);
    line->addLayout(texts, 1);
    auto* remove = new IconButton(AppIcons::deleteIcon, ::tr("Delete", "हटाएँ"), [this, row] { deleteRow(row); },
                                        {.color = AppColors::danger});
    remove->setObjectName(QStringLiteral("onlineLinkDelete"));
    line->addWidget(remove);
    card->column()->addLayout(line);
  }
  return card;
}

/*
 * Draws the quick-teach card and rebuilds its content from provider state. Taps on classes and
 * subjects write to the shared providers, whose subscriptions call _render; the e-book or online
 * mode is kept in the widget itself, so its setter renders directly. _render works out m_choice
 * and m_picker first, then builds a fresh m_content from them, and the row builders only read
 * those members. Opening a chapter stores it and the auto-start flag before moving to the smart
 * board.
 */
#include "features/quick_teach/presentation/quick_teach_launcher.h"

#include "core/config/deployment_settings.h"
#include "core/routing/presentation/app_screens.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/content/presentation/providers/teaching_selection_providers.h"
#include "features/online_class/data/online_chapters_from_links.h"
#include "features/online_class/data/online_class_link_service.h"
#include "features/quick_teach/presentation/quick_teach_look.h"
#include "features/web/presentation/in_app_web_page.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/ai_glow_button.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/choice_chip.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

BrandText* brandText(BiText value, qreal size, int weight, QColor color, int lines, QWidget* parent) {
  return new BrandText(std::move(value), AppTypeRole{size, weight, AppTypeScaling::textOnly}, color, lines, 0,
                       parent);
}

// A rounded choice chip; selected chips are filled in teal.
ChoiceChip* pickChip(BiText label, bool selected, std::optional<AppIcon> icon, QWidget* parent) {
  // The label and style are fixed at creation. A changed selection is shown by building new chips
  // in _render, not by updating these.
  auto* chip = new ChoiceChip(std::move(label),
                              {.idle = {.fill = AppColors::surface,
                                        .text = AppColors::onSurface,
                                        .border = AppColors::outlineVariant,
                                        .icon = AppAccents::teal,
                                        .weight = 500},
                               .selected = {.fill = AppAccents::teal, .text = AppColors::onDark, .border = AppAccents::teal},
                               .icon = icon,
                               .iconSlot = 18,
                               .font = AppTypeRole{14, 500, AppTypeScaling::textOnly},
                               .height = 34,
                               .paddingLeft = 14,
                               .paddingRight = 14},
                              parent);
  chip->setSelected(selected);
  return chip;
}

// One chapter: a round badge with its number, a play icon, and its title on two lines at most.
class ChapterCard final : public QAbstractButton {
 public:
  ChapterCard(const ChapterContent& chapter, QWidget* parent)
      : QAbstractButton(parent), m_badge(quick_teach::chapterBadge(chapter.chapterName)) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(170, 92);
    // The title is a child widget that draws itself, while the badge and the play icon are painted
    // in paintEvent.
    m_title = brandText(quick_teach::chapterTitle(chapter.chapterName), 13, 600,
                        AppColors::color(AppColors::onSurface), 2, this);
    // Placed by hand, as the card has a fixed size and no layout: the badge ends at y 40, the
    // title runs from 46 to 86 in a height of 92, with 12 px free on each side.
    m_title->setGeometry(12, 46, 170 - 24, 40);
    // The button's own text is never set, so without this a screen reader would have no title to
    // read.
    setAccessibleName(m_title->text());
  }
  QString badge() const { return m_badge; }
  QString title() const { return m_title->text(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppColors::color(AppColors::outlineVariant), 1));
    p.setBrush(AppColors::color(QuickTeachLook::fill));
    // The half-pixel inset centres the 1 px outline on whole pixels, which keeps it sharp and
    // inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    const QRectF badge(12, 10, 30, 30);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::color(AppAccents::teal));
    p.drawEllipse(badge);
    p.setPen(AppColors::color(AppColors::onDark));
    p.setFont(AppFonts::font(this, AppTypeRole{14, 700, AppTypeScaling::textOnly}));
    p.drawText(badge, Qt::AlignCenter, m_badge);
    // With a width of 170 the icon box runs from x 130 to 158, leaving the same 12 px margin on
    // the right as the badge has on the left.
    AppIcons::playArrow.paint(p, QRectF(width() - 40, 10, 28, 30), 26, AppColors::color(AppAccents::teal));
  }

 private:
  QString m_badge;
  BrandText* m_title = nullptr;
};

// The header's round teal play mark.
class PlayBadge final : public QWidget {
 public:
  explicit PlayBadge(QWidget* parent) : QWidget(parent) { setFixedSize(40, 40); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::color(AppAccents::teal));
    p.drawEllipse(QRectF(rect()));
    AppIcons::playArrow.paint(p, QRectF(rect()), 26, AppColors::color(AppColors::onDark));
  }
};

// A plain widget with a margin-free horizontal layout. Callers cast layout() back to QHBoxLayout
// when they need stretches, so the layout type must stay as it is.
QWidget* row(QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(AppSpace::s);
  return w;
}

}  // namespace

QuickTeachLauncher::QuickTeachLauncher(kit::ProviderContainer& container, QWidget* parent)
    : QFrame(parent), m_container(container) {
  m_layout = new QVBoxLayout(this);
  m_layout->setContentsMargins(AppSpace::l, AppSpace::l_xl, AppSpace::l, AppSpace::m_l);
  m_layout->setSpacing(AppSpace::s_m);
  // A change in the scan, the class or the subject redraws the card, also when it was made
  // elsewhere through the same providers. The online links are not subscribed to; each render
  // reads them again.
  for (kit::NotifierBase* n : std::initializer_list<kit::NotifierBase*>{
           &m_container.read(contentScanProvider), &m_container.read(selectedClassProvider),
           &m_container.read(selectedSubjectProvider)}) {
    kit::subscribe(this, n, [this] { _render(); });
  }
  // Fills m_choice and m_picker and builds the first content. It needs m_layout, so it has to come
  // after the layout is created.
  _render();
}


void QuickTeachLauncher::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  // A show event comes each time the widget is shown again; the flag limits the automatic scan
  // check to the first one.
  if (m_firstFrameDone) return;
  m_firstFrameDone = true;
  // After the first frame: a card that knows no chapters looks for them once.
  QTimer::singleShot(0, this, [this] {
    const ScanState& scan = m_container.read(contentScanProvider).state();
    // A scan that is already running is left alone; its result arrives through the subscription.
    if (scan.chapters.isEmpty() && scan.status != ScanStatus::scanning) startScan();
  });
}

void QuickTeachLauncher::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 18, 18);
  p.fillPath(card, AppColors::color(AppColors::surface));
  p.setPen(QPen(AppColors::color(AppColors::outlineVariant), 1));
  p.drawPath(card);
  // Clipping to the card makes the teal strip follow the rounded top corners. It is filled last,
  // so it covers the outline along the top edge.
  p.setClipPath(card);
  p.fillRect(QRectF(0, 0, width(), 4), AppColors::color(AppAccents::teal));
}

void QuickTeachLauncher::setOnlineMode(bool online) {
  // Choosing the mode already set leaves the present widgets in place instead of rebuilding them.
  if (m_online == online) return;
  m_online = online;
  _render();
}

void QuickTeachLauncher::selectClass(const QString& className) {
  m_container.read(selectedClassProvider).setState(className);
  // The subject belongs to the previous class. If it were kept and the new class had a subject of
  // the same name, pick would accept it and jump straight to the chapters.
  m_container.read(selectedSubjectProvider).setState(std::nullopt);
}

void QuickTeachLauncher::selectSubject(const QString& subject) {
  m_container.read(selectedSubjectProvider).setState(subject);
}

void QuickTeachLauncher::openChapter(const ChapterContent& chapter) {
  // The chapter and the auto-start flag are both set before the push, so that the smart board can
  // find them when it opens.
  m_container.read(selectedChapterProvider).select(chapter);
  m_container.read(autoStartLessonProvider).setState(true);
  // Without a router above this widget nothing opens, but the chapter and the flag stay set.
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push("/smart_board"_screen);
}

void QuickTeachLauncher::openAiTeacher() {
  const QString site = m_container.read(deploymentSettingsProvider).publicWebsite;
  // The fragment is joined directly to the configured address, with no separator added in between.
  openInAppWeb(m_container, this, site + QStringLiteral("#/guruji"), BiText("AI Super Teacher", "AI सुपर टीचर"));
}

void QuickTeachLauncher::startScan() {
  // Only starts the scan. Its progress and chapters come back through contentScanProvider, which
  // triggers _render.
  m_container.read(contentScanProvider).startScan();
}

void QuickTeachLauncher::_render() {
  const ScanState& scan = m_container.read(contentScanProvider).state();
  // Worked out in e-book mode too, because chooseSource must know whether online chapters exist to
  // decide on the toggle.
  const QList<ChapterContent> online =
      onlineChaptersFromLinks(m_container.read(onlineClassLinkServiceProvider));
  m_choice = quick_teach::chooseSource(m_online, scan.hasContent(), !online.isEmpty());
  const QList<ChapterContent> source = m_choice.mode == quick_teach::SourceMode::online
                                           ? online
                                           : quick_teach::playableChapters(scan.chapters);
  // The providers may hold a class or subject this source lacks; pick leaves it out of m_picker
  // but the providers keep it. Switching back to the other source therefore brings the earlier
  // choice back.
  m_picker = quick_teach::pick(source, m_container.read(selectedClassProvider).state(),
                               m_container.read(selectedSubjectProvider).state());

  if (m_content) {
    // The tap that led here may come from a chip inside it: delete it once the event is done.
    m_layout->removeWidget(m_content);
    // Until the deferred deletion runs, the old content is still a child of the card and would be
    // drawn together with the new one.
    m_content->hide();
    m_content->deleteLater();
  }
  // Must be assigned before the builders below run, since they create their widgets as children of
  // m_content. That ownership is what lets one deleteLater remove the whole previous content.
  m_content = new QWidget(this);
  auto* layout = new QVBoxLayout(m_content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::s_m);
  layout->addWidget(_header());
  layout->addWidget(m_choice.empty ? _emptyState() : _pickerRows());
  m_layout->addWidget(m_content);
}

QWidget* QuickTeachLauncher::_header() {
  QWidget* header = row(m_content);
  // row() installed a QHBoxLayout, and the stretch argument used below needs that type.
  auto* l = static_cast<QHBoxLayout*>(header->layout());
  l->addWidget(new PlayBadge(header));
  auto* titles = new QWidget(header);
  auto* tl = new QVBoxLayout(titles);
  tl->setContentsMargins(0, 0, 0, 0);
  tl->setSpacing(AppSpace::xxs);
  tl->addWidget(brandText(BiText("Start Teaching", "तुरंत पढ़ाई शुरू करें"), 18, 700,
                          AppColors::color(AppColors::onSurface), 1, titles));
  tl->addWidget(brandText(BiText("Tap class → subject → chapter", "कक्षा → विषय → अध्याय छुएँ — बस"), 13, 400,
                          QColor(AppColors::secondaryText), 1, titles));
  // The titles take all the spare width, which pushes the mode chips to the right edge.
  l->addWidget(titles, 1);
  // True only when the other source has chapters as well, so the toggle does not lead from a
  // filled picker to an empty one.
  if (m_choice.showToggle) {
    const bool online = m_choice.mode == quick_teach::SourceMode::online;
    auto* ebook = pickChip(BiText("e-Book", "e-बुक"), !online, std::nullopt, header);
    auto* web = pickChip(BiText("Online", "ऑनलाइन"), online, std::nullopt, header);
    ebook->setObjectName(QStringLiteral("modeEbook"));
    web->setObjectName(QStringLiteral("modeOnline"));
    connect(ebook, &QAbstractButton::clicked, this, [this] { setOnlineMode(false); });
    connect(web, &QAbstractButton::clicked, this, [this] { setOnlineMode(true); });
    l->addWidget(ebook);
    l->addWidget(web);
  }
  return header;
}

// Shown when neither source has chapters. The scan button leads back to the picker by itself: if
// chapters are found, the scan notifier causes a render that no longer chooses this state.
QWidget* QuickTeachLauncher::_emptyState() {
  auto* box = new QWidget(m_content);
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(AppSpace::xs_s);
  auto* glow = new AiGlowButton(
      BiText("AI Super Teacher", "AI सुपर टीचर"),
      BiText("Teach online — text + voice, no pen drive", "ऑनलाइन पढ़ाओ — पूरा पाठ + आवाज़, पेन ड्राइव के बिना"),
      QStringLiteral("🧑‍🏫"), [this] { openAiTeacher(); }, 74, box);
  glow->setObjectName(QStringLiteral("aiTeacher"));
  l->addWidget(glow);
  auto* scan = new AppTextButton(BiText("Pen drive attached? Scan", "पेन ड्राइव लगी है? स्कैन करें"),
                                 [this] { startScan(); },
                                 {.icon = AppIcons::refresh, .tone = ButtonTone::teal, .height = 36}, box);
  scan->setObjectName(QStringLiteral("scan"));
  l->addWidget(scan, 0, Qt::AlignRight);
  return box;
}

// Builds only as many rows as the choices allow: classes with a hint, then subjects, then
// chapters. Each tap rebuilds the rows from m_picker, so no row has to update another.
QWidget* QuickTeachLauncher::_pickerRows() {
  auto* box = new QWidget(m_content);
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(AppSpace::s_m);

  QWidget* classes = row(box);
  classes->setObjectName(QStringLiteral("classes"));
  for (const QString& name : m_picker.classes) {
    // The chip shows a name such as "Class_9" as "Class 9". An unset selectedClass equals no name,
    // so then no chip is marked.
    auto* chip = pickChip(quick_teach::classLabel(name), m_picker.selectedClass == name, std::nullopt, classes);
    // Captures the raw name by value: the tap leads to a render that replaces m_picker, and pick
    // compares raw names, not labels.
    connect(chip, &QAbstractButton::clicked, this, [this, name] { selectClass(name); });
    classes->layout()->addWidget(chip);
  }
  // The stretch takes up the leftover width, so the chips stay together on the left.
  static_cast<QHBoxLayout*>(classes->layout())->addStretch(1);
  l->addWidget(classes);

  // Without a valid class pick leaves subjects and chapters empty, so the hint ends the card here.
  if (!m_picker.selectedClass) {
    auto* hint = brandText(BiText("Tap a class to see subjects", "विषय देखने के लिए कक्षा चुनें"), 13, 400,
                           QColor(AppColors::secondaryText), 1, box);
    hint->setObjectName(QStringLiteral("classHint"));
    l->addWidget(hint);
    return box;
  }

  QWidget* subjects = row(box);
  subjects->setObjectName(QStringLiteral("subjects"));
  for (const QString& subject : m_picker.subjects) {
    const bool selected = m_picker.selectedSubject == subject;
    // Only subjects not yet chosen carry the book icon; the chosen one is marked by its fill
    // alone.
    auto* chip = pickChip(subject, selected, selected ? std::nullopt : std::optional<AppIcon>(AppIcons::book), subjects);
    connect(chip, &QAbstractButton::clicked, this, [this, subject] { selectSubject(subject); });
    subjects->layout()->addWidget(chip);
  }
  static_cast<QHBoxLayout*>(subjects->layout())->addStretch(1);
  l->addWidget(subjects);

  // While a class is chosen but no subject, neither branch applies and the card ends with the
  // subject row.
  if (!m_picker.chapters.isEmpty()) {
    auto* scroll = new QScrollArea(box);
    scroll->setObjectName(QStringLiteral("chapters"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The card height of 92 plus 14 px of room for the horizontal scroll bar. A change to the
    // height of ChapterCard must be repeated here.
    scroll->setFixedHeight(92 + 14);
    QWidget* cards = row(scroll);
    cards->setAutoFillBackground(false);
    for (const ChapterContent& chapter : m_picker.chapters) {
      auto* card = new ChapterCard(chapter, cards);
      // The lambda holds its own copy of the chapter, so a later render that replaces m_picker
      // does not affect it.
      connect(card, &QAbstractButton::clicked, this, [this, chapter] { openChapter(chapter); });
      cards->layout()->addWidget(card);
    }
    // Set after the cards are added: the area does not resize its widget, which takes its size
    // from the layout's hint at this point.
    scroll->setWidget(cards);
    scroll->viewport()->setAutoFillBackground(false);
    l->addWidget(scroll);
  } else if (m_picker.selectedSubject) {
    auto* none = brandText(BiText("No chapters found for this subject", "इस विषय के अध्याय नहीं मिले"), 13, 400,
                           QColor(AppColors::secondaryText), 1, box);
    none->setObjectName(QStringLiteral("noChapters"));
    l->addWidget(none);
  }
  return box;
}

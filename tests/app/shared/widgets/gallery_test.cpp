// Builds every shared component in both languages and saves a picture of each for a person to look at.
#include "core/l10n/app_locale.h"
#include "shared/widgets/ai_glow_button.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/brand_action_tile.h"
#include "shared/widgets/brand_hero.h"
#include "shared/widgets/brand_hero_chip.h"
#include "shared/widgets/brand_mark.h"
#include "shared/widgets/brand_primary_action_card.h"
#include "shared/widgets/brand_section.h"
#include "shared/widgets/brand_stat_tile.h"
#include "shared/widgets/chapter_register_grid.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/plain_surface.h"
#include "support/test_util.h"
#include "support/window_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Returns the components in page order, paired with the name their pictures are saved under. The
// widgets have no parent yet, so the caller must put them into a layout or delete them. Some texts
// are resolved while building, so the language has to be set before the call.
QList<QPair<QString, QWidget*>> buildComponents() {
  QList<QPair<QString, QWidget*>> out;
  out << qMakePair(
      QStringLiteral("brand_mark"),
      lumora::test::widgetRow({new BrandMark(22), new BrandMark(34, true), new BrandMark(54, true)}));
  // The cast gives the pair the list's own element type, QWidget*, where a component stands alone
  // instead of in a row.
  out << qMakePair(QStringLiteral("brand_hero"),
                   static_cast<QWidget*>(new BrandHero(
                       BiText("Good morning, Principal", "सुप्रभात, प्रधानाचार्य जी"),
                       BiText("Here is how your school is doing today", "आज आपके विद्यालय की स्थिति"),
                       {new BrandHeroChip(AppIcons::calendarToday, BiText("Monday", "सोमवार")),
                        new BrandHeroChip(AppIcons::school, BiText("Class 8", "कक्षा 8"))})));
  out << qMakePair(QStringLiteral("brand_stat_tile"),
                   lumora::test::widgetRow(
                       {new BrandStatTile(AppIcons::people, QStringLiteral("1,248"),
                                          BiText("Students", "विद्यार्थी"), QColor(0xFF1565C0)),
                        new BrandStatTile(AppIcons::checkCircle, QStringLiteral("96%"),
                                          BiText("Attendance today", "आज की उपस्थिति"), QColor(0xFF2E7D32))}));
  // The first two tiles name no colour and take the accent of the section they are put into below;
  // the third keeps its own red.
  auto* tiles = lumora::test::widgetRow(
      {new BrandActionTile(AppIcons::menuBook, BiText("Lessons", "पाठ"), std::nullopt, [] {}),
       new BrandActionTile(AppIcons::assignment, BiText("Homework and assignments", "गृहकार्य और असाइनमेंट"),
                           std::nullopt, [] {}),
       new BrandActionTile(AppIcons::payments, BiText("Fees", "शुल्क"), QColor(0xFFC62828), [] {})});
  out << qMakePair(
      QStringLiteral("brand_section"),
      static_cast<QWidget*>(new BrandSection(BiText("Quick actions", "त्वरित कार्य"), AppIcons::dashboard,
                                             tiles, nullptr, QColor(0xFF00838F))));
  // The counterpart without an accent, so the section falls back to its default colours. It also
  // fills the place that was null above with a text button.
  out << qMakePair(
      QStringLiteral("brand_section_plain"),
      static_cast<QWidget*>(new BrandSection(
          BiText("Settings", "सेटिंग्स"), AppIcons::settings, new QLabel(::tr("Display mode", "प्रदर्शन मोड")),
          new AppButton(BiText("Edit", "बदलें"), [] {}, {.variant = AppButtonVariant::text}))));
  out << qMakePair(QStringLiteral("brand_primary_action_card"),
                   static_cast<QWidget*>(new BrandPrimaryActionCard(
                       BiText("Start today's class", "आज की कक्षा शुरू करें"),
                       BiText("Class 8 · Science · Chapter 4", "कक्षा 8 · विज्ञान · अध्याय 4"),
                       BiText("Start", "शुरू करें"), AppIcons::smartDisplay, [] {})));
  // The states side by side: with an icon, loading, disabled for want of an action, then the
  // secondary and the text button.
  out << qMakePair(QStringLiteral("buttons"),
                   lumora::test::widgetRow(
                       {new CommonPrimaryButton(BiText("Save", "सहेजें"), [] {}, {.icon = AppIcons::check}),
                        new CommonPrimaryButton(BiText("Save", "सहेजें"), [] {}, {.loading = true}),
                        new CommonPrimaryButton(BiText("Disabled", "अक्षम"), {}),
                        new CommonSecondaryButton(BiText("Cancel", "रद्द करें"), [] {}),
                        new AppButton(BiText("Skip", "छोड़ें"), [] {}, {.variant = AppButtonVariant::text})}));
  // This button animates while shown, and no fake clock is set here, so the strength of its glow
  // can differ between saved pictures.
  out << qMakePair(QStringLiteral("ai_glow_button"),
                   static_cast<QWidget*>(new AiGlowButton(
                       BiText("AI Super Teacher", "AI सुपर टीचर"),
                       BiText("Ask anything about your lesson", "अपने पाठ के बारे में कुछ भी पूछें"),
                       QStringLiteral("🧑‍🏫"), [] {}, 74)));
  QList<ChapterRegisterEntry> entries;
  for (int i = 1; i <= 11; ++i) {
    // Chapters 3, 6 and 9 are not taught and 4 and 8 carry an icon, so the picture holds plain,
    // taught, and taught with icon tiles.
    entries << ChapterRegisterEntry{QString::number(i), QStringLiteral("Chapter %1").arg(i), i % 3 != 0,
                                    i % 4 == 0 ? std::optional(AppIcons::videoLibrary) : std::nullopt};
  }
  // Adds the missing combination, an icon on a tile that is not taught, and a label that is no
  // number. With it the grid counts 8 taught of 12.
  entries << ChapterRegisterEntry{QStringLiteral("•"), QStringLiteral("Revision"), false,
                                  AppIcons::pictureAsPdf};
  out << qMakePair(QStringLiteral("chapter_register_grid"),
                   static_cast<QWidget*>(new ChapterRegisterGrid(entries, {})));
  // An empty list shows the grid's message in place of tiles.
  out << qMakePair(QStringLiteral("chapter_register_grid_empty"),
                   static_cast<QWidget*>(new ChapterRegisterGrid({}, {})));
  // Selection is a call and not an option, so this button is prepared before the row is put
  // together.
  auto* selectedTool = new IconButton(AppIcons::edit, BiText("Pen", "पेन"), [] {});
  selectedTool->setSelected(true);
  // The second and third outlined buttons share their options and differ in having an action: the
  // one without is disabled, so both looks can be compared in one picture.
  out << qMakePair(
      QStringLiteral("icon_buttons"),
      lumora::test::widgetRow(
          {new IconButton(AppIcons::refresh, BiText("Rescan", "फिर से"), [] {}), selectedTool,
           new IconButton(AppIcons::close, BiText("Next", "अगला"), [] {},
                          {.color = AppColors::onSurface, .fill = AppColors::surface,
                           .outline = AppColors::outlineVariant, .hover = IconButtonHover::none, .iconSize = 22,
                           .boxSize = 44, .inset = 1, .disableWithoutAction = true}),
           new IconButton(AppIcons::refresh, BiText("Previous", "पिछला"), {},
                          {.color = AppColors::onSurface, .fill = AppColors::surface,
                           .outline = AppColors::outlineVariant, .hover = IconButtonHover::none, .iconSize = 22,
                           .boxSize = 44, .inset = 1, .disableWithoutAction = true}),
           new IconButton(AppIcons::quiz, BiText("Skip to Quiz", "क्विज़ पर जाएं"), [] {},
                          {.color = AppAccents::deepPurple, .labelShown = true})}));
  auto* chosen = new ChoiceChip(BiText("Class 8", "कक्षा 8"),
                                {.idle = {.fill = AppColors::surface, .text = AppColors::onSurface,
                                          .border = AppColors::outlineVariant},
                                 .selected = {.fill = AppAccents::teal, .text = AppColors::onDark}});
  chosen->setSelected(true);
  // From left to right: default colours with an icon, the selected colours, and idle colours of
  // its own with a tinted icon and a set height.
  out << qMakePair(QStringLiteral("choice_chips"),
                   lumora::test::widgetRow(
                       {new ChoiceChip(BiText("Science", "विज्ञान"), {.icon = AppIcons::book}), chosen,
                        new ChoiceChip(BiText("Maths", "गणित"),
                                       {.idle = {.fill = AppColors::surface, .text = AppColors::onSurface,
                                                 .border = AppColors::outlineVariant, .icon = AppColors::secondaryText},
                                        .icon = AppIcons::history, .height = 30})}));
  out << qMakePair(QStringLiteral("plain_surface"),
                   lumora::test::widgetRow({[] {
                     // The surface has no content to give it a size, so it is fixed by hand to be
                     // visible. The lambda allows these steps inside the list.
                     auto* band = new PlainSurface({.fill = AppColors::warningFill, .radius = 10});
                     band->setFixedSize(240, 40);
                     return static_cast<QWidget*>(band);
                   }()}));
  return out;
}

// The parameter is the language: true for Hindi, false for English.
class GalleryTest : public ::testing::TestWithParam<bool> {
 protected:
  void TearDown() override { AppLocale::setHindi(true); }
};

TEST_P(GalleryTest, SavesEveryComponent) {
  const bool hindi = GetParam();
  // Comes before the components are built, because a text passed to a plain QLabel is fixed at
  // that moment and would stay in the earlier language.
  AppLocale::setHindi(hindi);
  QWidget page;
  // The name lets the style rule below match this widget alone; a rule without a selector would
  // also colour the components inside.
  page.setObjectName(QStringLiteral("gallery"));
  page.setAttribute(Qt::WA_StyledBackground);
  page.setStyleSheet(QStringLiteral("#gallery { background: #F5F7FA; }"));
  auto* layout = new QVBoxLayout(&page);
  layout->setContentsMargins(20, 20, 20, 20);
  const auto components = buildComponents();
  // Adding a component to the layout makes it a child of the page, which deletes it at the end of
  // the test.
  for (const auto& c : components) layout->addWidget(c.second);
  // The width is fixed so that pictures can be compared between runs, while the height is what the
  // components ask for together.
  page.resize(1000, page.sizeHint().height());
  page.show();
  // Lets the show and the layout take effect first; the pictures and the height check below need
  // the final sizes.
  lumora::test::drainEvents();
  const QString lang = hindi ? QStringLiteral("hi") : QStringLiteral("en");
  for (const auto& [name, widget] : components) {
    // The language is part of the name, so the second run does not overwrite the pictures of the
    // first, as in "buttons_en" and "buttons_hi".
    const QString file = QStringLiteral("%1_%2").arg(name, lang);
    // An empty result means that no picture was saved. The check does not stop the loop, so one
    // failure leaves the remaining components still saved.
    EXPECT_FALSE(lumora::test::savePicture(*widget, file).isEmpty()) << file.toStdString();
    // Nothing is squeezed below what it needs.
    EXPECT_GE(widget->height(), widget->minimumSizeHint().height()) << name.toStdString();
  }
  // The whole page is saved as well, to show the components against each other and the spacing
  // between them.
  EXPECT_FALSE(lumora::test::savePicture(page, QStringLiteral("gallery_") + lang).isEmpty());
}

// Runs the whole gallery twice, in English and then in Hindi, whose longer or taller texts can
// squeeze a component that fits in the other language.
INSTANTIATE_TEST_SUITE_P(Languages, GalleryTest, ::testing::Values(false, true));

}  // namespace

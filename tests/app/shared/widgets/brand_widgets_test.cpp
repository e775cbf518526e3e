/*
 * Builds the brand widgets directly, drives them with resizes, events, clicks or a fake clock, and
 * reads back what they report: sizes, colours, shown lines, counts. Behaviour that depends on a
 * width or a variant is run from small case structs through parameterized suites, so a new case is
 * one more value in the matching list. The language is static state in AppLocale and outlives a
 * test, so the grid tests, which switch it, put Hindi back afterwards.
 */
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
#include "shared/widgets/brand_text.h"
#include "shared/widgets/chapter_register_grid.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/section_accent.h"
#include "support/test_util.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window width and the two sizes it must lead to: the title's pixel size and the width the stat
// tile asks for.
struct WidthCase {
  int window;
  qreal titleSize;
  int tileWidth;
};

class WindowWidthTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(WindowWidthTest, HeroTitleAndStatTileFollowTheWindow) {
  const WidthCase c = GetParam();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* hero = new BrandHero(QStringLiteral("Title"), QStringLiteral("Sub"));
  auto* tile =
      new BrandStatTile(AppIcons::people, QStringLiteral("12"), QStringLiteral("Students"), Qt::blue);
  layout->addWidget(hero);
  layout->addWidget(tile);
  // The window is resized but not shown, so both sizes have to follow from its width without a
  // paint or a show event.
  window.resize(c.window, 600);
  EXPECT_EQ(hero->titleText()->currentFont().pixelSize(), c.titleSize);
  EXPECT_EQ(tile->sizeHint().width(), c.tileWidth);
}

// The two widths stand one pixel apart to pin the step: 1440 still gives the 26 pixel title and
// the 200 pixel tile, 1441 already gives 32 and 220. A change of the comparison from greater to
// greater-or-equal fails here.
INSTANTIATE_TEST_SUITE_P(Widths, WindowWidthTest,
                         ::testing::Values(WidthCase{1441, 32, 220}, WidthCase{1440, 26, 200}));

TEST(BrandTextTest, LongTextsEndInAnEllipsis) {
  QWidget window;
  window.resize(600, 400);
  auto* hero = new BrandHero(QString(200, QLatin1Char('x')), QString(200, QLatin1Char('y')), {}, &window);
  hero->resize(400, hero->sizeHint().height());
  // The title gets a size of its own, so the cut is worked out for 300 pixels, which 200 letters
  // cannot fit.
  hero->titleText()->resize(300, 40);
  EXPECT_TRUE(hero->titleText()->shownLines().first().endsWith(QChar(0x2026)));
  BrandStatTile tile(AppIcons::star, QString(60, QLatin1Char('9')), QStringLiteral("x"), Qt::red);
  // The tile is given exactly the size it asks for. That the value is cut even so shows that the
  // size hint does not grow to hold 60 digits.
  tile.resize(tile.sizeHint());
  EXPECT_TRUE(tile.shownValue().endsWith(QChar(0x2026)));
  BrandActionTile action(AppIcons::star, QStringLiteral("one two three four five six seven eight nine ten"),
                         std::nullopt, {});
  // Ten words need more than the two lines a tile shows, so the rest is cut at the end of the
  // second. The size is asserted first because the next line indexes into the list.
  const QStringList lines = action.shownLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
}

TEST(SectionAccentTest, ActionTileTakesTheSectionsAccentElseBlue) {
  auto* inside = new BrandActionTile(AppIcons::star, QStringLiteral("In"), std::nullopt, {});
  // The tile was built before the section and without a colour, so it has to pick the accent up
  // once it is placed inside.
  BrandSection accented(QStringLiteral("S"), AppIcons::star, inside, nullptr, QColor(Qt::darkGreen));
  EXPECT_EQ(inside->tileColor(), QColor(Qt::darkGreen));
  BrandActionTile outside(AppIcons::star, QStringLiteral("Out"), std::nullopt, {});
  EXPECT_EQ(outside.tileColor().rgba(), 0xFF1565C0u);
  auto* own = new BrandActionTile(AppIcons::star, QStringLiteral("Own"), QColor(Qt::red), {});
  // A colour given to the tile itself wins over the accent around it.
  SectionAccent wrap(Qt::darkGreen, own);
  EXPECT_EQ(own->tileColor(), QColor(Qt::red));
}

TEST(SectionAccentTest, SectionWithoutAccentShowsAmberAndNavyAndNoAccent) {
  auto* content = new QLabel(QStringLiteral("c"));
  BrandSection section(QStringLiteral("S"), AppIcons::star, content);
  EXPECT_EQ(section.barColor().rgba(), 0xFFFF8F00u);
  EXPECT_EQ(section.iconColor().rgba(), 0xFF14337Au);
  // The lookup starts from the content and answers with an empty optional when no accent surrounds
  // it, which callers must handle.
  EXPECT_FALSE(SectionAccent::of(content).has_value());
  EXPECT_EQ(section.accentWrapper(), nullptr);
}

TEST(SectionAccentTest, NotifiesOnlyWhenTheColourChanges) {
  auto* content = new QLabel(QStringLiteral("c"));
  SectionAccent accent(Qt::red, content);
  int changes = 0;
  QObject::connect(&accent, &SectionAccent::colorChanged, [&] { ++changes; });
  // Setting the colour it already has must stay silent; the count moves to 1 with the change to
  // blue below.
  accent.setColor(Qt::red);
  EXPECT_EQ(changes, 0);
  accent.setColor(Qt::blue);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(SectionAccent::of(content), QColor(Qt::blue));
}

TEST(ActionTileTest, HoverFollowsTheMouseAndTapRunsTheAction) {
  int taps = 0;
  BrandActionTile tile(AppIcons::star, QStringLiteral("Go"), std::nullopt, [&] { ++taps; });
  tile.show();
  // Enter and leave are sent as events, so the hover state does not depend on where the real
  // pointer is.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&tile, &enter);
  EXPECT_TRUE(tile.isHovered());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&tile, &leave);
  EXPECT_FALSE(tile.isHovered());
  QTest::mouseClick(&tile, Qt::LeftButton, {}, tile.rect().center());
  EXPECT_EQ(taps, 1);
}

// One variant and loading state, with whether a tap is expected to reach the action.
struct ButtonCase {
  AppButtonVariant variant;
  bool loading;
  bool tapRuns;
};

class AppButtonTest : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(AppButtonTest, LoadingBlocksTapsExceptOnOutlined) {
  const ButtonCase c = GetParam();
  int taps = 0;
  AppButton button(QStringLiteral("Save"), [&] { ++taps; }, {.loading = c.loading, .variant = c.variant});
  button.show();
  QTest::mouseClick(button.button(), Qt::LeftButton, {}, button.button()->rect().center());
  EXPECT_EQ(taps, c.tapRuns ? 1 : 0);
  // The label stays readable through the button while it is loading as well.
  EXPECT_EQ(button.button()->label(), QStringLiteral("Save"));
}

// The outlined variant is the exception: it runs its action even while loading, where filled and
// text do not.
INSTANTIATE_TEST_SUITE_P(Variants, AppButtonTest,
                         ::testing::Values(ButtonCase{AppButtonVariant::filled, false, true},
                                           ButtonCase{AppButtonVariant::filled, true, false},
                                           ButtonCase{AppButtonVariant::outlined, true, true},
                                           ButtonCase{AppButtonVariant::text, true, false},
                                           ButtonCase{AppButtonVariant::text, false, true}));

TEST(PrimaryButtonTest, WithoutActionPaleAndFlat) {
  CommonPrimaryButton none(QStringLiteral("Go"), {});
  EXPECT_FALSE(none.isEnabled());
  EXPECT_FALSE(none.isRaised());
  // The tolerance leaves room for an alpha kept in 8 bits: 0.45 × 255 = 114.75, which is stored as
  // 115.
  EXPECT_NEAR(none.surfaceColor().alphaF(), 0.45, 0.01);
  CommonPrimaryButton some(QStringLiteral("Go"), [] {});
  EXPECT_TRUE(some.isRaised());
  EXPECT_EQ(some.surfaceColor().rgba(), 0xFF1565C0u);
  // Unlike the primary button, the secondary one stays enabled without an action.
  CommonSecondaryButton secondary(QStringLiteral("Go"), {});
  EXPECT_TRUE(secondary.isEnabled());
}

struct HeightCase {
  int window;
  int visibleHeight;
};

class ButtonHeightTest : public ::testing::TestWithParam<HeightCase> {};

TEST_P(ButtonHeightTest, ButtonsTakeTheModesHeight) {
  QWidget window;
  auto* button = new CommonPrimaryButton(
      QStringLiteral("Go"), [] {}, {}, &window);
  auto* secondary = new CommonSecondaryButton(
      QStringLiteral("Go"), [] {}, {}, &window);
  window.resize(GetParam().window, 500);
  // The size hint includes the margins around the button's surface, so they are taken off before
  // comparing with the visible height and the least width of 120.
  const QMargins m = ActionButton::outerMargins();
  EXPECT_EQ(button->sizeHint().height() - m.top() - m.bottom(), GetParam().visibleHeight);
  EXPECT_EQ(secondary->sizeHint().height() - m.top() - m.bottom(), GetParam().visibleHeight);
  EXPECT_GE(button->sizeHint().width() - m.left() - m.right(), 120);
}

INSTANTIATE_TEST_SUITE_P(Modes, ButtonHeightTest,
                         ::testing::Values(HeightCase{1000, 48}, HeightCase{1600, 60}));

TEST(AiGlowButtonTest, GlowCycleFollowsTheClock) {
  // Declared before the button, so the fake clock is in place when the animation starts and is
  // still there when the button is destroyed.
  kit::ScopedFakeClock fake;
  int taps = 0;
  AiGlowButton button(
      ::tr("AI Super Teacher", "AI सुपर टीचर"), QStringLiteral("Ask"), QStringLiteral("🧑‍🏫"),
      [&] { ++taps; }, 74);
  button.resize(button.sizeHint());
  button.show();
  EXPECT_TRUE(button.isAnimating());
  fake.clock.advance(std::chrono::milliseconds(16));
  const qreal start = button.glowStrength();
  EXPECT_NEAR(start, 0.45, 0.01);
  // Together with the first 16 ms this makes 1400 ms, half of a 2800 ms cycle, where the glow
  // peaks at 0.8.
  fake.clock.advance(std::chrono::milliseconds(1400 - 16));
  EXPECT_NEAR(button.cycleValue(), 0.5, 0.01);
  EXPECT_NEAR(button.glowStrength(), 0.8, 0.01);
  // At 2800 ms the cycle wraps: its value is back near 0 rather than at 1, and the glow is at its
  // low end again.
  fake.clock.advance(std::chrono::milliseconds(1400));
  EXPECT_NEAR(button.glowStrength(), 0.45, 0.02);
  EXPECT_LT(button.cycleValue(), 0.02);
  button.hide();
  EXPECT_FALSE(button.isAnimating());
  // A quarter of the cycle lies midway between the ends: 0.45 + (0.8 - 0.45) / 2 = 0.625.
  EXPECT_EQ(AiGlowButton::glowStrengthAt(0.25), 0.625);
  button.show();
  QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
  EXPECT_EQ(taps, 1);
}

class GridTest : public ::testing::Test {
 protected:
  void TearDown() override { AppLocale::setHindi(true); }
};

TEST_F(GridTest, LegendCountsTaughtChaptersInTheCurrentLanguage) {
  QList<int> tapped;
  ChapterRegisterGrid grid({{"1", "One", false, std::nullopt},
                            {"2", "Two", true, AppIcons::videoLibrary},
                            {"3", "Three", false, std::nullopt}},
                           [&](int i) { tapped << i; });
  grid.resize(600, grid.heightForWidth(600));
  grid.show();
  // The language changes after the grid is built, so the count has to be worded anew for the
  // current language.
  AppLocale::setHindi(false);
  EXPECT_EQ(grid.countText(), QStringLiteral("1/3 done"));
  AppLocale::setHindi(true);
  EXPECT_EQ(grid.countText(), QStringLiteral("1/3 पूरे"));
  ASSERT_EQ(grid.tiles().size(), 3);
  ChapterRegisterTile* taught = grid.tiles()[1];
  EXPECT_TRUE(taught->showsCheck());
  EXPECT_TRUE(taught->showsIcon());
  EXPECT_EQ(taught->fillColor().rgba(), ChapterRegisterGrid::kTaughtColor);
  EXPECT_EQ(grid.tiles()[0]->fillColor().rgba(), ChapterRegisterGrid::kNotTaughtColor);
  EXPECT_FALSE(grid.tiles()[0]->showsCheck());
  EXPECT_EQ(taught->toolTip(), QStringLiteral("Two"));
  // The callback gets the position in the list, counted from 0: the tile labelled "3" reports 2.
  QTest::mouseClick(grid.tiles()[2], Qt::LeftButton);
  EXPECT_EQ(tapped, QList<int>{2});
}

TEST_F(GridTest, TilesWrapWithTenPixelGaps) {
  QList<ChapterRegisterEntry> entries;
  for (int i = 0; i < 5; ++i)
    entries << ChapterRegisterEntry{QString::number(i + 1), {}, false, std::nullopt};
  ChapterRegisterGrid grid(entries, {});
  // Three 64 pixel tiles with two gaps of 10 take 212 of the 230 pixels; a fourth would need 286,
  // so it starts the second row. The 74 expected below is one tile plus one gap, across and down.
  grid.resize(230, grid.heightForWidth(230));
  grid.show();
  const auto tiles = grid.tiles();
  EXPECT_EQ(tiles[1]->x() - tiles[0]->x(), 74);
  EXPECT_EQ(tiles[2]->y(), tiles[0]->y());
  EXPECT_EQ(tiles[3]->y() - tiles[0]->y(), 74);
}

TEST_F(GridTest, EmptyListShowsOnlyTheMessage) {
  // With no entries the grid creates no tiles at all, so code that indexes into them must check
  // first.
  ChapterRegisterGrid grid({}, {});
  EXPECT_TRUE(grid.isEmptyState());
  EXPECT_TRUE(grid.tiles().isEmpty());
}

}  // namespace

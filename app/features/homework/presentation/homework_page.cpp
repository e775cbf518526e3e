/*
 * Shows the stored homework set, lets the user tick tasks off and makes a new set for the selected
 * chapter. The set is loaded from the settings box once, at construction; after that each change
 * is written to the box first and reaches the shown items only if the write succeeded. Every
 * change of state ends in one refresh, which rebuilds the page area as a waiting panel, an empty
 * panel or the grouped list.
 */
#include "features/homework/presentation/homework_page.h"

#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "kit/box_store.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace {

// `ink` colours the tick of a task that is still open, and `name` goes into the object name of the
// group's chip.
struct HomeworkLevelLook {
  HomeworkLevel level;
  BiText label;
  ChipTone tone;
  QRgb ink;
  const char* name;
};

// In the order the groups are shown.
const std::array<HomeworkLevelLook, 3>& homeworkLevelLooks() {
  static const std::array<HomeworkLevelLook, 3> looks{{
      {HomeworkLevel::easy, BiText("Easy", "आसान"), ChipTone::success, AppColors::success, "easy"},
      {HomeworkLevel::medium, BiText("Medium", "मध्यम"), ChipTone::warning, AppColors::warning, "medium"},
      {HomeworkLevel::advanced, BiText("Advanced", "कठिन"), ChipTone::danger, AppColors::danger, "advanced"},
  }};
  return looks;
}

kit::Box& homeworkBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

}  // namespace

HomeworkPage::HomeworkPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  try {
    m_items = Homework::decode(homeworkBox().get(QString::fromLatin1(Homework::kStoreKey)));
  } catch (...) {
    // A box that cannot be read shows no set.
  }
  // The area, its layout and the renew button must exist before the first _refresh(), which uses
  // all three.
  m_area = new QWidget;
  auto* areaLayout = new QVBoxLayout(m_area);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  m_renew = AppBarActions::icon(AppIcons::refresh, nullptr, BiText(QStringLiteral("Regenerate")));
  m_renew->setObjectName(QStringLiteral("homeworkRegenerate"));
  AppPageScaffold::fill(this, container, BiText("Homework", "होमवर्क"), m_area, {.actions = {m_renew}});
  // The listener handles later chapter changes; the direct call after it draws the first state.
  container.listen(selectedChapterProvider, this, [this] { _refresh(); });
  _refresh();
}

// Does nothing without a selected chapter or while a run is pending, so a second press cannot
// queue another set.
void HomeworkPage::generate() {
  const std::optional<ChapterContent> chapter = m_container.read(selectedChapterProvider).state();
  if (!chapter || m_generating) return;
  m_generating = true;
  _refresh();
  // Drawn at once: the set is made on the next turn of the event loop, which may come before any paint.
  m_area->layout()->activate();
  if (isVisible()) repaint();
  // The chapter is captured by value, so selecting another one during the wait does not alter this
  // set. With `this` as context, Qt drops the call if the page is destroyed first.
  QTimer::singleShot(0, this, [this, chapter = *chapter] {
    const QList<HomeworkItem> next =
        Homework::generate(chapter.chapterName, chapter.subject, kit::LocalDateTime::now());
    // Cleared whether or not the write succeeds; otherwise the refresh below would keep the
    // waiting panel up. After a failed write the earlier items are shown again.
    m_generating = false;
    if (_store(next)) m_items = next;
    _refresh();
  });
}

// `index` is a position in m_items, as handed out by _list(). The flip is made on a copy, so a
// failed write leaves the shown set untouched.
void HomeworkPage::toggle(int index) {
  if (index < 0 || index >= m_items.size()) return;
  QList<HomeworkItem> next = m_items;
  next[index].isDone = !next[index].isDone;
  // A tick that could not be stored is not shown either.
  if (!_store(next)) return;
  m_items = next;
  _refresh();
}

// Returns false after telling the user about the failure; both callers then keep m_items as it is.
bool HomeworkPage::_store(const QList<HomeworkItem>& items) {
  try {
    // One write of the whole value: a failure leaves the stored set as it was.
    homeworkBox().put(QString::fromLatin1(Homework::kStoreKey), Homework::encode(items));
    return true;
  } catch (const std::exception&) {
    AppSnackBar::show(this, ::tr("Could not save the homework.", "होमवर्क सहेजा नहीं जा सका।"),
                      {.background = AppColors::color(AppColors::danger)});
    return false;
  }
}

// Reads the selected chapter anew each time, so the renew action and the empty panel agree on
// whether generating is possible.
void HomeworkPage::_refresh() {
  const bool chapterSelected = m_container.read(selectedChapterProvider).state().has_value();
  m_renew->setAction(chapterSelected ? std::function<void()>([this] { generate(); }) : nullptr);
  m_renew->setVisible(!m_generating);
  // The tick or button whose callback led here may sit in this very area, so it must outlive the
  // call.
  LayoutTools::clearLater(m_area);
  // Waiting comes first: regenerating over eight existing tasks shows the waiting panel, not the
  // old list.
  QWidget* shown = m_generating ? _waitingPanel() : m_items.isEmpty() ? _emptyPanel(chapterSelected) : _list();
  m_area->layout()->addWidget(shown);
  shown->show();  // a layout would show it only on the next turn of the event loop
}

QWidget* HomeworkPage::_waitingPanel() {
  auto* panel = new PageColumn(
      {.width = PageColumn::Width::card, .centreVertically = true, .name = "homeworkGeneratingPanel"});
  panel->add(new CircularProgress(AppColors::color(AppColors::primary)), 0, Qt::AlignHCenter);
  panel->add(new AppText(BiText(QStringLiteral("Generating homework...")),
                         {.color = AppColors::secondaryText, .align = Qt::AlignCenter, .name = "homeworkGenerating"}));
  return panel;
}

QWidget* HomeworkPage::_emptyPanel(bool chapterSelected) {
  auto* panel = new PageColumn(
      {.width = PageColumn::Width::card, .centreVertically = true, .name = "homeworkEmptyPanel"});
  panel->add(new AppText(BiText(QStringLiteral("📝")),
                         {.role = AppType::display.sized(48), .align = Qt::AlignCenter}));
  panel->add(new AppText(BiText(QStringLiteral("No homework yet")),
                         {.role = AppType::title, .align = Qt::AlignCenter, .name = "homeworkEmpty"}));
  panel->add(new AppText(BiText(QStringLiteral("Select a chapter and generate homework for today.")),
                         {.color = AppColors::secondaryText, .align = Qt::AlignCenter}));
  // Without a chapter generate() would return at once, so the button is left out and only the hint
  // remains.
  if (chapterSelected) {
    auto* button = new CommonPrimaryButton(BiText(QStringLiteral("Generate Homework")),
                                           [this] { generate(); }, {.icon = AppIcons::assignment});
    button->setObjectName(QStringLiteral("homeworkGenerate"));
    panel->add(button, 0, Qt::AlignHCenter);
  }
  return panel;
}

// Walks all items once per level, so tasks are grouped by level even if the stored set is in
// another order; within a group they keep their stored order.
QWidget* HomeworkPage::_list() {
  auto* list = new PageColumn({.width = PageColumn::Width::wide, .name = "homeworkList"});
  for (const HomeworkLevelLook& look : homeworkLevelLooks()) {
    // The chip is added with the first matching task, so a level without tasks gets no heading.
    bool groupShown = false;
    for (int i = 0; i < m_items.size(); ++i) {
      const HomeworkItem& item = m_items[i];
      if (item.level != look.level) continue;
      if (!groupShown) {
        list->add(new AppChip(look.label,
                              {.tone = look.tone,
                               .name = QStringLiteral("homeworkLevel:") + QString::fromLatin1(look.name)}),
                  0, Qt::AlignLeft);
        groupShown = true;
      }
      // The number in the object names is the index in m_items, not the position on screen; in a
      // freshly generated set the first medium card is "homeworkItem:3".
      auto* card = new AppCard({.padding = {AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s},
                                .name = QStringLiteral("homeworkItem:") + QString::number(i)});
      auto* row = new QHBoxLayout;
      row->setSpacing(AppSpace::m);
      // The callback holds the index, not the item. It stays valid because each replacement of
      // m_items is followed by _refresh(), which builds new ticks.
      auto* tick = new IconButton(item.isDone ? AppIcons::check : AppIcons::radioButtonUnchecked,
                                  item.isDone ? BiText("Done", "पूरा") : BiText("Mark as done", "पूरा करें"),
                                  [this, i] { toggle(i); },
                                  {.color = item.isDone ? AppColors::onDark : look.ink,
                                   .fill = item.isDone ? AppColors::success : 0,
                                   .iconSize = 22,
                                   .boxSize = 36,
                                   .fixedSize = true,
                                   .name = QStringLiteral("homeworkTick:") + QString::number(i)});
      row->addWidget(tick, 0, Qt::AlignTop);
      // The stretch of 1 gives the question the width the fixed-size tick leaves over.
      row->addWidget(new AppText(BiText(item.question),
                                 {.role = AppType::bodyLarge,
                                  .color = item.isDone ? AppColors::disabledText : AppColors::onSurface,
                                  .strikeOut = item.isDone,
                                  .name = QStringLiteral("homeworkText:") + QString::number(i)}),
                     1);
      card->column()->addLayout(row);
      list->add(card);
    }
  }
  list->addStretch();
  return list;
}

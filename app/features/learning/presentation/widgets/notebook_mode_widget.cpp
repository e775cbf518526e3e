/*
 * Builds the notebook page once, in the constructor: a header, three numbered cards and a reminder
 * in a page column, with the confirm button in a bar of its own beneath. Nothing is refreshed
 * later, so new content or another chapter needs a new widget. The free functions build single
 * cards from plain data, while _header also records the path text that headerPath returns. The
 * page changes no state itself; a press on the button runs the callback it was given.
 */
#include "features/learning/presentation/widgets/notebook_mode_widget.h"

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/learning/presentation/learning_look.h"
#include "core/ui/page_layout.h"
#include "features/learning/domain/display_name.h"
#include "features/learning/presentation/widgets/learning_view_parts.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/section_card.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Shared by the column and the button's maximum width, so that the two stay aligned when it
// changes.
constexpr PageColumn::Width kNotebookWidth = PageColumn::Width::extraWide;

// The cards are filled in by position, so a change in the order of these fields must be made in
// the constructor's list as well.
struct NotebookCardParts {
  int number;
  BiText title;
  AppIcon icon;
  QRgb accent;
  QString body;
  QString hint;
};

// One card of the page: the title bar in its accent with its number, the text, the hint after a pencil.
QWidget* notebookCard(const NotebookCardParts& parts) {
  auto* content = new QWidget;
  QVBoxLayout* column = learning_view::column(content, AppSpace::s);
  column->addWidget(new AppText(
      parts.body,
      {.role = AppType::bodyLarge.sized(19), .color = AppColors::onSurface, .name = "notebookCardBody"}));
  // Has no parent yet; the widgets put in it get theirs when addLayout joins it to the column of
  // `content`.
  auto* hintRow = new QHBoxLayout;
  hintRow->setSpacing(AppSpace::s);
  hintRow->addWidget(new AppIconView(AppIcons::edit, {.size = 16, .color = AppColors::secondaryText}), 0, Qt::AlignVCenter);
  // The stretch gives the text the rest of the row, so the pencil keeps its own width at the left.
  hintRow->addWidget(new AppText(parts.hint, {.color = AppColors::secondaryText, .italic = true}), 1);
  column->addLayout(hintRow);
  auto* number = new AppChip(QString::number(parts.number), {.accent = parts.accent, .filled = true});
  // The accent is held as a QRgb, which the number chip takes as it is, while the card needs it
  // converted by AppColors::color.
  return new SectionCard({.title = parts.title,
                          .icon = parts.icon,
                          .trailing = number,
                          .accent = AppColors::color(parts.accent),
                          .name = "notebookCard"},
                         content);
}

// The still reminder under the cards.
QWidget* pencilReminder() {
  // Speaks of 3 points, so the wording must change along with the number of cards.
  auto* line = new AppText(
      QStringLiteral("Write the above 3 points in your notebook before clicking the button below."),
      {.role = AppType::bodyLarge, .color = AppColors::secondaryText});
  return new SectionCard(
      {.title = BiText(QStringLiteral("Take out your notebook!"), QStringLiteral("अपनी नोटबुक निकालिए!")),
       .icon = AppIcons::edit,
       .accent = AppColors::color(LearningLook::notebookReminder),
       .name = "notebookReminder"},
      line);
}

}  // namespace

NotebookModeWidget::NotebookModeWidget(NotebookContent content, std::optional<ChapterContent> chapter,
                                       std::function<void()> onConfirm, QWidget* parent)
    : QWidget(parent) {
  // No spacing and no margins here: the column and the button bar bring their own distances.
  QVBoxLayout* page = learning_view::column(this, 0);
  auto* body = new PageColumn({.width = kNotebookWidth, .spacing = AppSpace::s + 2, .name = "notebookPage"});
  body->add(_header(chapter));
  // The order here is the order on the page, and the numbers are written by hand, so moving a card
  // means renumbering it.
  const NotebookCardParts cards[] = {
      {1, BiText(QStringLiteral("Definition"), QStringLiteral("परिभाषा")), AppIcons::autoStories,
       AppColors::primary, content.definition, QStringLiteral("Write this definition in your notebook.")},
      {2, BiText(QStringLiteral("Short Question"), QStringLiteral("लघु उत्तरीय प्रश्न")), AppIcons::editNote,
       LearningLook::shortQuestion, content.shortQuestion, QStringLiteral("Answer in 2–3 sentences.")},
      {3, BiText(QStringLiteral("Important Question"), QStringLiteral("महत्वपूर्ण प्रश्न")), AppIcons::star,
       AppColors::warningDark, content.importantQuestion,
       QStringLiteral("This question may appear in your exam.")},
  };
  for (const NotebookCardParts& parts : cards) body->add(notebookCard(parts));
  body->add(pencilReminder());
  // Only the column has a stretch, so it takes the spare height and the bar keeps to the bottom
  // edge.
  page->addWidget(body, 1);

  // The bar stays under the scrolling cards, as wide as their column.
  auto* bar = new QHBoxLayout;
  const QMargins padding = PageLayout::pagePadding(this);
  // The top margin is 0 because the column above already ends there; the left and right ones
  // follow the page's padding to line up with the cards.
  bar->setContentsMargins(padding.left(), 0, padding.right(), padding.bottom());
  m_confirm = new CommonPrimaryButton(
      BiText(QStringLiteral("✅  Start Quiz"), QStringLiteral("✅  मैंने नोटबुक में लिख लिया")), std::move(onConfirm),
      {.fullWidth = true, .tone = ButtonTone::success}, this);
  m_confirm->setObjectName(QStringLiteral("notebookConfirm"));
  // With this limit, "fullWidth" fills the bar only up to the column's width.
  m_confirm->setMaximumWidth(PageColumn::maxWidth(kNotebookWidth));
  // Equal stretches on both sides centre the button. On a narrow page it gets about 100 of 102
  // parts of the width; once it reaches its maximum, the two sides share what is left.
  bar->addStretch(1);
  bar->addWidget(m_confirm, 100);
  bar->addStretch(1);
  page->addLayout(bar);
}

QString NotebookModeWidget::headerPath() const {
  return m_path;
}

QWidget* NotebookModeWidget::_header(const std::optional<ChapterContent>& chapter) {
  // Kept in a member so that headerPath returns exactly the text on screen. With a chapter it
  // reads like "Class 5  ›  Science  ›  Plants"; without one it is a fixed sentence.
  m_path = chapter
               ? QStringList{chapter->displayClass(), chapter->subject, displayChapterName(*chapter)}.join(
                     QStringLiteral("  ›  "))
               : QStringLiteral("AI Teacher has prepared your notes");
  auto* path = new AppText(
      m_path, {.role = AppType::bodyLarge, .color = AppColors::secondaryText, .name = "notebookPath"});
  auto* badge = new AppChip(QStringLiteral("5 min"), {.icon = AppIcons::timer});
  return new SectionCard({.title = QStringLiteral("📓  Notebook Writing Mode"),
                          .icon = AppIcons::menuBook,
                          .trailing = badge,
                          .accent = AppColors::color(AppColors::primary),
                          .name = "notebookHeader"},
                         path);
}

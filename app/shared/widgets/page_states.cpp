/*
 * Builds the loading and message views of a page and adds them to its stacked layout.
 * addPageStates creates the widgets once and returns plain pointers to them; the widget tree owns
 * them, so a PageStates may be copied but must not be used after the page is gone. Later
 * setMessage calls refill the same widgets, which is why it can be const.
 */
#include "shared/widgets/page_states.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/plain_surface.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// With a fill, the centred box goes into a surface without margins, so the colour reaches the
// view's edges while options.margins still applies inside it. A fill of 0 returns the box bare.
QWidget* stateBox(QWidget* content, const PageStatesOptions& options) {
  QWidget* centred = LayoutTools::centredBox(content, options.margins);
  if (!options.fill) return centred;
  auto* ground = new PlainSurface({.fill = options.fill});
  auto* layout = new QVBoxLayout(ground);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(centred);
  return ground;
}

QWidget* column(const QList<QWidget*>& items) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::m);
  for (QWidget* item : items) layout->addWidget(item, 0, Qt::AlignHCenter);
  return box;
}

}  // namespace

// Each call replaces the whole message: a title or icon left out is hidden again, so nothing of an
// earlier message stays on show.
void PageStates::setMessage(BiText text, BiText title, std::optional<AppIcon> icon,
                            std::optional<QRgb> iconColor) const {
  message->setText(std::move(text));
  // The title is passed without a move because the next line still asks whether it is empty.
  messageTitle->setText(title);
  messageTitle->setVisible(!title.isEmpty());
  if (icon) {
    messageIcon->setIcon(*icon);
    if (iconColor) messageIcon->setColor(*iconColor);
  }
  messageIcon->setVisible(icon.has_value());
}

PageStates addPageStates(QStackedLayout* views, const QString& prefix, PageStatesOptions options) {
  const QRgb ink = options.onDark ? AppColors::onDarkMuted : AppColors::secondaryText;
  PageStates states;

  QList<QWidget*> loading{new CircularProgress(AppColors::color(options.onDark ? AppColors::onDark : AppColors::primary), 36, 4)};
  if (!options.loadingText.isEmpty()) {
    loading << new AppText(options.loadingText, {.color = ink, .align = Qt::AlignCenter});
  }
  // A spinner alone is centred directly; the extra column is needed just when a text goes under
  // it.
  states.loading = stateBox(loading.size() == 1 ? loading.first() : column(loading), options);
  states.loading->setObjectName(prefix + QStringLiteral("Loading"));
  // QStackedLayout makes the first widget added to it current, so in an empty stack the spinner
  // shows until the page switches.
  views->addWidget(states.loading);

  states.messageIcon = new AppIconView(AppIcons::info, {.size = 48, .color = ink});
  states.messageIcon->setObjectName(prefix + QStringLiteral("MessageIcon"));
  // The icon and the title start hidden, and a hidden widget takes no room in the layout, so a
  // bare message is centred by itself.
  states.messageIcon->hide();
  states.messageTitle = new AppText(BiText(), {.role = AppType::title,
                                               .color = options.onDark ? AppColors::onDark : AppColors::onSurface,
                                               .align = Qt::AlignCenter,
                                               .name = prefix + QStringLiteral("MessageTitle")});
  states.messageTitle->hide();
  states.message = new PageMessage(BiText(), ink);
  states.message->setObjectName(prefix + QStringLiteral("Message"));
  auto* message = new QWidget;
  auto* lines = new QVBoxLayout(message);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(AppSpace::m);
  lines->addWidget(states.messageIcon, 0, Qt::AlignHCenter);
  lines->addWidget(states.messageTitle);
  lines->addWidget(states.message);
  states.messageBox = stateBox(message, options);
  views->addWidget(states.messageBox);
  return states;
}

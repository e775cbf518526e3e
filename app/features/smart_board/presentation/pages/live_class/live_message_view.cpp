/*
 * Lays out an icon, a title and a text in one centred column and lets the text be replaced later.
 * The constructor creates both labels once, and the getters read back what those labels hold at
 * that moment, so this class keeps no second copy of the wording.
 */
#include "features/smart_board/presentation/pages/live_class/live_message_view.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"

#include <QVBoxLayout>

namespace {

constexpr int kLiveMessageIconSize = 72;

}  // namespace

LiveMessageView::LiveMessageView(AppIcon icon, BiText title, BiText text, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("liveMessageView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(AppSpace::xxl, AppSpace::xxl, AppSpace::xxl, AppSpace::xxl);
  column->setSpacing(AppSpace::m);
  // This stretch and the equal one after the text share the spare height, which holds the group in
  // the vertical middle.
  column->addStretch(1);
  column->addWidget(new AppIconView(icon, {.size = kLiveMessageIconSize, .color = AppColors::secondaryText}),
                    0, Qt::AlignHCenter);
  m_title = new AppText(
      std::move(title),
      {.role = AppType::headline, .align = Qt::AlignCenter, .name = QStringLiteral("liveMessageTitle")});
  column->addWidget(m_title);
  // The resolver's messages name subjects, classes and teachers as they were typed: plain text.
  m_text = new AppText(std::move(text), {.role = AppType::bodyLarge,
                                         .color = AppColors::secondaryText,
                                         .align = Qt::AlignCenter,
                                         .name = QStringLiteral("liveMessageText")});
  column->addWidget(m_text);
  column->addStretch(1);
}

QString LiveMessageView::titleText() const {
  return m_title->text();
}

QString LiveMessageView::messageText() const {
  return m_text->text();
}

// Changes the text under the title in place; the icon and the title stay as constructed.
void LiveMessageView::setMessage(BiText text) {
  m_text->setText(std::move(text));
}

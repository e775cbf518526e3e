#include "shared/widgets/page_states.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_message.h"

#include <QStackedLayout>

PageStates addPageStates(QStackedLayout* views, const QString& prefix, std::optional<QMargins> margins) {
  PageStates states;
  states.loading = LayoutTools::centredBox(new CircularProgress(AppColors::color(AppColors::primary), 36, 4), margins);
  states.loading->setObjectName(prefix + QStringLiteral("Loading"));
  views->addWidget(states.loading);
  states.message = new PageMessage(BiText());
  states.message->setObjectName(prefix + QStringLiteral("Message"));
  states.messageBox = LayoutTools::centredBox(states.message, margins);
  views->addWidget(states.messageBox);
  return states;
}

/*
 * Builds a stack of views and switches between them, so that the spinner, the message and the
 * items share one area. make must run first, because the show methods use its pointers unchecked.
 * The owner adds items to `list` itself and then picks the view to show.
 */
#include "features/exam_management/presentation/list_page_body.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/page_states.h"

#include <QStackedLayout>
#include <QVBoxLayout>

ListPageBody ListPageBody::make(const QString& prefix, const QString& columnName) {
  ListPageBody body;
  body.widget = new QWidget;
  body.views = new QStackedLayout(body.widget);
  const QMargins centred(AppSpace::l, AppSpace::xxxl, AppSpace::l, AppSpace::xxxl);
  const PageStates states = addPageStates(body.views, prefix, {.margins = centred});
  body.loading = states.loading;
  body.message = states.message;
  body.messageView = states.messageBox;
  auto* column = new PageColumn({.width = PageColumn::Width::extraWide, .name = columnName});
  // Items get a holder of their own, so the stretch added below stays last however many there are
  // and keeps a short list at the top.
  auto* holder = column->add(new QWidget);
  body.list = new QVBoxLayout(holder);
  body.list->setContentsMargins(0, 0, 0, 0);
  body.list->setSpacing(AppSpace::s);
  column->addStretch(1);
  body.listView = column;
  body.views->addWidget(column);
  return body;
}

void ListPageBody::showLoading() const {
  views->setCurrentWidget(loading);
}

void ListPageBody::showMessage(BiText text) const {
  message->setText(std::move(text));
  views->setCurrentWidget(messageView);
}

void ListPageBody::showList() const {
  views->setCurrentWidget(listView);
}

bool ListPageBody::showsList() const {
  // views is null in a body that make did not build; such a body reports neither list nor message.
  return views && views->currentWidget() == listView;
}

bool ListPageBody::showsMessage() const {
  return views && views->currentWidget() == messageView;
}

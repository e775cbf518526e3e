/*
 * Small builders and helpers that give the NGO pages the same fields, lists, rows and busy
 * buttons. A page makes its list area once, then clears and refills the returned layout on each
 * render.
 */
#include "features/ngo_ecosystem/presentation/widgets/ngo_page_parts.h"

#include "shared/widgets/action_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

AppText* ngoPlainText(const QString& text, AppTextOptions options) {
  auto* label = new AppText(BiText(text), std::move(options));
  // A typed "<b>Hi</b>" therefore appears with its tags instead of in bold.
  label->setTextFormat(Qt::PlainText);
  return label;
}

QVBoxLayout* ngoListArea(PageColumn* column) {
  auto* area = new QWidget;
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::s);
  column->add(area);
  return layout;
}

TextField* ngoTextField(PageColumn* column, const char* label, const char* name) {
  return column->add(new TextField({.label = BiText(label), .name = QString::fromLatin1(name)}));
}

void ngoClearList(QVBoxLayout* list) {
  // takeAt hands over the item, so it is deleted here, and the next one moves to index 0 until
  // null ends the loop. The widget itself waits for deleteLater, as the clearing may be running
  // inside one of its own signals.
  while (QLayoutItem* item = list->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
}

QString ngoDayText(const kit::LocalDateTime& at) {
  return QStringLiteral("%1/%2/%3").arg(at.day()).arg(at.month()).arg(at.year());
}

AppText* ngoEmptyText(const QString& text) {
  return new AppText(BiText(text), {.color = AppColors::secondaryText, .align = Qt::AlignCenter});
}

// Each call with true needs one with false on success and on failure, or the button stays
// disabled.
void ngoSetBusy(ActionButton* button, bool busy) {
  button->setLoading(busy);
  button->setEnabled(!busy);
}

AppCard* ngoRowCard(const QString& name, QWidget* lead, const QList<QWidget*>& lines, const QList<QWidget*>& ends) {
  auto* card = new AppCard({.padding = {AppSpace::l, AppSpace::m, AppSpace::m, AppSpace::m}, .name = name});
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::m);
  if (lead) layout->addWidget(lead, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  for (QWidget* line : lines) texts->addWidget(line);
  // The stretch gives the texts the spare width, which pushes the ends to the card's far side.
  layout->addLayout(texts, 1);
  for (QWidget* end : ends) layout->addWidget(end, 0, Qt::AlignVCenter);
  card->add(row);
  return card;
}

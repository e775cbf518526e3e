/*
 * Builds a frameless, vertically scrolling text box for dialogs, returned without a parent for the
 * caller to place.
 */
#include "features/schools/presentation/widgets/scrolling_dialog_text.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/app_text.h"

#include <QScrollArea>

QWidget* scrollingDialogText(const QString& text, const QString& name) {
  auto* area = new QScrollArea;
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setMaximumHeight(360);
  auto* label = new AppText(
      BiText(text), {.role = AppType::body.textScaleOnly(), .color = AppColors::onSurface, .name = name});
  area->setWidget(label);
  // The text stands on the dialog's own white, not on a scroll area's page grey.
  area->viewport()->setAutoFillBackground(false);
  label->setAutoFillBackground(false);
  area->setMinimumWidth(420);
  // Short texts get a box that fits them and long ones scroll: a label hint of 100 gives a minimum
  // of 108, one of 400 stops at 360.
  area->setMinimumHeight(qMin(360, label->sizeHint().height() + 8));
  return area;
}

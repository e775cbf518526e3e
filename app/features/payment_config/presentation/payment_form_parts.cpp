/*
 * Wraps a payment form in a vertical scroll area sized to the window it opens over, and raises red
 * snack bars over a dialog. A failed save takes the same path as a refused input, with a
 * translated prefix put before the error.
 */
#include "features/payment_config/presentation/payment_form_parts.h"

#include "core/l10n/app_locale.h"
#include "core/theme/app_tokens.h"
#include "shared/widgets/app_snack_bar.h"

#include <QScrollArea>

QWidget* PaymentFormParts::scrolling(QWidget* form, QWidget* context, const QString& name) {
  auto* scroll = new QScrollArea;
  scroll->setObjectName(name);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(form);
  // The dialog's own surface shows through (setWidget makes the form fill its background).
  scroll->viewport()->setAutoFillBackground(false);
  form->setAutoFillBackground(false);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const int room = context && context->window() ? context->window()->height() - 240 : 480;
  // In a window 800 pixels high the room is 560, so a form hinting 500 gets a minimum of 508 and
  // one hinting 900 gets 560; a 400 pixel window still allows up to 240.
  scroll->setMinimumHeight(qMin(form->sizeHint().height() + 8, qMax(room, 240)));
  return scroll;
}

void PaymentFormParts::showSaveFailure(QWidget* dialog, const QString& error) {
  showRefusal(dialog, ::tr("Save failed: ", "सेव विफल: ") + error);
}

void PaymentFormParts::showRefusal(QWidget* dialog, const QString& text) {
  if (dialog) AppSnackBar::show(dialog, text, {.background = AppColors::color(AppColors::danger)});
}

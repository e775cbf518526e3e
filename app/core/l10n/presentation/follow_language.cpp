/*
 * Makes a widget measure and paint itself again after a language switch.
 */
#include "core/l10n/bi_text.h"

#include <QWidget>

void BiText::followLanguage(QWidget* widget) {
  // The widget is the connection's context, so destroying it ends the connection.
  QObject::connect(&AppLocale::hindiListenable(), &AppLocale::changed, widget, [widget](bool) {
    widget->updateGeometry();
    widget->update();
  });
}

/*
 * Supplies the platform's file dialogs with their English or Hindi wording, once at the start and
 * again each time the locale signal fires.
 */
#include "core/platform/file_dialog_language.h"

#include "core/l10n/app_locale.h"

#include <QObject>

engine::FileDialogTexts fileDialogTexts() {
  return {.lookIn = ::tr("Look in:", "इसमें देखें:"),
          .fileName = ::tr("File name:", "फ़ाइल का नाम:"),
          .fileType = ::tr("Files of type:", "फ़ाइल का प्रकार:"),
          .open = ::tr("Open", "खोलें"),
          .choose = ::tr("Choose", "चुनें"),
          .cancel = ::tr("Cancel", "रद्द करें")};
}

void followLanguageInFileDialogs(engine::FileSelector& selector, QObject* owner) {
  selector.setDialogTexts(fileDialogTexts());
  engine::FileSelector* target = &selector;
  // The owner is the connection's context, so destroying it ends the updates; the signal's bool is
  // ignored because the texts are built afresh.
  QObject::connect(&AppLocale::hindiListenable(), &AppLocale::changed, owner,
                   [target](bool) { target->setDialogTexts(fileDialogTexts()); });
}

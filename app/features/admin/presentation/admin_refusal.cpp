#include "features/admin/presentation/admin_refusal.h"

#include "core/l10n/app_locale.h"
#include "core/theme/app_tokens.h"
#include "kit/async.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/notice.h"

QString AdminRefusal::text(std::exception_ptr failure) {
  QString out = kit::describeException(failure);
  const QString prefix = QStringLiteral("Invalid argument(s): ");
  if (out.startsWith(prefix)) out.remove(0, prefix.size());
  return out;
}

void AdminRefusal::show(QWidget* context, const QString& text) {
  AppSnackBar::show(context, text, {.background = AppColors::color(AppColors::danger)});
}

Notice* AdminRefusal::dialogNotice(const QString& name) {
  return new Notice({.tone = NoticeTone::error, .name = name});
}

void AdminRefusal::showIn(Notice* notice, const QString& text) {
  notice->setMessage(BiText(text));
  // The message makes the dialog taller.
  if (QWidget* dialog = notice->window(); dialog != notice) dialog->adjustSize();
}

QString AdminRefusal::unclaimedText() {
  return ::tr("Saved, but the account's sign-in rights could not be updated: the change does not bind them yet. "
              "Try again.",
              "सहेजा गया, पर खाते के लॉगिन अधिकार अपडेट नहीं हो सके: बदलाव अभी लागू नहीं है। फिर से कोशिश करें।");
}

void AdminRefusal::showUnclaimed(QWidget* context, bool claimed) {
  if (claimed) return;
  AppSnackBar::show(context, unclaimedText(), {.background = AppColors::color(AppColors::warning)});
}

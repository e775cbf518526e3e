/*
 * Chooses between two snack bars by whether `failure` holds a value, not by what it says, so an
 * empty string in it still reports a failure; `path` is used only on success.
 */
#include "shared/widgets/excel_export_result.h"

#include "core/l10n/app_locale.h"
#include "core/theme/app_tokens.h"
#include "shared/widgets/app_snack_bar.h"

void showExcelExportResult(QWidget* context, const std::optional<QString>& failure, const QString& path) {
  if (failure) {
    AppSnackBar::show(context,
                      ::tr(QStringLiteral("Excel export failed: ") + *failure,
                           QStringLiteral("Excel export नहीं हो पाया: ") + *failure),
                      {.background = AppColors::color(AppColors::danger)});
    return;
  }
  AppSnackBar::show(context,
                    ::tr(QStringLiteral("Excel saved: ") + path, QStringLiteral("Excel सेव हुई: ") + path),
                    {.background = AppColors::color(AppColors::success)});
}

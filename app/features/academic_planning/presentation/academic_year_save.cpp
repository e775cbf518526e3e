/*
 * Awaits the notifier's save and turns an exception from it into a message for the user, shown
 * once the try block is over.
 */
#include "features/academic_planning/presentation/academic_year_save.h"

#include "core/admin/domain/state_error.h"
#include "core/theme/app_tokens.h"
#include "features/academic_planning/domain/academic_year_notifier.h"
#include "shared/widgets/app_snack_bar.h"

#include <exception>
#include <optional>
#include <utility>

QCoro::Task<> saveAcademicYearFrom(QPointer<QWidget> context, AcademicYearNotifier* notifier,
                                   AcademicYear year) {
  std::optional<QString> failure;
  try {
    co_await notifier->save(std::move(year));
  } catch (const StateError& refused) {
    failure = refused.message();
  } catch (const std::exception& e) {
    failure = ::tr("The academic year could not be saved: ", "शैक्षणिक सत्र सहेजा नहीं जा सका: ") +
              QString::fromUtf8(e.what());
  }
  // The widget may be destroyed while the save is suspended; the QPointer is then null and the
  // message is dropped.
  if (failure && context)
    AppSnackBar::show(context, *failure, {.background = AppColors::color(AppColors::danger)});
}

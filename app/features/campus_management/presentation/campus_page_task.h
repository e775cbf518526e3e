#pragma once

#include "core/theme/app_tokens.h"
#include "shared/widgets/app_snack_bar.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <optional>

// Awaits one step a campus screen started: its value, or none when it failed (its reason shown over the
// screen in the danger colour) or when the screen closed meanwhile.
template <class Page, class T>
QCoro::Task<std::optional<T>> campusPageStep(QPointer<Page> page, QCoro::Task<T> work) {
  std::optional<T> value;
  std::optional<QString> failure;
  try {
    value = co_await std::move(work);
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  if (!page) co_return std::nullopt;
  if (failure) {
    AppSnackBar::show(page, *failure, {.background = AppColors::color(AppColors::danger)});
    co_return std::nullopt;
  }
  co_return value;
}

#pragma once

#include "core/theme/app_tokens.h"

#include <QRgb>

// The learning screens' look: the notebook's short question and reminder card, and the quiz's
// true-or-false questions, each told apart by an accent of its own.
namespace LearningLook {
inline constexpr QRgb shortQuestion = AppColors::contentAction;
inline constexpr QRgb notebookReminder = AppColors::brandAccent;
inline constexpr QRgb trueFalseQuestion = AppAccents::purple;
}  // namespace LearningLook

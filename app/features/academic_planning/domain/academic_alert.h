#pragma once

#include "core/l10n/bi_text.h"

// How much an academic alert matters; the order ranks the list.
enum class AlertSeverity { info, warning, critical };

// One warning about teaching for the principal. Title and message carry both languages, so a card
// follows the language switch.
struct AcademicAlert {
  BiText title;
  BiText message;
  AlertSeverity severity = AlertSeverity::info;

  bool operator==(const AcademicAlert&) const = default;
};

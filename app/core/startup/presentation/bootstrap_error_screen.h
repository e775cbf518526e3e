#pragma once

#include "shared/widgets/brand_backdrop.h"

#include <functional>

// Shown instead of the application when start-up failed: what went wrong and a "Retry" button that
// runs start-up again. The stores are not ready, so nothing else is offered.
class BootstrapErrorScreen : public BrandBackdrop {
 public:
  BootstrapErrorScreen(const QString& failure, std::function<void()> retry, QWidget* parent = nullptr);
};

#pragma once

#include "kit/box_store.h"

#include <exception>

namespace online_class {

// The "settings" box when it is open, else null: the links and positions then read as none.
inline kit::Box* settingsBoxIfOpen() {
  try {
    kit::Box& box = kit::BoxStore::instance().box(QStringLiteral("settings"));
    return box.isOpen() ? &box : nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace online_class

#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace kit {
class ProviderContainer;
}

// The school the inventory screens work in: the effective school (a school role's own, the chosen one
// for administrators), else the school on the user's profile, else none ("").
namespace InventorySchool {

QString of(kit::ProviderContainer& container);
// Calls `changed` with the new school whenever the user or the effective school moves it, while `page`
// lives. Gives the school of now.
QString follow(kit::ProviderContainer& container, QWidget* page, std::function<void(const QString&)> changed);

}  // namespace InventorySchool

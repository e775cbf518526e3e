/*
 * Turns plain lists of names into the choices of a SelectBox, with one string as both stored value
 * and shown text, so the value is the name itself.
 */
#include "features/school_selection/presentation/widgets/step_dropdown.h"

StepDropdown::StepDropdown(BiText label, std::function<void(const QString&)> onChanged, QWidget* parent)
    : SelectBox({.label = label, .onChanged = std::move(onChanged)}, parent), m_label(std::move(label)) {}

void StepDropdown::setOptions(const QStringList& options, const std::optional<QString>& value) {
  QList<SelectOption> choices;
  for (const QString& option : options) choices << SelectOption{option, BiText(option)};
  setChoices(std::move(choices), value);
}

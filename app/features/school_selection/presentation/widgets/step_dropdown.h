#pragma once

#include "shared/widgets/select_box.h"

#include <QStringList>

// One labelled drop-down list of a location picker. The value is one of the options or none; a list
// without options is disabled. Only a choice by the user runs the change action. The place names show
// as they are in both languages.
class StepDropdown : public SelectBox {
  Q_OBJECT
 public:
  StepDropdown(BiText label, std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);

  // Replaces the options and shows `value` (none, or a value that is not an option, shows no choice).
  void setOptions(const QStringList& options, const std::optional<QString>& value);
  QStringList options() const { return values(); }
  QString label() const { return m_label.text(); }

 private:
  BiText m_label;
};

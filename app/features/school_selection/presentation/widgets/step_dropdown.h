#pragma once

#include "core/l10n/bi_text.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class BrandText;
class QComboBox;

// One labelled drop-down list of a location picker. The value is one of the options or none; a list
// without options is disabled. Only a choice by the user runs the change action.
class StepDropdown : public QWidget {
  Q_OBJECT
 public:
  StepDropdown(BiText label, std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);

  // Replaces the options and shows `value` (none, or a value that is not an option, shows no choice).
  void setOptions(const QStringList& options, const std::optional<QString>& value);
  QStringList options() const { return m_options; }
  std::optional<QString> value() const;
  QString label() const { return m_label.text(); }
  QComboBox* comboBox() const { return m_combo; }

  // Chooses `value` as the user would; false when it is not an option or the list is disabled.
  bool choose(const QString& value);

 private:
  void _applyScale();

  BiText m_label;
  std::function<void(const QString&)> m_onChanged;
  QStringList m_options;
  BrandText* m_caption = nullptr;
  QComboBox* m_combo = nullptr;
};

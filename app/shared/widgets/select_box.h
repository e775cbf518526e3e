#pragma once

#include "shared/widgets/form_field.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QWidget;

// A bare drop-down for the few screens that lay one out themselves: like every shared drop-down it takes
// the mouse wheel only while it has focus.
QComboBox* createDropDown(QWidget* parent = nullptr);

// One choice of a select box: the value it stands for and the text it shows.
struct SelectOption {
  QString value;
  BiText text;
};

struct SelectBoxOptions {
  BiText label = {};
  FieldSurface surface = FieldSurface::light;
  QString name = {};
  // Called with the value the user picked (not when the page sets one).
  std::function<void(const QString&)> onChanged = {};
};

// A labelled drop-down of the look system: its texts follow the language switch, its font and height
// follow the display mode, and it draws its own arrow. Without choices it is disabled.
class SelectBox : public FormField {
  Q_OBJECT
 public:
  using Options = SelectBoxOptions;

  explicit SelectBox(Options options = {}, QWidget* parent = nullptr);

  // Replaces the choices (kept when they are the same) and selects `value`, or nothing.
  void setChoices(QList<SelectOption> choices, const std::optional<QString>& value = std::nullopt);
  std::optional<QString> value() const;
  // Selects `value` as a user pick would (onChanged runs); false when it is not a choice or the box is
  // disabled.
  bool choose(const QString& value);
  QComboBox* comboBox() const { return m_combo; }
  QStringList values() const;

 private:
  void _restyle();
  void _retranslate();

  Options m_options;
  QComboBox* m_combo = nullptr;
  QList<SelectOption> m_choices;
};

#pragma once

#include "core/l10n/bi_text.h"

#include <QWidget>

#include <optional>

class AppText;
class QVBoxLayout;

// Where a field stands: on a light surface, or on the dark brand gradient (pale label and message).
enum class FieldSurface { light, dark };

// What the fields share: a label above the input, the input, and the message of its check below it
// (hidden while there is none). Objects are named after the field: the input `name`, the label
// `name`Label, the message `name`Message.
class FormField : public QWidget {
  Q_OBJECT
 public:
  void setError(std::optional<BiText> message);
  std::optional<BiText> error() const { return m_error; }
  AppText* labelText() const { return m_label; }
  AppText* messageText() const { return m_message; }
  QWidget* input() const { return m_input; }

 protected:
  FormField(BiText label, FieldSurface surface, const QString& name, QWidget* parent);
  // Puts `input` between label and message.
  void setInput(QWidget* input);

 private:
  AppText* m_label = nullptr;
  AppText* m_message = nullptr;
  QWidget* m_input = nullptr;
  QVBoxLayout* m_layout = nullptr;
  std::optional<BiText> m_error;
};

#pragma once

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "shared/widgets/form_field.h"

#include <optional>

class QLineEdit;
class QToolButton;

// What a text field shows: a label, a hint inside the empty box, an icon before the text, whether it
// hides what is typed (with an eye button to show it when `revealButton`), the type role of its text,
// its surface and the name its objects take.
struct TextFieldOptions {
  BiText label = {};
  BiText hint = {};
  std::optional<AppIcon> leading = std::nullopt;
  bool password = false;
  bool revealButton = false;
  AppTypeRole role = AppType::bodyLarge;
  FieldSurface surface = FieldSurface::light;
  QString name = {};
};

// A labelled line edit of the look system with the message of its check below it. Its font and height
// follow the display mode; side buttons sit inside the box through addLineEditSideButton.
class TextField : public FormField {
  Q_OBJECT
 public:
  using Options = TextFieldOptions;

  explicit TextField(Options options = {}, QWidget* parent = nullptr);

  QLineEdit* edit() const { return m_edit; }
  QString text() const;
  void setText(const QString& text);
  void setHint(BiText hint);
  // The eye button of a password field with `revealButton`, else null.
  QToolButton* revealButton() const { return m_reveal; }
  bool isTextHidden() const;
  void setTextHidden(bool hidden);
  // A button inside the box after the text (search, clear).
  QToolButton* addTrailingButton(AppIcon icon, BiText tooltip);

 private:
  void _restyle();
  void _retranslate();

  Options m_options;
  QLineEdit* m_edit = nullptr;
  QToolButton* m_reveal = nullptr;
  bool m_trailing = false;
};

#pragma once

#include "core/theme/app_tokens.h"
#include "shared/widgets/form_field.h"

class QPlainTextEdit;

struct TextAreaOptions {
  BiText label = {};
  BiText hint = {};
  // How many lines of text the box shows before it scrolls.
  int lines = 2;
  AppTypeRole role = AppType::bodyLarge;
  FieldSurface surface = FieldSurface::light;
  QString name = {};
};

// A labelled box for text of a few lines (an address), with the message of its check below it; its font
// and height follow the display mode.
class TextArea : public FormField {
  Q_OBJECT
 public:
  using Options = TextAreaOptions;

  explicit TextArea(Options options = {}, QWidget* parent = nullptr);

  QPlainTextEdit* edit() const { return m_edit; }
  QString text() const;
  void setText(const QString& text);

 private:
  void _restyle();
  void _retranslate();

  Options m_options;
  QPlainTextEdit* m_edit = nullptr;
};

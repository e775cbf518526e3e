/*
 * Stacks a label, an input and an error message in one column. The constructor adds only the label
 * and the message; setInput then slots the input between them, and setError fills the last line
 * and shows or hides it.
 */
#include "shared/widgets/form_field.h"

#include "shared/widgets/app_text.h"

#include <QVBoxLayout>

FormField::FormField(BiText label, FieldSurface surface, const QString& name, QWidget* parent)
    : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (!name.isEmpty()) setObjectName(name + QStringLiteral("Box"));
  const bool dark = surface == FieldSurface::dark;
  m_layout = new QVBoxLayout(this);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(6);
  m_label = new AppText(std::move(label),
                        {.role = dark ? AppType::label.textScaleOnly() : AppType::label,
                         .color = dark ? AppColors::onDarkMuted : AppColors::secondaryText,
                         .name = name.isEmpty() ? QString() : name + QStringLiteral("Label")},
                        this);
  // A hidden label takes neither height nor spacing in the column.
  m_label->setVisible(!m_label->biText().isEmpty());
  m_message = new AppText({},
                          {.role = AppType::caption.weighted(600).textScaleOnly(),
                           .color = dark ? AppColors::dangerOnDark : AppColors::danger,
                           .name = name.isEmpty() ? QString() : name + QStringLiteral("Message")},
                          this);
  m_message->hide();
  m_layout->addWidget(m_label);
  m_layout->addWidget(m_message);
}

void FormField::setInput(QWidget* input) {
  m_input = input;
  input->setParent(this);
  // Index 1 is just below the label, which keeps index 0 even while hidden.
  m_layout->insertWidget(1, input);
}

void FormField::setError(std::optional<BiText> message) {
  m_error = std::move(message);
  // Without a message the text is emptied and the line hidden; a message that is present but empty
  // still shows the line.
  m_message->setText(m_error.value_or(BiText()));
  m_message->setVisible(m_error.has_value());
}

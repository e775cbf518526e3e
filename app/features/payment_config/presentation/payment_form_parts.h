#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

// Called by a payment form after a successful save; the page that opened the form closes it there.
using PaymentFormDone = std::function<void(QDialog& dialog)>;

namespace PaymentFormParts {

// `form` in a frameless scroll area: whole where the window of `context` has room, scrolling in a
// small one.
QWidget* scrolling(QWidget* form, QWidget* context, const QString& name);

// The red "Save failed: <error>" snack bar over `dialog`, which stays open with what was typed.
void showSaveFailure(QWidget* dialog, const QString& error);
// A red snack bar of `text` over `dialog` (a refused input).
void showRefusal(QWidget* dialog, const QString& text);

}  // namespace PaymentFormParts

#pragma once

#include <QString>

#include <exception>

class Notice;
class QWidget;

// How the administration screens show a refusal of the services, or a write that failed: in red, with
// the refusal's own text. The action has changed nothing, so a dialog that started it stays open.
class AdminRefusal {
 public:
  // The text of a failure as shown (an argument error without its "Invalid argument(s): " prefix).
  static QString text(std::exception_ptr failure);
  // A red snack bar over the window of `context`.
  static void show(QWidget* context, const QString& text);
  // The red notice a dialog keeps under its fields, hidden until a refusal comes; named `name`.
  static Notice* dialogNotice(const QString& name);
  // Shows the refusal in a dialog's notice and grows the dialog to hold it.
  static void showIn(Notice* notice, const QString& text);
  // An orange snack bar saying the change was saved but the account's sign-in rights were not updated,
  // so it does not bind the account yet (`claimed` true: nothing is shown).
  static void showUnclaimed(QWidget* context, bool claimed);
  static QString unclaimedText();
};

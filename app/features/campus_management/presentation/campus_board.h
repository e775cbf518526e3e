#pragma once

#include "core/l10n/bi_text.h"
#include "core/theme/app_tokens.h"

#include <QString>

#include <functional>
#include <optional>

class PageColumn;
class PageMessage;
class QVBoxLayout;
class QWidget;

// The live list of a campus screen: while it is empty its centre text (or why it could not be read), else
// one row per item, built anew on every delivery.
class CampusBoard {
 public:
  // Adds the centre text and the (hidden) list to `column`; the list is named `name`, the text
  // `messageName` (name + "Message" when empty).
  CampusBoard(PageColumn* column, BiText empty, const QString& name, int spacing = AppSpace::s,
              const QString& messageName = {});

  // Shows `count` rows made by `row`, or, with none, the error or the empty text.
  void show(const std::optional<QString>& error, int count, const std::function<QWidget*(int index)>& row);
  // The centre text becomes the error, or the empty text without one; the rows stay.
  void showError(const std::optional<QString>& error);
  // Shows `count` rows made by `row`, or, with none, the centre text as it stands (a screen that filters
  // its rows keeps the reason it had).
  void showRows(int count, const std::function<QWidget*(int index)>& row);
  // Replaces the centre text (a screen that has nothing to ask about says why).
  void setMessage(BiText text);
  // The centre text while it is shown, else empty.
  QString messageText() const;
  QWidget* list() const { return m_listView; }

 private:
  BiText m_empty;
  PageMessage* m_message = nullptr;
  QWidget* m_listView = nullptr;
  QVBoxLayout* m_list = nullptr;
};

#pragma once

#include "core/l10n/bi_text.h"

#include <QString>

class PageMessage;
class QStackedLayout;
class QVBoxLayout;
class QWidget;

// The body of the exam screens: the spinner, a centred message and the column of items, one at a time.
struct ListPageBody {
  QWidget* widget = nullptr;  // goes into the page frame
  QStackedLayout* views = nullptr;
  QWidget* loading = nullptr;
  PageMessage* message = nullptr;
  QWidget* messageView = nullptr;
  QWidget* listView = nullptr;
  QVBoxLayout* list = nullptr;  // the items, top to bottom

  // Object names start with `prefix`; the column is named `columnName`.
  static ListPageBody make(const QString& prefix, const QString& columnName);

  void showLoading() const;
  void showMessage(BiText text) const;
  void showList() const;
  bool showsList() const;
  bool showsMessage() const;
};

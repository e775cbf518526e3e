#pragma once

#include <QString>

class PageMessage;
class QStackedLayout;
class QWidget;

// The two views a page of one watched school shows before its content: the spinner while the school
// loads and the message when it cannot be shown, both centred.
struct SchoolPageStates {
  QWidget* loading = nullptr;
  PageMessage* message = nullptr;
  QWidget* messageBox = nullptr;
};

// Adds both views to `views`, the spinner first; their object names start with `prefix`
// ("<prefix>Loading", "<prefix>Message").
SchoolPageStates addSchoolPageStates(QStackedLayout* views, const QString& prefix);

/*
 * Switches a place in a page column between a centre text and a list of rows. The constructor adds
 * both widgets, and show sets the text first, then lets showRows rebuild the rows and pick which
 * of the two is visible. Text and visibility are separate, so a text set while rows are shown
 * appears once a delivery brings none.
 */
#include "features/campus_management/presentation/campus_board.h"

#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"

#include <QVBoxLayout>

CampusBoard::CampusBoard(PageColumn* column, BiText empty, const QString& name, int spacing,
                         const QString& messageName)
    : m_empty(std::move(empty)) {
  m_message = column->add(new PageMessage(m_empty));
  m_message->setObjectName(messageName.isEmpty() ? name + QStringLiteral("Message") : messageName);
  m_listView = column->add(new QWidget);
  m_listView->setObjectName(name);
  m_list = new QVBoxLayout(m_listView);
  m_list->setContentsMargins(0, 0, 0, 0);
  m_list->setSpacing(spacing);
  m_listView->hide();
}

void CampusBoard::show(const std::optional<QString>& error, int count,
                       const std::function<QWidget*(int)>& row) {
  showError(error);
  showRows(count, row);
}

void CampusBoard::showError(const std::optional<QString>& error) {
  m_message->setText(error ? BiText(*error) : m_empty);
}

void CampusBoard::showRows(int count, const std::function<QWidget*(int)>& row) {
  LayoutTools::clearLater(m_listView);
  for (int i = 0; i < count; ++i) m_list->addWidget(row(i));
  m_message->setVisible(count == 0);
  m_listView->setVisible(count > 0);
}

void CampusBoard::setMessage(BiText text) {
  m_message->setText(std::move(text));
}

QString CampusBoard::messageText() const {
  // Asked relative to the parent, so the answer does not depend on the page itself being on
  // screen.
  return m_message->isVisibleTo(m_message->parentWidget()) ? m_message->text() : QString();
}

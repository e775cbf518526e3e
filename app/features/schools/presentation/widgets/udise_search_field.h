#pragma once

#include "core/school_context/domain/udise_directory_entry.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QScrollArea;
class TextField;

// The directory search of the add-school form: a light-blue box with a field whose suggestions (schools
// already in the UDISE directory) open under it as the user types; choosing one hands the entry on.
class UdiseSearchField : public QWidget {
  Q_OBJECT
 public:
  using Search = std::function<QCoro::Task<QList<UdiseDirectoryEntry>>(QString)>;
  static constexpr int kMinSearchLength = 2;
  static constexpr int kMaxListWidth = 520;
  static constexpr int kMaxListHeight = 260;

  // `search` answers a trimmed text of at least two characters; a failed search shows no suggestions.
  UdiseSearchField(Search search, std::function<void(const UdiseDirectoryEntry&)> onChosen,
                   QWidget* parent = nullptr);

  QLineEdit* edit() const;
  const QList<UdiseDirectoryEntry>& suggestions() const { return m_suggestions; }
  // The scrolling list under the field (hidden while there are no suggestions).
  QScrollArea* suggestionList() const { return m_list; }
  // Chooses the suggestion at `index` as a tap on it does.
  void choose(int index);

 private:
  void _textEdited(const QString& text);
  static QCoro::Task<> _run(QPointer<UdiseSearchField> field, Search search, QString text, quint64 request);
  void _show(QList<UdiseDirectoryEntry> found, quint64 request);

  Search m_search;
  std::function<void(const UdiseDirectoryEntry&)> m_onChosen;
  TextField* m_field = nullptr;
  QScrollArea* m_list = nullptr;
  QWidget* m_rows = nullptr;
  QList<UdiseDirectoryEntry> m_suggestions;
  quint64 m_request = 0;
};

#pragma once

#include "core/l10n/bi_text.h"
#include "features/smart_ebook/domain/book_index.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppButton;
class AppText;
class BookChapterCard;
class PageColumn;
class QVBoxLayout;
class SelectBox;
class TextField;

namespace kit {
class ProviderContainer;
}

// "/smart_ebook": a class, a subject, a book name and one whole textbook PDF in; the book's chapters with
// their pages and reading times out, each opening the chapter reader. A new detection replaces the list
// only when it succeeds.
class BookIndexManagerPage : public QWidget {
  Q_OBJECT
 public:
  static const QStringList& classChoices();
  static const QStringList& subjectChoices();
  explicit BookIndexManagerPage(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~BookIndexManagerPage() override;

  std::optional<QString> chosenClass() const { return m_class; }
  std::optional<QString> chosenSubject() const { return m_subject; }
  QString bookName() const;
  std::optional<QString> chosenPdf() const { return m_pdf; }
  const std::optional<BookIndex>& index() const { return m_index; }
  bool isDetecting() const { return m_detecting; }
  std::optional<QString> statusText() const { return m_status; }

  // The method of a detection as the status names it.
  static QString _detectLabel(const QString& detectedBy);

  void _pickPdf();
  void _detect();

  // What the page shows, for tests and screenshots.
  SelectBox* classBox() const { return m_classBox; }
  SelectBox* subjectBox() const { return m_subjectBox; }
  TextField* bookField() const { return m_bookField; }
  AppButton* pdfButton() const { return m_pdfButton; }
  AppButton* detectButton() const { return m_detectButton; }
  AppText* statusLabel() const { return m_statusLabel; }
  AppText* listHeading() const { return m_heading; }
  QList<BookChapterCard*> chapterCards() const { return m_cards; }

 private:
  void _build();
  SelectBox* _dropdown(const BiText& label, const QStringList& choices, const QString& name,
                       std::optional<QString>& target);
  void _render();
  void _chapterList();
  static QCoro::Task<> _runDetect(QPointer<BookIndexManagerPage> page, kit::ProviderContainer* container,
                                  QString book, QString className, QString pdf, QString subject);

  kit::ProviderContainer& m_container;
  std::optional<QString> m_class;
  std::optional<QString> m_subject;
  std::optional<QString> m_pdf;
  std::optional<BookIndex> m_index;
  bool m_detecting = false;
  std::optional<QString> m_status;

  PageColumn* m_column = nullptr;
  SelectBox* m_classBox = nullptr;
  SelectBox* m_subjectBox = nullptr;
  TextField* m_bookField = nullptr;
  AppButton* m_pdfButton = nullptr;
  AppButton* m_detectButton = nullptr;
  AppText* m_statusLabel = nullptr;
  AppText* m_heading = nullptr;
  QVBoxLayout* m_cardColumn = nullptr;
  QList<BookChapterCard*> m_cards;
};

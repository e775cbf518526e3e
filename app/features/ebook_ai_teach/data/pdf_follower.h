#pragma once

#include "features/ebook_ai_teach/data/pdf_viewer_controller.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace engine {
class PdfTextReader;
}

// Turns the PDF beside a lesson to the page a passage of the lesson comes from. The page texts are
// extracted once, on a worker; every lookup after that is answered on the UI thread, from a cache once a
// text has been sought. Serves one PDF for the life of its view.
class PdfFollower : public QObject {
  Q_OBJECT
 public:
  static inline const QString kTag = QStringLiteral("EbookPdfFollow");

  // Makes the follower and its viewer controller; reads nothing yet. `reader` (the PDF viewer kind's text
  // reader) reads the pages; without one indexing fails and the follower stays not ready.
  PdfFollower(QString pdfPath, const engine::PdfTextReader* reader, QObject* parent = nullptr);
  ~PdfFollower() override;

  const QString& pdfPath() const { return m_pdfPath; }
  // The view showing the PDF attaches its page view here.
  PdfViewerController& controller() { return m_controller; }
  // The normalised text of each page (index 0 is page 1); empty until indexing ends, and for good when it
  // failed.
  const QStringList& pages() const { return m_pages; }
  bool isReady() const { return m_ready; }
  // The page of the last lookup that found one; 1 at first.
  int currentPage() const { return m_currentPage; }

  // Indexes the PDF's pages; ends when indexing has ended, either way, and never fails. A follower deleted
  // meanwhile is left alone: the pages are dropped.
  QCoro::Task<> open();
  // Turns the viewer to the page holding `text` when there is one; otherwise does nothing. Before
  // indexing has finished, and after it failed, does nothing.
  void follow(const std::optional<QString>& text);

  // The page texts of a PDF's bytes, normalised, legacy-font lines converted first; empty when the bytes
  // are not a PDF that opens. Shares nothing: runs on a worker.
  static QStringList _extractPages(const engine::PdfTextReader* reader, const QByteArray& bytes);
  // One blank for each run of white space, trimmed, and the letter sequences legacy fonts leave repaired;
  // applied alike to page texts and lookup texts.
  static QString _norm(const QString& text);
  // The 1-based page holding a normalised text, searched from the current page onwards and then from
  // the first page; none when no page does.
  std::optional<int> _find(const QString& normalised) const;

 private:
  static QCoro::Task<> _index(QPointer<PdfFollower> self, QString path, const engine::PdfTextReader* reader);

  QString m_pdfPath;
  const engine::PdfTextReader* m_reader = nullptr;
  PdfViewerController m_controller;
  QStringList m_pages;
  bool m_ready = false;
  int m_currentPage = 1;
  QHash<QString, std::optional<int>> m_lookups;
};

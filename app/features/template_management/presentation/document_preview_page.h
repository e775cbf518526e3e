#pragma once

#include "features/template_management/domain/document_template.h"
#include "features/template_management/domain/merge_map.h"
#include "features/template_management/domain/school_branding_assets.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace engine {
class PdfPageView;
}
namespace kit {
class ProviderContainer;
struct RouterState;
}  // namespace kit

class PageMessage;
class QStackedLayout;
class QTemporaryFile;

// What the preview renders: a template (stored or not), its values (sample values when none) and the
// name the document is saved, shared and printed under.
struct DocumentPreviewArgs {
  DocumentTemplate tmpl{};
  std::optional<MergeMap> mergeData = std::nullopt;
  QString fileName = QStringLiteral("document.pdf");
  // When given, the images it is drawn with, and the school's are not read: a document of a school
  // whose branding the user may not read (the built-in demo organisation's receipt).
  std::optional<SchoolBrandingAssets> branding = std::nullopt;
};

// One template rendered once into a PDF and shown, with print, download, share, WhatsApp and e-mail
// offered once the document exists.
class DocumentPreviewPage : public QWidget {
  Q_OBJECT
 public:
  static QWidget* fromRoute(kit::ProviderContainer& container, const kit::RouterState& state);
  DocumentPreviewPage(kit::ProviderContainer& container, DocumentPreviewArgs args, QWidget* parent = nullptr);
  ~DocumentPreviewPage() override;

  bool isLoading() const { return m_loading; }
  QByteArray pdfBytes() const { return m_bytes; }
  // The text shown in place of the document (an error, "No PDF"), or empty.
  QString messageText() const;
  // Whether the app bar offers the five actions.
  bool offersActions() const;
  engine::PdfPageView* pdfView() const { return m_view; }

  static QCoro::Task<> print(QPointer<DocumentPreviewPage> page);
  static QCoro::Task<> download(QPointer<DocumentPreviewPage> page);
  static QCoro::Task<> share(QPointer<DocumentPreviewPage> page);
  static QCoro::Task<> shareWhatsApp(QPointer<DocumentPreviewPage> page);
  static QCoro::Task<> email(QPointer<DocumentPreviewPage> page);

 private:
  enum class Output { share, whatsApp, email };

  void _build();
  void _show();
  static QCoro::Task<> _generate(QPointer<DocumentPreviewPage> page);
  static QCoro::Task<> _saveAndHand(QPointer<DocumentPreviewPage> page, Output output);
  static void _showFailure(QPointer<DocumentPreviewPage> page, const QString& failure);

  kit::ProviderContainer& m_container;
  const DocumentPreviewArgs m_args;
  QByteArray m_bytes;
  bool m_loading = true;
  std::optional<QString> m_error;

  QStackedLayout* m_views = nullptr;
  QWidget* m_spinner = nullptr;
  QWidget* m_messageBox = nullptr;
  PageMessage* m_message = nullptr;
  QWidget* m_document = nullptr;
  engine::PdfPageView* m_view = nullptr;
  QList<QWidget*> m_actions;
  std::unique_ptr<QTemporaryFile> m_file;
};

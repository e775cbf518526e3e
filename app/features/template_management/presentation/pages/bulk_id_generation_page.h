#pragma once

#include "features/template_management/data/bulk_document_generator.h"
#include "features/template_management/domain/document_template_type.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace kit {
class ProviderContainer;
}

class AppButton;
class AppText;
class ProgressLine;
class SelectBox;

// Every student's ID card of the chosen side from the school's template, written into one ZIP file in
// the documents folder card by card and handed to the share sheet. Nothing goes to the cloud. The school
// is the effective one (the school chosen by an administrator, else the user's own).
class BulkIdGenerationPage : public QWidget {
  Q_OBJECT
 public:
  explicit BulkIdGenerationPage(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~BulkIdGenerationPage() override;

  DocumentTemplateType side() const { return m_side; }
  // As choosing in the drop-down: ignored while busy.
  void chooseSide(DocumentTemplateType side);
  bool isBusy() const { return m_busy; }
  int done() const { return m_done; }
  int total() const { return m_total; }
  QString progressText() const;

  // "Generate All": one run at a time.
  static QCoro::Task<> generateAll(QPointer<BulkIdGenerationPage> page);
  // "Cancel": the run stops after the card being drawn, shares nothing and removes its archive.
  void cancel();

 private:
  void _build();
  void _setBusy(bool busy);
  void _showProgress(int done, int total, const QString& label);

  kit::ProviderContainer& m_container;
  DocumentTemplateType m_side = DocumentTemplateType::studentIdCardFront;
  bool m_busy = false;
  int m_done = 0;
  int m_total = 0;
  QString m_label;
  BulkDocumentGenerator::CancelFlag m_cancel;

  SelectBox* m_sideBox = nullptr;
  QWidget* m_progress = nullptr;
  ProgressLine* m_bar = nullptr;
  AppText* m_progressText = nullptr;
  std::function<void()> m_generateAction;
  AppButton* m_generate = nullptr;
  AppButton* m_cancelButton = nullptr;
};

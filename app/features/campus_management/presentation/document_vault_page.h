#pragma once

#include "features/campus_management/data/campus_firestore_service.h"
#include "features/campus_management/domain/campus_models.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class CampusDocumentCrypto;
class CampusBoard;
class SelectBox;
class TextField;

// The school's enciphered document vault ("/document_vault"): a search over the entries, the category of
// the next upload, and the entries as they change; a tap deciphers an entry and shows its content.
class DocumentVaultPage : public QWidget {
  Q_OBJECT
 public:
  explicit DocumentVaultPage(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~DocumentVaultPage() override;

  // The label of a category as the screen shows it (English only).
  static QString categoryLabel(VaultDocCategory category);
  // The entries a search keeps: its lower-cased text in the lower-cased title or category label.
  static QList<VaultDocument> filtered(const QList<VaultDocument>& documents, const QString& search);
  // "<label> · v<version>", then " · Expiring soon!" when the entry expires within 30 days.
  static QString subtitleOf(const VaultDocument& document, const kit::LocalDateTime& now);

  const QString& schoolId() const { return m_schoolId; }
  TextField* searchField() const { return m_search; }
  SelectBox* categoryBox() const { return m_category; }
  // The entries shown, in order.
  const QList<VaultDocument>& shownDocuments() const { return m_shown; }
  // The centred text shown in place of the list; empty while the list shows.
  QString messageText() const;

  // Enciphers the placeholder content of the chosen category and saves the entry.
  void upload();
  // Deciphers the shown entry at `index` and shows it in a dialog; false when no such entry is shown.
  bool download(int index);

 private:
  void _render();
  QWidget* _row(const VaultDocument& document, int index);

  static QCoro::Task<bool> _sealAndSave(CampusDocumentCrypto& crypto, CampusFirestoreService& store,
                                        VaultDocument document);
  static QCoro::Task<> _upload(QPointer<DocumentVaultPage> page, VaultDocCategory category);
  static QCoro::Task<> _download(QPointer<DocumentVaultPage> page, VaultDocument document);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  TextField* m_search = nullptr;
  SelectBox* m_category = nullptr;
  std::unique_ptr<CampusBoard> m_board;
  std::optional<kit::BroadcastStream<CampusFeed<VaultDocument>>> m_feed;
  std::optional<QList<VaultDocument>> m_documents;  // none until the first list arrives
  QList<VaultDocument> m_shown;
};

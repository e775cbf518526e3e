/*
 * Lists a school's vault entries from a live feed, narrows them by a search text, and lets the
 * user add an entry or open one. Feed deliveries and typing both end in _render(), which computes
 * m_shown afresh from m_documents; the full list is never narrowed itself, so clearing the search
 * brings every entry back. Rows and download() use indexes into m_shown, not into the full list.
 * Enciphering, saving and deciphering run in detached coroutines that hold the page by a QPointer
 * and test it again after each wait.
 */
#include "features/campus_management/presentation/document_vault_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_tokens.h"
#include "features/campus_management/data/campus_document_crypto_service.h"
#include "features/campus_management/presentation/campus_board.h"
#include "features/campus_management/presentation/campus_look.h"
#include "features/campus_management/presentation/campus_page_task.h"
#include "kit/async.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>

#include <chrono>
#include <exception>

namespace {

const QString kVaultPageTag = QStringLiteral("DocumentVaultPage");
// 365 × 86,400 seconds, a fixed span and not a calendar year: an entry uploaded on 1 March 2027
// expires on 29 February 2028.
constexpr auto kVaultValidity = std::chrono::seconds(31'536'000);  // 365 days

}  // namespace

QString DocumentVaultPage::categoryLabel(VaultDocCategory category) {
  // There is no default case, so a compiler can warn when a new category has no label. The labels
  // are more than display text: the search matches them and _upload() stores them as titles, so a
  // changed label leaves the titles of saved entries as they were.
  switch (category) {
    case VaultDocCategory::schoolRegistration: return QStringLiteral("Registration Certificate");
    case VaultDocCategory::recognitionLetter: return QStringLiteral("Recognition Letter");
    case VaultDocCategory::noc: return QStringLiteral("NOC Document");
    case VaultDocCategory::auditReport: return QStringLiteral("Audit Report");
    case VaultDocCategory::studentAadhaar: return QStringLiteral("Aadhaar");
    case VaultDocCategory::birthCertificate: return QStringLiteral("Birth Certificate");
    case VaultDocCategory::transferCertificate: return QStringLiteral("Transfer Certificate");
    case VaultDocCategory::markSheet: return QStringLiteral("Mark Sheet");
    case VaultDocCategory::teacherQualification: return QStringLiteral("Qualification Certificate");
    case VaultDocCategory::teacherExperience: return QStringLiteral("Experience Certificate");
  }
  return {};
}

QList<VaultDocument> DocumentVaultPage::filtered(const QList<VaultDocument>& documents, const QString& search) {
  const QString query = search.toLower();
  // An empty search keeps the whole list.
  if (query.isEmpty()) return documents;
  QList<VaultDocument> kept;
  for (const VaultDocument& document : documents) {
    // Either match is enough: "noc" keeps an entry titled "Fire safety" of the noc category,
    // because its label "NOC Document" contains the text. The kept entries stay in their original
    // order.
    if (document.title.toLower().contains(query) || categoryLabel(document.category).toLower().contains(query))
      kept << document;
  }
  return kept;
}

QString DocumentVaultPage::subtitleOf(const VaultDocument& document, const kit::LocalDateTime& now) {
  QString text = categoryLabel(document.category) + QStringLiteral(" · v") + QString::number(document.version);
  if (document.isExpiringSoon(now)) text += QStringLiteral(" · Expiring soon!");
  return text;
}

DocumentVaultPage::DocumentVaultPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("documentVaultPage"));
  m_schoolId = container.read(effectiveSchoolIdProvider).value_or(QString());

  auto* column = new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("vaultColumn")});
  m_search = column->add(new TextField(
      {.label = BiText("Search documents"), .leading = AppIcons::search, .name = QStringLiteral("vaultSearch")}));
  // _render() uses m_board, which is made further down, so nothing may change the search text
  // before the board exists.
  connect(m_search->edit(), &QLineEdit::textChanged, this, [this] { _render(); });

  auto* choice = new QHBoxLayout;
  choice->setSpacing(AppSpace::m);
  m_category = new SelectBox({.name = QStringLiteral("vaultCategory")});
  QList<SelectOption> categories;
  // Each option carries the category's name as its value and the label only for display; upload()
  // turns that value back into a category.
  for (VaultDocCategory category : allVaultDocCategories())
    categories << SelectOption{nameOf(category), BiText(categoryLabel(category))};
  m_category->setChoices(categories, nameOf(VaultDocCategory::schoolRegistration));
  choice->addWidget(m_category, 1);
  auto* send = new IconButton(AppIcons::uploadFile, BiText("Upload", "अपलोड"), [this] { upload(); },
                              {.color = AppColors::primary, .name = QStringLiteral("vaultUpload")});
  choice->addWidget(send, 0, Qt::AlignVCenter);
  column->addLayout(choice);

  m_board = std::make_unique<CampusBoard>(column, BiText("No documents — upload to encrypted vault"),
                                          QStringLiteral("vaultList"), AppSpace::s, QStringLiteral("vaultMessage"));
  column->addStretch();

  AppPageScaffold::fill(this, container, BiText("Document Vault", "दस्तावेज़ तिजोरी"), column);

  // Nothing is asked of the cloud without a school to ask about.
  if (m_schoolId.isEmpty()) {
    m_board->setMessage(BiText("No school selected.", "कोई स्कूल चुना नहीं गया।"));
    return;
  }
  m_feed = container.read(campusFirestoreServiceProvider).watchVaultDocuments(m_schoolId);
  m_feed->listen(this, [this](const CampusFeed<VaultDocument>& feed) {
    if (feed.error) {
      // An error drops the earlier list, so outdated entries are neither shown nor open to
      // download while the feed is failing.
      m_documents.reset();
    } else {
      m_documents = feed.items;
    }
    // Called on each delivery, with or without an error, so the board knows the current state
    // before the rows are rendered.
    m_board->showError(feed.error);
    _render();
  });
  // Before the first delivery m_documents is empty, so this gives the board a count of zero
  // instead of leaving it unset.
  _render();
}

// Defined here because the header knows CampusBoard only by declaration and its deletion needs the
// full type.
DocumentVaultPage::~DocumentVaultPage() = default;

void DocumentVaultPage::_render() {
  // A list that has not arrived and a search without matches both come out as zero rows. m_shown
  // must be set before showRows(), whose builder reads it by index.
  m_shown = m_documents ? filtered(*m_documents, m_search->text()) : QList<VaultDocument>();
  m_board->showRows(static_cast<int>(m_shown.size()), [this](int i) { return _row(m_shown[i], i); });
}

QWidget* DocumentVaultPage::_row(const VaultDocument& document, int index) {
  // One time serves both the icon and the subtitle, so they cannot disagree about an entry that
  // reaches its expiry limit between two readings of the clock.
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  const bool expiring = document.isExpiringSoon(now);
  // The tap remembers the index, not the document, and download() looks it up when tapped. Rows
  // must therefore be rebuilt whenever m_shown changes, as _render() does, or a tap would open
  // another entry.
  return new AppListTile(BiText(document.title), [this, index] { download(index); },
                         {.icon = expiring ? CampusLook::vaultExpiringIcon : CampusLook::vaultLockedIcon,
                          .iconColor = expiring ? CampusLook::vaultExpiring : CampusLook::vaultLocked,
                          .lines = {BiText(subtitleOf(document, now))},
                          .trailingIcon = AppIcons::download,
                          .name = QStringLiteral("vaultEntry:%1").arg(index)});
}

QString DocumentVaultPage::messageText() const {
  return m_board->messageText();
}

void DocumentVaultPage::upload() {
  if (m_schoolId.isEmpty()) return;
  // With nothing selected, the upload falls back to the registration category, the same one the
  // box starts with.
  const VaultDocCategory category =
      vaultDocCategoryNamed(m_category->value().value_or(nameOf(VaultDocCategory::schoolRegistration)));
  kit::detached(_upload(QPointer<DocumentVaultPage>(this), category), kVaultPageTag);
}

bool DocumentVaultPage::download(int index) {
  if (index < 0 || index >= m_shown.size()) return false;
  // Copied because a feed delivery or a new search text may replace m_shown while the deciphering
  // is still running.
  const VaultDocument document = m_shown[index];
  // The entry is shown, hence true, but it has no content to decipher, so no dialog opens.
  // _download() dereferences encryptedPath without a test and depends on this check.
  if (!document.encryptedPath) return true;
  kit::detached(_download(QPointer<DocumentVaultPage>(this), document), kVaultPageTag);
  return true;
}

// The document is taken by value because its content is filled in here. The crypto service and the
// store are only referenced, so both must outlive the running task.
QCoro::Task<bool> DocumentVaultPage::_sealAndSave(CampusDocumentCrypto& crypto, CampusFirestoreService& store,
                                                 VaultDocument document) {
  const QString content = QStringLiteral("Document content for ") + document.title;
  // Despite its name, encryptedPath holds the result of encryptText() itself; _download() hands
  // that value to decryptText(). Enciphering comes before the save, so if it throws, no entry is
  // written.
  document.encryptedPath = co_await crypto.encryptText(content);
  co_await store.saveVaultDocument(document);
  co_return true;
}

QCoro::Task<> DocumentVaultPage::_upload(QPointer<DocumentVaultPage> page, VaultDocCategory category) {
  if (!page) co_return;
  kit::ProviderContainer& container = page->m_container;
  CampusDocumentCrypto& crypto = container.read(campusDocumentCryptoProvider);
  CampusFirestoreService& store = container.read(campusFirestoreServiceProvider);
  // Read once so that the expiry lies exactly kVaultValidity after the upload time.
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  const VaultDocument document{.schoolId = page->m_schoolId,
                               .category = category,
                               .title = categoryLabel(category),
                               .version = 1,
                               .expiryDate = now + kVaultValidity,
                               .uploadedAt = now,
                               .softDeleted = false};
  const std::optional<bool> saved = co_await campusPageStep(page, _sealAndSave(crypto, store, document));
  // Success is announced only when the step gave a value and the page still exists. Closing the
  // page does not undo a finished save, and the new row itself comes through the feed.
  if (!page || !saved) co_return;
  AppSnackBar::show(page, QStringLiteral("Document encrypted and saved"));
}

QCoro::Task<> DocumentVaultPage::_download(QPointer<DocumentVaultPage> page, VaultDocument document) {
  if (!page) co_return;
  CampusDocumentCrypto& crypto = page->m_container.read(campusDocumentCryptoProvider);
  const std::optional<QString> plain = co_await campusPageStep(page, crypto.decryptText(*document.encryptedPath));
  // If the page closed during the wait or the deciphering failed, no dialog opens; the plain text
  // then ends with this coroutine.
  if (!page || !plain) co_return;
  AppDialog::open(page, {.title = BiText(document.title),
                         .body = BiText(*plain),
                         .buttons = {{.label = BiText("Close")}},
                         .name = QStringLiteral("vaultDocument")});
}

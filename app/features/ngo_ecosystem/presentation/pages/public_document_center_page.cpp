/*
 * Lists documents as cards whose tap shows a message; no file is opened or fetched. The
 * constructor renders the default list first and then follows the store, so stored documents
 * replace the defaults as soon as a feed brings some, and an empty feed brings the defaults back.
 * The static helpers work out each card's texts from the document alone.
 */
#include "features/ngo_ecosystem/presentation/pages/public_document_center_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "features/ngo_ecosystem/presentation/ngo_ecosystem_look.h"
#include "features/ngo_ecosystem/presentation/widgets/ngo_page_parts.h"
#include "kit/provider.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/page_column.h"

#include <QVBoxLayout>

namespace {

// The order here is the order of the default cards; a type added here gets a default card too.
constexpr PublicDocumentType kListedDocumentTypes[] = {
    PublicDocumentType::ngoRegistration, PublicDocumentType::certificate12A, PublicDocumentType::certificate80G,
    PublicDocumentType::auditReport, PublicDocumentType::annualReport};

}  // namespace

PublicDocumentCenterPage::PublicDocumentCenterPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("publicDocumentCenterPage"));
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("documentsColumn")});
  m_list = ngoListArea(column);
  column->addStretch();
  AppPageScaffold::fill(this, container, BiText("Document Center", "दस्तावेज़ केंद्र"), column);
  _render({});
  m_stream = container.read(ngoEcosystemServiceProvider).watchDocuments();
  m_subscription = m_stream->listen([this](const NgoFeed<PublicDocument>& feed) { _render(feed.items); });
}

// The year is passed in rather than read from the clock, so the result depends on the argument
// alone.
QList<PublicDocument> PublicDocumentCenterPage::defaultDocuments(int year) {
  QList<PublicDocument> all;
  for (PublicDocumentType type : kListedDocumentTypes)
    all.append(PublicDocument{.docType = type, .title = labelOf(type), .year = year});
  return all;
}

// A stored document with an empty title falls back to the label of its type, so its card still has
// a heading.
QString PublicDocumentCenterPage::titleOf(const PublicDocument& document) {
  return document.title.isEmpty() ? labelOf(document.docType) : document.title;
}

// Tests whether a year is present, not its value.
QString PublicDocumentCenterPage::subtitleOf(const PublicDocument& document) {
  return document.year ? QStringLiteral("Year ") + QString::number(*document.year)
                       : QStringLiteral("Official document");
}

// Names the document's type even when it has a title of its own, so the message can differ from
// the card's heading.
QString PublicDocumentCenterPage::announcementOf(const PublicDocument& document) {
  return QStringLiteral("Download: ") + labelOf(document.docType) + QStringLiteral(" (upload via NGO Admin)");
}

void PublicDocumentCenterPage::_render(const QList<PublicDocument>& stored) {
  m_defaults = stored.isEmpty();
  ngoClearList(m_list);
  m_cards.clear();
  // The current year is read at each render, so default cards drawn after New Year carry the new
  // year.
  const QList<PublicDocument> shown = m_defaults ? defaultDocuments(kit::LocalDateTime::now().year()) : stored;
  for (const PublicDocument& document : shown) {
    // The message is made now and captured by value, because the document belongs to a list that
    // ends with this call.
    const QString said = announcementOf(document);
    auto* card = new AppListTile(BiText(titleOf(document)), [this, said] { AppSnackBar::show(this, said); },
                                 {.icon = AppIcons::document,
                                  .iconColor = NgoLook::mark,
                                  .lines = {BiText(subtitleOf(document))},
                                  .chevron = false,
                                  .trailingIcon = AppIcons::download,
                                  .name = QStringLiteral("documentCard")});
    m_list->addWidget(card);
    // These pointers refer to tiles in the list area, which is why both are cleared together
    // above.
    m_cards.append(card);
  }
}

/*
 * Turns one drive's import report into a dialog of rows. open() builds a fixed-size list,
 * detailsRow() lays out each row from the symbol chosen for the plan's action and the texts of
 * titleOf() and subtitleOf(), and AppDialog shows the list with a Close button. The report is read
 * only while the dialog is built, so a later scan does not change a dialog that is already open.
 */
#include "features/school_mode/presentation/school_mode_details_dialog.h"

#include "core/content_distribution/package_installer_service.h"
#include "core/theme/app_icon.h"
#include "features/school_mode/presentation/planned_action_label.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/page_column.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

struct DetailsActionSymbol {
  AppIcon icon;
  QRgb color;
};

// The switch has no default, so a compiler that warns about unhandled enumerators points out a new
// action here. A corrupted package leaves the switch and takes the error symbol below it, as would
// a value outside the enum.
DetailsActionSymbol detailsSymbolOf(PlannedAction action) {
  switch (action) {
    case PlannedAction::installNew: return {AppIcons::fiberNew, AppColors::primary};
    case PlannedAction::update: return {AppIcons::upgrade, AppColors::warning};
    case PlannedAction::skipSame: return {AppIcons::checkCircle, AppColors::success};
    case PlannedAction::ignoreOlder: return {AppIcons::history, AppColors::ignoredImport};
    case PlannedAction::rejectCorrupted: break;
  }
  return {AppIcons::error, AppColors::danger};
}

QWidget* detailsRow(const PlannedInstall& plan) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("detailsRow"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, AppSpace::xs, 0, AppSpace::xs);
  layout->setSpacing(AppSpace::m);
  const DetailsActionSymbol symbol = detailsSymbolOf(plan.action);
  layout->addWidget(new AppIconView(symbol.icon, AppColors::color(symbol.color), {.size = 24}), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  texts->addWidget(new AppText(SchoolModeDetailsDialog::titleOf(plan),
                               {.role = AppType::body.weighted(600), .name = QStringLiteral("detailsTitle")}));
  texts->addWidget(new AppText(SchoolModeDetailsDialog::subtitleOf(plan),
                               {.role = AppType::caption, .color = AppColors::secondaryText,
                                .name = QStringLiteral("detailsSubtitle")}));
  layout->addLayout(texts, 1);
  return row;
}

}  // namespace

QString SchoolModeDetailsDialog::titleOf(const PlannedInstall& plan) {
  const PackageVerification& v = plan.verification;
  // value_or() treats a missing part and an empty one alike, and one filled part is enough for
  // contentKey(). With no class or subject but a chapter "Light" the title is the key; with all
  // three empty it is the file name.
  const bool unnamed = v.className.value_or(QString()).isEmpty() && v.subject.value_or(QString()).isEmpty() &&
                       v.chapter.value_or(QString()).isEmpty();
  return unnamed ? PackageInstallerService::fileNameOf(v.packagePath) : v.contentKey();
}

BiText SchoolModeDetailsDialog::subtitleOf(const PlannedInstall& plan) {
  const PackageVerification& v = plan.verification;
  // A failed package returns before its version and action are read. When it carries no error text
  // of its own, the bilingual "Corrupted" stands in.
  if (!v.ok) return v.error ? BiText(*v.error) : BiText(QStringLiteral("Corrupted"), QStringLiteral("खराब"));
  const QString version = v.packageVersion.value_or(QString());
  const ActionLabel action = actionLabelOf(plan.action);
  // A version of "1.2" gives "Version 1.2 — " followed by the action's label.
  return BiText(QStringLiteral("Version ") + version + QStringLiteral(" — ") + action.english,
                QStringLiteral("वर्शन ") + version + QStringLiteral(" — ") + action.hindi);
}

AppDialog* SchoolModeDetailsDialog::open(QWidget* context, const AutoImportReport& report) {
  auto* list = new PageColumn({.width = PageColumn::Width::full,
                               .spacing = AppSpace::xs,
                               .padding = QMargins(0, 0, AppSpace::s, 0),
                               .name = QStringLiteral("detailsList")});
  // The list stays 420 by 420 however many plans there are, and the dialog's minimum width below
  // is derived from the same side.
  list->setFixedSize(kListSide, kListSide);
  for (const PlannedInstall& plan : report.plans) list->add(detailsRow(plan));
  // Takes up the spare height, so that a few rows stay together at the top.
  list->addStretch();
  const QString label = report.drive.label;
  return AppDialog::open(context, {.title = BiText(label + QStringLiteral(" — Details"), label + QStringLiteral(" — विवरण")),
                                   .content = list,
                                   .buttons = {{.label = BiText(QStringLiteral("Close"), QStringLiteral("बंद करें"))}},
                                   .name = QStringLiteral("schoolModeDetails"),
                                   .minWidth = kListSide + 2 * AppSpace::xxl});
}

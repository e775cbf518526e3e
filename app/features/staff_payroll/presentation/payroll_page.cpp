#include "features/staff_payroll/presentation/payroll_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/export/erp_export_service.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/people/staff_firestore_service.h"
#include "core/school_context/data/school_firestore_service.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/template_management/data/dynamic_document_service.h"
#include "kit/async.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/select_box.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kPayrollPageTag = QStringLiteral("PayrollPage");

AppText* payrollText(const QString& text, AppTextOptions options) {
  auto* label = new AppText(BiText(text), std::move(options));
  label->setTextFormat(Qt::PlainText);
  return label;
}

QString slipTitle(const SalarySlip& slip) {
  return slip.staffName + QStringLiteral(" — ") + slip.monthYear;
}

QString staffChoiceLabel(const StaffProfile& staff) {
  return staff.employeeId.isEmpty() ? staff.name : staff.name + QStringLiteral(" · ") + staff.employeeId;
}

}  // namespace

PayrollPage::PayrollPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("payrollPage"));
  const AppUser user = container.read(currentUserProvider);
  m_schoolId = container.read(effectiveSchoolIdProvider).value_or(user.storedSchoolId().value_or(QString()));

  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("payrollColumn")});
  // These three texts stay English in both languages.
  m_generate = column->add(new CommonPrimaryButton(BiText("Generate Monthly Salary"), [this] { _generate(); },
                                                   {.icon = AppIcons::receiptLong}),
                           0, Qt::AlignLeft);
  m_generate->setObjectName(QStringLiteral("payrollGenerate"));
  column->add(new AppText(BiText("Salary Slips"),
                          {.role = AppType::title, .name = QStringLiteral("payrollHeading")}));
  m_slipArea = column->add(new QWidget);
  m_slipLayout = new QVBoxLayout(m_slipArea);
  m_slipLayout->setContentsMargins(0, 0, 0, 0);
  m_slipLayout->setSpacing(AppSpace::s);
  column->addStretch(1);

  if (m_schoolId.isEmpty()) {
    m_generate->setEnabled(false);
  } else {
    m_slipStream = container.read(payrollFirestoreServiceProvider).watchSlips(m_schoolId);
    m_slipStream->listen(this, [this](const SalarySlipsFeed& feed) {
      if (feed.error) {
        _showError(*feed.error);
        return;  // the last list stays
      }
      m_slips = feed.slips;
      _render();
    });
  }
  _render();
  AppPageScaffold::fill(this, container, BiText("Payroll", "वेतन"), column);
}

QString PayrollPage::netLine(double netPay) {
  return QStringLiteral("Net: ₹") + QString::number(kit::roundToInt(netPay));
}

QStringList PayrollPage::shownSlipIds() const {
  QStringList ids;
  if (m_slips) {
    for (const SalarySlip& slip : *m_slips) ids << slip.id;
  }
  return ids;
}

QStringList PayrollPage::slipLines() const {
  return m_lines;
}

void PayrollPage::_showError(const QString& text) {
  AppSnackBar::show(this, ::tr("Error", "त्रुटि") + QStringLiteral(": ") + text,
                    {.background = AppColors::color(AppColors::danger)});
}

void PayrollPage::_render() {
  LayoutTools::clearLater(m_slipArea);
  m_lines.clear();
  if (m_schoolId.isEmpty()) {
    m_slipLayout->addWidget(new PageMessage(BiText("Select a school first", "पहले स्कूल चुनें")));
    return;
  }
  if (!m_slips) return;  // nothing until the first list arrives
  for (const SalarySlip& slip : *m_slips) {
    auto* card = new AppCard({.padding = {AppSpace::l, AppSpace::m, AppSpace::m, AppSpace::m},
                              .name = QStringLiteral("payrollSlip")});
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpace::m);
    auto* lines = new QWidget;
    auto* linesLayout = new QVBoxLayout(lines);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    linesLayout->setSpacing(AppSpace::xxs);
    linesLayout->addWidget(payrollText(
        slipTitle(slip), {.role = AppType::bodyLarge.weighted(600), .name = QStringLiteral("slipTitle")}));
    linesLayout->addWidget(payrollText(
        netLine(slip.netPay), {.color = AppColors::secondaryText, .name = QStringLiteral("slipNet")}));
    layout->addWidget(lines, 1);
    const QString id = slip.id;
    layout->addWidget(
        new IconButton(AppIcons::pictureAsPdf, BiText("Share PDF", "PDF साझा करें"), [this, id] { share(id); },
                       {.color = AppColors::primary,
                        .iconSize = 22,
                        .boxSize = 40,
                        .name = QStringLiteral("slipShare")}),
        0, Qt::AlignVCenter);
    layout->addWidget(
        new IconButton(
            AppIcons::send, BiText("Send to staff", "कर्मचारी को भेजें"), [this, id] { send(id); },
            {.color = AppColors::primary, .iconSize = 22, .boxSize = 40, .name = QStringLiteral("slipSend")}),
        0, Qt::AlignVCenter);
    card->add(row);
    m_slipLayout->addWidget(card);
    m_lines << slipTitle(slip) << netLine(slip.netPay);
  }
}

bool PayrollPage::share(const QString& slipId) {
  if (!m_slips) return false;
  for (const SalarySlip& slip : *m_slips) {
    if (slip.id != slipId) continue;
    kit::detached(_runShare(QPointer<PayrollPage>(this), slip), kPayrollPageTag);
    return true;
  }
  return false;
}

bool PayrollPage::send(const QString& slipId) {
  if (!m_slips) return false;
  for (const SalarySlip& slip : *m_slips) {
    if (slip.id != slipId) continue;
    kit::detached(_runSend(QPointer<PayrollPage>(this), slip), kPayrollPageTag);
    return true;
  }
  return false;
}

// ---- Generate: first the staff member the slip is for

void PayrollPage::_generate() {
  kit::detached(_runGenerate(QPointer<PayrollPage>(this)), kPayrollPageTag);
}

QCoro::Task<> PayrollPage::_runGenerate(QPointer<PayrollPage> page) {
  if (!page || page->m_schoolId.isEmpty()) co_return;
  StaffFirestoreService& service = page->m_container.read(staffFirestoreServiceProvider);
  const QString school = page->m_schoolId;
  QList<StaffProfile> staff;
  try {
    staff = co_await service.fetchStaff(school);
  } catch (const std::exception& e) {
    if (page) page->_showError(QString::fromUtf8(e.what()));
    co_return;
  }
  if (!page) co_return;
  if (staff.isEmpty()) {
    AppSnackBar::show(page,
                      ::tr("No staff in this school yet — add staff first",
                           "इस स्कूल में अभी कोई कर्मचारी नहीं — पहले कर्मचारी जोड़ें"),
                      {.background = AppColors::color(AppColors::warning)});
    co_return;
  }
  page->_chooseStaff(staff);
}

void PayrollPage::_chooseStaff(const QList<StaffProfile>& staff) {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* choice = new SelectBox(
      {.label = BiText("Staff member", "कर्मचारी"), .name = QStringLiteral("payrollStaffMember")});
  QList<SelectOption> options;
  for (const StaffProfile& s : staff) options << SelectOption{s.id, BiText(staffChoiceLabel(s))};
  choice->setChoices(options, staff.front().id);
  layout->addWidget(choice);
  AppDialog* dialog = AppDialog::open(
      this, {.title = BiText("Generate Monthly Salary"),
             .body = BiText("Whose slip of this month?", "इस महीने की पर्ची किसकी बनानी है?"),
             .content = content,
             .buttons = {{.label = BiText("Cancel", "रद्द करें"), .name = QStringLiteral("payrollStaffCancel")},
                         {.label = BiText("Generate", "बनाएँ"),
                          .tone = DialogTone::primary,
                          .name = QStringLiteral("payrollStaffGenerate")}},
             .name = QStringLiteral("payrollStaff"),
             .minWidth = 420});
  const QPointer<PayrollPage> self(this);
  connect(dialog, &AppDialog::answered, this, [self, choice, staff](int index) {
    if (index != 1 || !self) return;
    const std::optional<QString> id = choice->value();
    for (const StaffProfile& s : staff) {
      if (id && s.id == *id) kit::detached(_runSlip(self, s), kPayrollPageTag);
    }
  });
}

QCoro::Task<> PayrollPage::_runSlip(QPointer<PayrollPage> page, StaffProfile staff) {
  if (!page) co_return;
  PayrollFirestoreService& payroll = page->m_container.read(payrollFirestoreServiceProvider);
  const SalaryStructure structure = PayrollFirestoreService::structureFor(staff, page->m_schoolId);
  try {
    co_await payroll.saveStructure(structure);
    co_await payroll.generateMonthlySlip(SalarySlip::monthKeyOf(kit::LocalDateTime::now()), structure);
  } catch (const std::exception& e) {
    if (page) page->_showError(QString::fromUtf8(e.what()));
  }
  // The new slip arrives with the live list.
}

// ---- Share and send

QCoro::Task<> PayrollPage::_runShare(QPointer<PayrollPage> page, SalarySlip slip) {
  if (!page) co_return;
  kit::ProviderContainer& container = page->m_container;
  const QString school = page->m_schoolId;
  try {
    const std::optional<School> record =
        co_await container.read(schoolFirestoreServiceProvider).getSchool(school);
    if (!record || !page) co_return;
    std::optional<QString> path =
        co_await container.read(dynamicDocumentServiceProvider).generateSalarySlipFile(*record, school, slip);
    if (!page) co_return;
    if (!path) path = co_await container.read(payrollFirestoreServiceProvider).generateSlipPdf(*record, slip);
    const ShareOutcome outcome = co_await ErpExportService::shareFile(*path, QStringLiteral("Salary Slip"));
    if (page && !outcome.handedOver) {
      AppSnackBar::show(page, ::tr("Saved: ", "सेव हुआ: ") + outcome.path);
    }
  } catch (const std::exception& e) {
    if (page) page->_showError(QString::fromUtf8(e.what()));
  }
}

QCoro::Task<> PayrollPage::_runSend(QPointer<PayrollPage> page, SalarySlip slip) {
  if (!page) co_return;
  PayrollFirestoreService& payroll = page->m_container.read(payrollFirestoreServiceProvider);
  try {
    const SendMessageResult result = co_await payroll.sendSlipToStaff(page->m_schoolId, slip);
    if (page && result.sent <= 0) {
      AppSnackBar::show(page, result.message, {.background = AppColors::color(AppColors::danger)});
    }
  } catch (const std::exception& e) {
    if (page) page->_showError(QString::fromUtf8(e.what()));
  }
}

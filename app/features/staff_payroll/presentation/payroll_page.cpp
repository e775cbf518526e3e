/*
 * Lets the office make, list, share and send monthly salary slips. Making one is a chain:
 * _runGenerate fetches the staff, _chooseStaff asks for one member, _runStructure finds the
 * starting amounts, editStructure lets them be changed and checks them, and _runSlip writes the
 * structure and then the slip. The page does not add that slip to its list itself; the live feed
 * replaces m_slips and the cards are redrawn. Sharing and sending look up a slip id in the same
 * m_slips. The coroutines hold the page by QPointer, because it can be closed while they wait.
 */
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
#include "kit/money.h"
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
#include "shared/widgets/text_field.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kPayrollPageTag = QStringLiteral("PayrollPage");

// Names and months come from stored records, so the label is set to plain text; otherwise Qt could
// take characters such as "<b>" in a name for markup.
AppText* payrollText(const QString& text, AppTextOptions options) {
  auto* label = new AppText(BiText(text), std::move(options));
  label->setTextFormat(Qt::PlainText);
  return label;
}

QString slipTitle(const SalarySlip& slip) {
  return slip.staffName + QStringLiteral(" — ") + slip.monthYear;
}

// The employee id tells apart staff members of the same name; without one the separator is left
// out as well.
QString staffChoiceLabel(const StaffProfile& staff) {
  return staff.employeeId.isEmpty() ? staff.name : staff.name + QStringLiteral(" · ") + staff.employeeId;
}

}  // namespace

// The order matters: the school id decides whether slips are watched at all, and the slip area and
// its layout must exist before the listener is attached, because a delivery calls _render, which
// fills them.
PayrollPage::PayrollPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("payrollPage"));
  const AppUser user = container.read(currentUserProvider);
  m_schoolId = officeSchoolId(container, user);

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

  // Without a school there is no collection to watch, so the stream stays unset and _render shows
  // the hint to select one.
  if (m_schoolId.isEmpty()) {
    m_generate->setEnabled(false);
  } else {
    m_slipStream = container.read(payrollFirestoreServiceProvider).watchSlips(m_schoolId);
    m_slipStream->listen(this, [this](const SalarySlipsFeed& feed) {
      if (feed.error) {
        _showError(*feed.error);
        return;  // the last list stays
      }
      // Each delivery holds the whole list, so it replaces the old one instead of being merged
      // into it.
      m_slips = feed.slips;
      _render();
    });
  }
  // Drawn once without waiting for a delivery, as the message for a missing school would otherwise
  // not appear.
  _render();
  AppPageScaffold::fill(this, container, BiText("Payroll", "वेतन"), column);
}

// The card shows whole rupees, so a net pay of 22999.60 reads "Net: ₹23000"; the slip itself keeps
// the paise.
QString PayrollPage::netLine(double netPay) {
  return QStringLiteral("Net: ₹") + QString::number(kit::roundToInt(netPay));
}

// Empty both before the first delivery and for a school without slips; the two cases are not told
// apart here.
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

// Rebuilds all cards from m_slips. The lines are cleared together with the widgets, before the
// early returns, so slipLines does not report cards that are gone.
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
    // The buttons keep only the id. share and send look the slip up when pressed, so they work on
    // the record delivered last and not on the one this card was drawn from.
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
    // Two entries for each slip, title and then net pay, in the order of the cards.
    m_lines << slipTitle(slip) << netLine(slip.netPay);
  }
}

// Returns true once the work has been started, not when it has succeeded; later errors show up as
// a snack bar. False means no list has arrived yet or the id is no longer in it.
bool PayrollPage::share(const QString& slipId) {
  if (!m_slips) return false;
  for (const SalarySlip& slip : *m_slips) {
    if (slip.id != slipId) continue;
    // The slip is passed by value, since a new delivery can replace m_slips while the coroutine is
    // still waiting.
    kit::detached(_runShare(QPointer<PayrollPage>(this), slip), kPayrollPageTag);
    return true;
  }
  return false;
}

// Looks up and starts like share, with the same meaning of the result.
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
  // The disabled button already keeps an empty school out; the check here covers a call that comes
  // another way.
  if (!page || page->m_schoolId.isEmpty()) co_return;
  StaffFirestoreService& service = page->m_container.read(staffFirestoreServiceProvider);
  // Copied before the wait, so the fetch does not depend on the page staying open.
  const QString school = page->m_schoolId;
  QList<StaffProfile> staff;
  try {
    staff = co_await service.fetchStaff(school);
  } catch (const std::exception& e) {
    if (page) page->_showError(QString::fromUtf8(e.what()));
    co_return;
  }
  // The page may have been closed during the fetch. The QPointer is then null, and nothing below
  // may touch the page.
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

// The list must not be empty, because its first member is preselected; _runGenerate returns
// earlier when there is no staff.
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
                         {.label = BiText("Next", "आगे"),
                          .tone = DialogTone::primary,
                          .name = QStringLiteral("payrollStaffGenerate")}},
             .name = QStringLiteral("payrollStaff"),
             .minWidth = 420});
  const QPointer<PayrollPage> self(this);
  // The handler keeps its own copy of the staff list, as the parameter is gone by the time the
  // dialog is answered.
  connect(dialog, &AppDialog::answered, this, [self, choice, staff](int index) {
    // The index is the button's place in the list above: 0 is Cancel, 1 is Next. Reordering the
    // buttons means changing this test.
    if (index != 1 || !self) return;
    const std::optional<QString> id = choice->value();
    for (const StaffProfile& s : staff) {
      if (id && s.id == *id) kit::detached(_runStructure(self, s), kPayrollPageTag);
    }
  });
}

// ---- Then the staff member's salary structure, the last one saved or a first one

QCoro::Task<> PayrollPage::_runStructure(QPointer<PayrollPage> page, StaffProfile staff) {
  // Ends by opening the amounts dialog. A failed read does not stop it: the error is shown and the
  // form starts from the staff record, as it does for a member without a saved structure.
  if (!page) co_return;
  PayrollFirestoreService& payroll = page->m_container.read(payrollFirestoreServiceProvider);
  std::optional<SalaryStructure> saved;
  try {
    saved = co_await payroll.latestStructure(page->m_schoolId, staff.id);
  } catch (const std::exception& e) {
    // A structure that cannot be read is entered again; the page says why it is not filled in.
    if (page) page->_showError(QString::fromUtf8(e.what()));
  }
  if (!page) co_return;
  // A saved structure wins over the salary in the staff record, so a raise entered only in that
  // record does not reach the form once a structure exists.
  SalaryStructure structure = saved.value_or(PayrollFirestoreService::structureFor(staff, page->m_schoolId));
  // The slip goes to the staff member as they are named now.
  structure.id.clear();
  // Only the identity fields are overwritten; the amounts stay as they were saved.
  structure.schoolId = page->m_schoolId;
  structure.staffId = staff.id;
  structure.staffName = staff.name;
  page->editStructure(structure);
}

// Nothing is written here. The amounts are checked when the primary button is pressed and then
// handed to _runSlip, which also closes the dialog on success.
AppDialog* PayrollPage::editStructure(const SalaryStructure& structure) {
  // Two columns, so the seven amounts fit a 720-pixel-high screen with room for the refusal line.
  auto* content = new QWidget;
  auto* layout = new QGridLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setHorizontalSpacing(AppSpace::l);
  layout->setVerticalSpacing(AppSpace::s);
  struct Amount {
    const char* name;
    BiText label;
    double value;
  };
  // The order is a contract with the handler below, which reads the values by position: 0 to 5 are
  // the structure's amounts and 6 is the bonus. A field added or moved here needs the same change
  // there. The bonus starts at 0 because it belongs to the month and not to the structure.
  const Amount amounts[] = {
      {"payrollBasic", BiText("Basic salary", "मूल वेतन"), structure.basicSalary},
      {"payrollHra", BiText("HRA", "मकान किराया भत्ता (HRA)"), structure.hra},
      {"payrollTransport", BiText("Transport allowance", "यात्रा भत्ता"), structure.transportAllowance},
      {"payrollOther", BiText("Other allowances", "अन्य भत्ते"), structure.otherAllowances},
      {"payrollPf", BiText("PF deduction", "PF कटौती"), structure.pfDeduction},
      {"payrollTax", BiText("Tax deduction", "कर कटौती"), structure.taxDeduction},
      {"payrollBonus", BiText("Bonus this month", "इस महीने का बोनस"), 0},
  };
  QList<TextField*> fields;
  QList<BiText> labels;
  for (const Amount& a : amounts) {
    auto* field = new TextField({.label = a.label, .name = QString::fromLatin1(a.name)});
    field->setText(amountFieldText(a.value));
    field->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The number of fields so far gives the cell: the fourth field, index 3, lands in row 1,
    // column 1, and the bonus, index 6, in row 3, column 0.
    layout->addWidget(field, int(fields.size()) / 2, int(fields.size()) % 2);
    fields << field;
    labels << a.label;
  }
  auto* failure =
      new AppText({}, {.color = AppColors::danger, .name = QStringLiteral("payrollStructureError")});
  failure->hide();
  // rowCount is 4 after the seven fields, so the error line takes the next free row across both
  // columns.
  layout->addWidget(failure, layout->rowCount(), 0, 1, 2);
  AppDialog* dialog = AppDialog::open(
      this,
      {.title = BiText(QStringLiteral("Salary structure — ") + structure.staffName,
                       QStringLiteral("वेतन ढाँचा — ") + structure.staffName),
       .content = content,
       .buttons = {{.label = BiText("Cancel", "रद्द करें"), .name = QStringLiteral("payrollStructureCancel")},
                   {.label = BiText("Save & Generate", "सहेजें व पर्ची बनाएँ"),
                    .tone = DialogTone::primary,
                    .name = QStringLiteral("payrollStructureSave"),
                    .closes = false}},
       .name = QStringLiteral("payrollStructure"),
       .minWidth = 600});
  const QPointer<PayrollPage> self(this);
  const QPointer<AppDialog> guard(dialog);
  connect(dialog, &AppDialog::answered, this, [self, guard, fields, labels, failure, structure](int index) {
    // While the button is loading a save is under way, and a second press would store another
    // structure and another slip.
    if (index != 1 || !self || !guard || guard->button(1)->isLoading()) return;
    const auto refuse = [failure, guard](const QString& why) {
      failure->setText(BiText(why));
      failure->show();
      // The line makes the dialog taller.
      guard->adjustSize();
    };
    // All fields are read before anything is used, and the first unreadable one stops the save
    // with its label in the message.
    QList<double> values;
    for (qsizetype i = 0; i < fields.size(); ++i) {
      const std::optional<qint64> paise = kit::typedPaise(fields[i]->text());
      if (!paise) {
        refuse(labels[i].text() + ::tr(": enter an amount in rupees, like 25000 or 25000.50",
                                       ": रुपये में राशि लिखें, जैसे 25000 या 25000.50"));
        return;
      }
      // Going through paise leaves at most two decimals: "25000.50" is 2500050 paise and comes
      // back as 25000.5 rupees.
      values << kit::rupeesOf(*paise);
    }
    // Starts from the structure passed in, so the school, staff id and name carry over and only
    // the amounts change.
    SalaryStructure entered = structure;
    entered.basicSalary = values[0];
    entered.hra = values[1];
    entered.transportAllowance = values[2];
    entered.otherAllowances = values[3];
    entered.pfDeduction = values[4];
    entered.taxDeduction = values[5];
    const double bonus = values[6];
    // generateMonthlySlip makes the same check, but _runSlip saves the structure before that.
    // Checking here keeps a structure from being stored when its slip would be refused, for
    // example for deductions above the pay.
    if (const std::optional<QString> refused = PayrollFirestoreService::refusedSlip(entered, bonus)) {
      refuse(*refused);
      return;
    }
    // Removes the refusal of an earlier press, which no longer applies to these amounts.
    failure->hide();
    kit::detached(_runSlip(self, guard, failure, entered, bonus), kPayrollPageTag);
  });
  return dialog;
}

// Whole rupees are shown without decimals, others with two: 25000 gives 2500000 paise and "25000",
// while 25000.5 gives 2500050 paise and "25000.50".
QString PayrollPage::amountFieldText(double rupees) {
  const qint64 paise = kit::paiseOf(rupees);
  return paise % 100 == 0 ? QString::number(paise / 100) : kit::fixed(kit::rupeesOf(paise), 2);
}

// Page and dialog are guarded separately, because the dialog can be closed during the writes while
// the page stays open.
QCoro::Task<> PayrollPage::_runSlip(QPointer<PayrollPage> page, QPointer<AppDialog> dialog,
                                    QPointer<AppText> failure, SalaryStructure structure, double bonus) {
  if (!page) co_return;
  PayrollFirestoreService& payroll = page->m_container.read(payrollFirestoreServiceProvider);
  // Set before the first wait. A QCoro task runs at once up to that point, so the button is
  // already loading when the handler that started it returns.
  if (dialog) dialog->button(1)->setLoading(true);
  std::optional<QString> error;
  try {
    // The structure goes first, and a failure there means no slip is made. If only the slip fails,
    // the structure stays stored and is offered as the latest one next time.
    co_await payroll.saveStructure(structure);
    // The month is taken from the clock when the save runs, not from when the dialog was opened.
    co_await payroll.generateMonthlySlip(SalarySlip::monthKeyOf(kit::LocalDateTime::now()), structure, bonus);
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  // Closing the dialog does not undo the writes; there is just no place left to show their result.
  if (!dialog) co_return;
  // Reset for both outcomes, so that after an error the button can be pressed again with the
  // entered amounts still in place.
  dialog->button(1)->setLoading(false);
  if (error) {
    dialog->showFailure(failure, *error);
    co_return;
  }
  dialog->done(1);
  // The new slip arrives with the live list.
}

// ---- Share and send

QCoro::Task<> PayrollPage::_runShare(QPointer<PayrollPage> page, SalarySlip slip) {
  // Tries the school's document service first and falls back to the built-in PDF when that gives
  // no path. An exception from either one ends the sharing with an error instead of moving on to
  // the other.
  if (!page) co_return;
  // Taken from the page once; after each wait the page is checked again before the container is
  // used.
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
    // The page is not needed from here on, so sharing goes ahead even if it was closed while the
    // PDF was made; only the final notice is left out.
    const ShareOutcome outcome = co_await ErpExportService::shareFile(*path, QStringLiteral("Salary Slip"));
    // The file stays in the documents folder also once shared: say where it is.
    if (page) AppSnackBar::show(page, ::tr("Saved: ", "सेव हुआ: ") + outcome.path);
  } catch (const std::exception& e) {
    if (page) page->_showError(QString::fromUtf8(e.what()));
  }
}

QCoro::Task<> PayrollPage::_runSend(QPointer<PayrollPage> page, SalarySlip slip) {
  if (!page) co_return;
  PayrollFirestoreService& payroll = page->m_container.read(payrollFirestoreServiceProvider);
  try {
    const SendMessageResult result = co_await payroll.sendSlipToStaff(page->m_schoolId, slip);
    // A call that returns normally can still have reached nobody. That case is reported with the
    // service's own message, and since the slip was not marked as sent, it can be sent again.
    if (page && result.sent <= 0) {
      AppSnackBar::show(page, result.message, {.background = AppColors::color(AppColors::danger)});
    }
  } catch (const std::exception& e) {
    if (page) page->_showError(QString::fromUtf8(e.what()));
  }
}

/*
 * Runs the fee desk: a live list of structures fills the form, and one press turns the form into a
 * stored payment and a shared receipt. _collectPayment checks the input and builds the payment at
 * once; the static coroutine _runCollect then records it, looks up the school, makes the PDF and
 * shares it. m_selected, a copy of the chosen structure, feeds both steps, and m_busy holds off a
 * second payment until the coroutine is done. The tab may be destroyed during a wait, so the
 * coroutine holds it through a QPointer and tests that again afterwards.
 */
#include "features/fees_management/presentation/fee_collect_tab.h"

#include "core/export/erp_export_service.h"
#include "core/l10n/app_locale.h"
#include "core/school_context/data/school_firestore_service.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/fees_management/data/fee_calculator.h"
#include "features/fees_management/data/fee_receipt_pdf_service.h"
#include "features/fees_management/data/fee_texts.h"
#include "kit/async.h"
#include "kit/money.h"
#include "kit/provider.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kCollectTabTag = QStringLiteral("FeeCollectTab");

QString collectAmountText(const FeeStructure& s) {
  // The suggested amount is one instalment, not the structure's total.
  return FeeTexts::wholeRupeesOfPaise(s.installmentPaise());
}

}  // namespace

FeeCollectTab::FeeCollectTab(kit::ProviderContainer& container, QString schoolId, QString collectorName,
                             QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_schoolId(std::move(schoolId)),
      m_collectorName(std::move(collectorName)) {
  setObjectName(QStringLiteral("feeCollectTab"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* column = new PageColumn({.width = PageColumn::Width::medium, .name = QStringLiteral("feeCollectColumn")});
  m_hint = column->add(new PageMessage(
      BiText("Add a fee structure first (Structure tab)", "पहले शुल्क संरचना जोड़ें (Structure tab)")));
  m_hint->setObjectName(QStringLiteral("feeCollectHint"));
  m_form = column->add(new QWidget);
  auto* form = new QVBoxLayout(m_form);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(AppSpace::m);
  m_structureBox = new SelectBox({.label = BiText("Fee Structure", "शुल्क संरचना"),
                                  .name = QStringLiteral("feeCollectStructure"),
                                  .onChanged = [this](const QString& id) { _select(id); }});
  form->addWidget(m_structureBox);
  m_name = new TextField({.label = BiText("Student Name", "छात्र का नाम"), .name = QStringLiteral("feeStudentName")});
  form->addWidget(m_name);
  m_id = new TextField({.label = BiText("Student ID / Roll (optional)", "छात्र ID / रोल (वैकल्पिक)"),
                        .name = QStringLiteral("feeStudentId")});
  form->addWidget(m_id);
  m_amount = new TextField({.label = BiText("Amount ₹", "राशि ₹"), .name = QStringLiteral("feeCollectAmount")});
  m_amount->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  form->addWidget(m_amount);
  // The mode's name doubles as the option's id: the choices below are built with name(), and
  // fromName() turns the picked id back into the mode.
  m_modeBox = new SelectBox({.label = BiText("Payment Mode", "भुगतान माध्यम"),
                             .name = QStringLiteral("feeCollectMode"),
                             .onChanged = [this](const QString& name) { m_mode = PaymentModeX::fromName(name); }});
  QList<SelectOption> modes;
  for (PaymentMode mode : PaymentModeX::values())
    modes << SelectOption{PaymentModeX::name(mode), BiText(PaymentModeX::label(mode))};
  m_modeBox->setChoices(modes, PaymentModeX::name(m_mode));
  form->addWidget(m_modeBox);
  m_collect = new CommonPrimaryButton(BiText("Collect & Receipt", "शुल्क लें + रसीद"), [this] { _collectPayment(); },
                                      {.labelWhileLoading = true, .fullWidth = true, .icon = AppIcons::payments});
  m_collect->setObjectName(QStringLiteral("feeCollect"));
  form->addWidget(m_collect);
  column->addStretch(1);
  layout->addWidget(column);
  // The form stays hidden until a list with at least one structure arrives; the hint stands in its
  // place.
  m_form->hide();

  // Without a school nothing is watched, so m_selected stays empty and _collectPayment refuses
  // every press.
  if (!m_schoolId.isEmpty()) {
    m_stream = container.read(feesFirestoreServiceProvider).watchStructures(m_schoolId);
    const QPointer<FeeCollectTab> self(this);
    m_subscription = m_stream->listen([self](const FeeStructuresFeed& feed) {
      if (self) self->_structuresArrived(feed.structures);  // a failed list shows as empty
    });
  }
}

bool FeeCollectTab::showsForm() const {
  // isHidden() tells what setVisible() last asked for; isVisible() would also be false whenever
  // the tab itself is not on screen.
  return !m_form->isHidden();
}

QString FeeCollectTab::hintText() const {
  return m_hint->isHidden() ? QString() : m_hint->text();
}

void FeeCollectTab::_structuresArrived(const QList<FeeStructure>& structures) {
  m_structures = structures;
  m_hint->setVisible(structures.isEmpty());
  m_form->setVisible(!structures.isEmpty());
  QList<SelectOption> choices;
  for (const FeeStructure& s : structures)
    choices << SelectOption{s.id, BiText(s.title + QStringLiteral(" · ₹") + FeeTexts::wholeRupees(s.totalAmount))};
  // The first list selects the earliest due; later lists keep the choice as it was made.
  if (!m_selected && !structures.isEmpty()) {
    // This is a copy, and later lists do not refresh it. A payment therefore uses the instalment,
    // due date and late fee as they were when the structure was chosen.
    m_selected = structures.front();
    m_amount->setText(collectAmountText(*m_selected));
  }
  m_structureBox->setChoices(choices, m_selected ? std::optional<QString>(m_selected->id) : std::nullopt);
}

// Choosing a structure replaces whatever stands in the amount field with its instalment. An id
// that is not in the current list changes nothing.
void FeeCollectTab::_select(const QString& structureId) {
  for (const FeeStructure& s : m_structures) {
    if (s.id != structureId) continue;
    m_selected = s;
    m_amount->setText(collectAmountText(s));
    return;
  }
}

void FeeCollectTab::_setBusy(bool busy) {
  m_busy = busy;
  m_collect->setLoading(busy);
}

void FeeCollectTab::_collectPayment() {
  // _collectPayment is public and can be called without the button, so the flag is tested here and
  // not left to the button's loading state.
  if (m_busy) return;
  const QString name = m_name->text().trimmed();
  if (!m_selected || name.isEmpty()) {
    AppSnackBar::show(this, ::tr("Select structure + enter student name", "संरचना चुनें + छात्र का नाम लिखें"));
    return;
  }
  const QString typed = m_amount->text().trimmed();
  // An emptied amount field means the instalment, to the paisa.
  qint64 amount = m_selected->installmentPaise();
  if (!typed.isEmpty()) {
    const std::optional<qint64> paise = kit::typedPaise(typed);
    // A typed amount that is no amount is refused rather than replaced by the instalment.
    if (!paise) {
      AppSnackBar::show(this,
                        ::tr("Amount ₹: enter an amount in rupees, like 1500 or 1500.50",
                             "राशि ₹: रुपये में राशि लिखें, जैसे 1500 या 1500.50"),
                        {.background = AppColors::color(AppColors::danger)});
      return;
    }
    // Typed "1500.50" is 150050 paise here and goes into the record as 1500.5 rupees.
    amount = *paise;
  }
  const QString id = m_id->text().trimmed();
  FeePayment payment;
  payment.schoolId = m_schoolId;
  // The ID is optional. Without one the payment is filed under the student's name, so studentId is
  // not empty in either case.
  payment.studentId = id.isEmpty() ? name : id;
  payment.studentName = name;
  payment.feeStructureId = m_selected->id;
  payment.amount = kit::rupeesOf(amount);
  // The late fee is worked out at the press and kept in its own field; `amount` stays what was
  // typed or suggested.
  payment.lateFee = FeeCalculator::computeLateFee(m_selected->dueDate, m_selected->lateFeePerDay);
  payment.discount = 0;
  payment.mode = m_mode;
  payment.paidAt = kit::LocalDateTime::now();
  payment.collectedBy = m_collectorName;
  // Busy is set before the coroutine starts, so a second press finds it set. _runCollect clears
  // it.
  _setBusy(true);
  kit::detached(_runCollect(QPointer<FeeCollectTab>(this), payment, *m_selected), kCollectTabTag);
}

// Everything is taken by value because the coroutine goes on after _collectPayment has returned;
// references to its locals would dangle at the first wait.
QCoro::Task<> FeeCollectTab::_runCollect(QPointer<FeeCollectTab> tab, FeePayment payment, FeeStructure structure) {
  if (!tab) co_return;
  // The container is fetched while the tab is known to exist, since it is used again after a wait,
  // when `tab` may be null.
  kit::ProviderContainer& container = tab->m_container;
  std::optional<QString> error;
  bool schoolFound = true;
  try {
    // Recording comes first because the receipt needs the id and receipt number that only the
    // stored payment has; both are copied into the local payment before the PDF is made.
    const RecordedPayment recorded = co_await container.read(feesFirestoreServiceProvider).recordPayment(payment);
    payment.id = recorded.id;
    payment.receiptNo = recorded.receiptNo;
    const std::optional<School> school =
        co_await container.read(schoolFirestoreServiceProvider).getSchool(payment.schoolId);
    schoolFound = school.has_value();
    // If the tab has gone by now, the payment stands but no receipt is made or shared.
    if (school && tab) {
      const QString path = co_await FeeReceiptPdfService::generate(payment, *school, structure);
      co_await ErpExportService::shareFile(path, QStringLiteral("Fee Receipt"));
    }
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  if (!tab) co_return;
  // Success, failure and a missing school all pass through here, so the button comes back in each
  // case.
  tab->_setBusy(false);
  if (error) {
    // The fields keep what was typed; a payment already recorded stays recorded.
    AppSnackBar::show(tab, QStringLiteral("Error: ") + *error, {.background = AppColors::color(AppColors::danger)});
    co_return;
  }
  // Only the student's fields are emptied. The structure, amount and mode stay ready for the next
  // student.
  tab->m_name->setText({});
  tab->m_id->setText({});
  // A missing school is no error: the payment is stored, so the fields are cleared and only the
  // receipt is reported as not made.
  if (!schoolFound) {
    AppSnackBar::show(tab,
                      ::tr("Payment recorded — receipt not made (school not found)",
                           "भुगतान दर्ज — रसीद नहीं बनी (स्कूल नहीं मिला)"),
                      {.background = AppColors::color(AppColors::warning)});
    co_return;
  }
  AppSnackBar::show(tab, ::tr("Payment recorded + receipt generated", "भुगतान दर्ज + रसीद बनी"),
                    {.background = AppColors::color(AppColors::success)});
}

/*
 * Turns a salary structure into a stored monthly slip, and a stored slip into a notice or a PDF.
 * The refusal checks run before a write, so a refused amount raises before Firestore is touched.
 * Money is added up as whole paise and turned back into rupees only to be stored or shown. The PDF
 * is drawn on a worker thread from copied values, while the cloud calls are awaited by the
 * caller's coroutine. A slip has to be stored before it can be sent, because sending looks up its
 * document by id.
 */
#include "features/staff_payroll/data/payroll_firestore_service.h"

#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/school_document_path.h"
#include "core/export/erp_export_service.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"
#include "core/people/staff_profile.h"
#include "features/communication/data/communication_service.h"
#include "kit/async.h"
#include "kit/file_names.h"
#include "kit/format.h"
#include "kit/money.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"

#include <QCoroFuture>
#include <QFuture>
#include <QtConcurrent>

#include <memory>
#include <stdexcept>

// The service keeps references to the Firestore object and the communication service, not copies,
// so both have to outlive it.
const kit::Provider<PayrollFirestoreService> payrollFirestoreServiceProvider{
    "payrollFirestoreServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<PayrollFirestoreService>(ref.read(cloudAppProvider).firestore(),
                                                       ref.read(communicationServiceProvider));
    }};

namespace {

const QString kPayrollTag = QStringLiteral("PayrollFirestoreService");
constexpr double kSlipMargin = 28;

}  // namespace

// Building the query can raise, and this method has no error return. Both a failed query and a
// failed listener therefore reach the caller as a feed with an empty list and the error set, so
// error must be looked at before slips.
kit::BroadcastStream<SalarySlipsFeed> PayrollFirestoreService::watchSlips(const QString& schoolId) const {
  kit::BroadcastStream<SalarySlipsFeed> stream;
  auto publish = stream.sink();
  std::optional<cloud::Query> slips;
  try {
    slips = m_db.collection(schoolDocumentPath(schoolId) + QStringLiteral("/salary_slips"))
                .orderBy(QStringLiteral("generatedAt"), true);
  } catch (const std::exception& e) {
    const QString message = QString::fromUtf8(e.what());
    // The message is published from the hook rather than here, since the caller has not yet
    // received the stream and could not be listening to it.
    stream.setHooks([publish, message] { publish(SalarySlipsFeed{{}, message}); }, {});
    return stream;
  }
  // Shared by both hooks: the first stores the registration, the second removes it. With separate
  // copies the second would remove an empty one and the Firestore listener would go on.
  auto registration = std::make_shared<cloud::ListenerRegistration>();
  stream.setHooks(
      [query = *slips, registration, publish] {
        *registration = query.snapshots(
            [publish](const cloud::QuerySnapshot& snap) {
              SalarySlipsFeed feed;
              for (const cloud::DocumentSnapshot& doc : snap.docs())
                feed.slips << SalarySlip::fromFirestore(doc.id(), doc.data());
              publish(feed);
            },
            [publish](const cloud::CloudException& e) {
              publish(SalarySlipsFeed{{}, e.message()});
            });
      },
      [registration] { registration->remove(); });
  return stream;
}

// Checks the amounts in the order of the table and stops at the first fault, so the text names one
// field even when several are below zero.
std::optional<QString> PayrollFirestoreService::refusedStructure(const SalaryStructure& structure) {
  const struct {
    double amount;
    const char* english;
    const char* hindi;
  } amounts[] = {{structure.basicSalary, "Basic salary", "मूल वेतन"},
                 {structure.hra, "HRA", "मकान किराया भत्ता (HRA)"},
                 {structure.transportAllowance, "Transport allowance", "यात्रा भत्ता"},
                 {structure.otherAllowances, "Other allowances", "अन्य भत्ते"},
                 {structure.pfDeduction, "PF deduction", "PF कटौती"},
                 {structure.taxDeduction, "Tax deduction", "कर कटौती"}};
  for (const auto& a : amounts) {
    // Written as "not at least 0" instead of "below 0" so that NaN, which fails every comparison,
    // is refused too.
    if (!(a.amount >= 0))
      return ::tr(QString::fromUtf8(a.english) + QStringLiteral(" cannot be below ₹0"),
                  QString::fromUtf8(a.hindi) + QStringLiteral(" ₹0 से कम नहीं हो सकता"));
  }
  return std::nullopt;
}

std::optional<QString> PayrollFirestoreService::refusedSlip(const SalaryStructure& structure, double bonus) {
  if (std::optional<QString> refused = refusedStructure(structure)) return refused;
  if (!(bonus >= 0)) return ::tr("Bonus cannot be below ₹0", "बोनस ₹0 से कम नहीं हो सकता");
  // Compared in whole paise, because sums of rupees held as doubles can be off by a tiny fraction
  // and tip a slip whose deductions exactly equal the pay.
  const qint64 pay = kit::paiseOf(structure.basicSalary) + kit::paiseOf(structure.hra) +
                     kit::paiseOf(structure.transportAllowance) + kit::paiseOf(structure.otherAllowances) +
                     kit::paiseOf(bonus);
  const qint64 deductions = kit::paiseOf(structure.pfDeduction) + kit::paiseOf(structure.taxDeduction);
  // Basic 20000 and bonus 500 make a pay of 2050000 paise; PF 1800 and tax 19000 make deductions
  // of 2080000, so the slip is refused. Deductions equal to the pay pass and give a net pay of 0.
  if (deductions > pay) {
    const QString d = amountText(kit::rupeesOf(deductions));
    const QString p = amountText(kit::rupeesOf(pay));
    return ::tr(QStringLiteral("Net pay cannot be below ₹0: deductions ") + d +
                    QStringLiteral(" are more than the pay ") + p,
                QStringLiteral("शुद्ध वेतन ₹0 से कम नहीं हो सकता: कटौती ") + d + QStringLiteral(" वेतन ") + p +
                    QStringLiteral(" से ज़्यादा है"));
  }
  return std::nullopt;
}

// Any id already in the structure is ignored: the document gets a fresh one, so earlier structures
// stay stored as they were and latestStructure picks among them.
QCoro::Task<QString> PayrollFirestoreService::saveStructure(SalaryStructure structure) {
  if (const std::optional<QString> refused = refusedStructure(structure))
    throw std::invalid_argument(refused->toStdString());
  const cloud::DocumentReference ref =
      m_db.collection(schoolDocumentPath(structure.schoolId) + QStringLiteral("/salary_structures")).doc();
  co_await ref.set(structure.toFirestore(), cloud::SetOptions::merged());
  co_return ref.id();
}

QCoro::Task<std::optional<SalaryStructure>> PayrollFirestoreService::latestStructure(QString schoolId,
                                                                                     QString staffId) {
  const cloud::Query query = m_db.collection(schoolDocumentPath(schoolId) + QStringLiteral("/salary_structures"))
                                 .whereEqualTo(QStringLiteral("staffId"), staffId);
  const cloud::QuerySnapshot found = co_await query.get();
  std::optional<SalaryStructure> latest;
  qint64 latestAt = 0;
  // The newest is found here by walking the staff member's documents. One without a readable
  // "updatedAt" counts as 0 and so loses to a dated one, but is still returned when nothing better
  // exists. On equal times the later document in the result wins.
  for (const cloud::DocumentSnapshot& doc : found.docs()) {
    const std::optional<cloud::Timestamp> at = doc.data().value(QStringLiteral("updatedAt")).toTimestamp();
    const qint64 micros = at ? at->micros : 0;
    if (latest && micros < latestAt) continue;
    latest = SalaryStructure::fromFirestore(doc.id(), doc.data());
    latestAt = micros;
  }
  co_return latest;
}

// Basic 20000, allowances 3000 + 1000 + 500, bonus 1000, PF 1800 and tax 700 give allowances of
// 4500, deductions of 2500 and a net pay of 23000. The refusal check comes first, so the net pay
// computed below cannot be negative.
QCoro::Task<SalarySlip> PayrollFirestoreService::generateMonthlySlip(QString monthKey,
                                                                     SalaryStructure structure,
                                                                     double bonus) {
  if (const std::optional<QString> refused = refusedSlip(structure, bonus))
    throw std::invalid_argument(refused->toStdString());
  const qint64 basic = kit::paiseOf(structure.basicSalary);
  const qint64 allowances = kit::paiseOf(structure.hra) + kit::paiseOf(structure.transportAllowance) +
                            kit::paiseOf(structure.otherAllowances);
  const qint64 bonusPaise = kit::paiseOf(bonus);
  const qint64 deductions = kit::paiseOf(structure.pfDeduction) + kit::paiseOf(structure.taxDeduction);
  SalarySlip slip;
  slip.schoolId = structure.schoolId;
  slip.staffId = structure.staffId;
  slip.staffName = structure.staffName;
  slip.monthYear = monthKey;
  slip.basicSalary = kit::rupeesOf(basic);
  slip.allowances = kit::rupeesOf(allowances);
  slip.bonus = kit::rupeesOf(bonusPaise);
  slip.deductions = kit::rupeesOf(deductions);
  slip.netPay = kit::rupeesOf(basic + allowances + bonusPaise - deductions);
  slip.generatedAt = kit::LocalDateTime::now();
  slip.sentToStaff = false;
  // The same map is written and then read back into the result, so the caller gets the slip as a
  // later read of these fields would build it, without another fetch.
  const cloud::Map stored = slip.toFirestore();
  const cloud::DocumentReference ref =
      co_await m_db.collection(schoolDocumentPath(structure.schoolId) + QStringLiteral("/salary_slips")).add(stored);
  co_return SalarySlip::fromFirestore(ref.id(), stored);
}

// Works in a fixed order: the document must exist, then the notice goes out, then the slip is
// marked. Marking first would show a slip as sent although the notice could still fail. The notice
// uses the month, name and net pay of the slip passed in; the stored copy is only checked for
// existence.
QCoro::Task<SendMessageResult> PayrollFirestoreService::sendSlipToStaff(QString schoolId, SalarySlip slip) {
  const QString path = schoolDocumentPath(schoolId) + QStringLiteral("/salary_slips/") + slip.id;
  // No notice for a slip that was removed meanwhile: it would name a slip the staff member cannot get.
  const cloud::DocumentSnapshot stored = co_await m_db.doc(path).get();
  if (!stored.exists()) {
    throw std::runtime_error(::tr("This salary slip no longer exists; no notice was sent.",
                                  "यह वेतन पर्ची अब मौजूद नहीं है; कोई सूचना नहीं भेजी गई।")
                                 .toStdString());
  }
  const SendMessageResult result = co_await m_communication.sendSalarySlip(
      slip.monthYear, schoolId, slip.staffId, slip.staffName, slip.netPay);
  // A notice nobody received leaves the slip to be sent again.
  if (result.sent > 0) {
    // GCC 12 does not compile a braced list inside an awaited expression.
    const cloud::Map sent{{"sentToStaff", true}};
    co_await m_db.doc(path).update(sent);
  }
  co_return result;
}

// A record without a salary gives a basic pay of 0, which refusedStructure accepts.
SalaryStructure PayrollFirestoreService::structureFor(const StaffProfile& staff, const QString& schoolId) {
  return SalaryStructure{.id = {},
                         .schoolId = schoolId,
                         .staffId = staff.id,
                         .staffName = staff.name,
                         .basicSalary = staff.salary.value_or(0)};
}

// The slip's own id is not part of the name, so two slips of one staff member for the same month
// share a file name.
QString PayrollFirestoreService::slipFileName(const SalarySlip& slip) {
  return kit::sanitizeFileName(QStringLiteral("salary_") + slip.staffId + QStringLiteral("_") +
                               slip.monthYear + QStringLiteral(".pdf"));
}

QString PayrollFirestoreService::amountText(double amount) {
  return QStringLiteral("₹") + kit::fixed(amount, 2);
}

// Lays the page out from top to bottom with y as the cursor: each helper draws at y and moves it
// on, so the order of the calls below is the order on the page.
QByteArray PayrollFirestoreService::drawSlip(const QString& title, const QString& schoolName,
                                             const SalarySlip& slip) {
  PdfDocument pdf;
  pdf.addPage(PdfPageSize::a5);
  const double width = PdfPageSize::a5.width() - 2 * kSlipMargin;
  double y = kSlipMargin;
  const PdfTextStyle plain = PdfFontService::textStyle(false);
  const PdfTextStyle bold = PdfFontService::textStyle(true);
  const auto line = [&](const QString& text, const PdfTextStyle& style, Qt::Alignment align = Qt::AlignLeft) {
    y += pdf.drawText(QRectF(kSlipMargin, y, width, 0), text, style, {.alignment = align | Qt::AlignTop});
    y += 4;
  };
  const auto divider = [&] {
    y += 4;
    pdf.drawLine({kSlipMargin, y}, {kSlipMargin + width, y});
    y += 8;
  };
  const auto row = [&](const QString& label, double amount, const PdfTextStyle& style) {
    // Label and amount share one box, aligned to opposite edges. Only the label may wrap, so its
    // height decides where the next row starts.
    const QRectF box(kSlipMargin, y, width, 0);
    const double height = pdf.drawText(box, label, style, {.alignment = Qt::AlignLeft | Qt::AlignTop});
    pdf.drawText(box, amountText(amount), style, {.alignment = Qt::AlignRight | Qt::AlignTop, .wrap = false});
    y += height + 6;
  };
  line(title, PdfFontService::textStyle(true, std::nullopt, 14), Qt::AlignHCenter);
  line(schoolName, plain);
  line(slip.staffName + QStringLiteral(" — ") + slip.monthYear, plain);
  divider();
  row(QStringLiteral("Basic"), slip.basicSalary, plain);
  row(QStringLiteral("Allowances"), slip.allowances, plain);
  if (slip.bonus > 0) row(QStringLiteral("Bonus"), slip.bonus, plain);
  // Negated for display only; the slip holds deductions as a positive amount.
  row(QStringLiteral("Deductions"), -slip.deductions, plain);
  divider();
  row(QStringLiteral("Net Pay"), slip.netPay, bold);
  return pdf.finish();
}

QCoro::Task<QString> PayrollFirestoreService::generateSlipPdf(School school, SalarySlip slip) {
  const QString fileName = slipFileName(slip);
  try {
    co_await PdfFontService::ensureLoaded();
  } catch (const std::exception&) {
    // Logged by the font service; drawing then fails with its "not loaded" error.
  }
  // Translated before the job starts, so the worker thread gets finished text and does not ask for
  // the current language.
  const QString title = ::tr("SALARY SLIP", "वेतन पर्ची");
  // Captures copies, so the job does not depend on this coroutine's variables. An exception is
  // turned into text and returned as the second value; an empty text means the bytes are good.
  auto job = [title, name = school.name, slip]() -> std::pair<QByteArray, QString> {
    try {
      return {drawSlip(title, name, slip), {}};
    } catch (...) {
      return {{}, kit::describeException(std::current_exception())};
    }
  };
  // Drawing runs in Qt's thread pool, and awaiting the future leaves the calling thread free
  // meanwhile.
  QFuture<std::pair<QByteArray, QString>> pending = QtConcurrent::run(job);
  const auto [bytes, error] = co_await pending;
  if (!error.isEmpty()) {
    AppLogger::error(QStringLiteral("Salary slip PDF failed"), kPayrollTag, error);
    throw std::runtime_error(error.toStdString());
  }
  co_return co_await ErpExportService::savePdfBytes(bytes, fileName);
}

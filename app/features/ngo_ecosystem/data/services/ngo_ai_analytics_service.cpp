/*
 * Turns the NGO's figures for the current year into a short written analysis. analyze() gets the
 * figures from the store, asks the online model if there is a usable key, and decodes the reply;
 * without a key, an answer or a reply that decodes, it applies fixed rules to the same figures.
 * The prompt, the decoding and the rules are static and use no member, so each can be run on given
 * input alone. The two sides of the exchange must agree: promptFor spells out the JSON that
 * fromAnswer reads.
 */
#include "features/ngo_ecosystem/data/services/ngo_ai_analytics_service.h"

#include "core/ai/online_model_request.h"
#include "kit/date_time.h"
#include "kit/format.h"
#include "kit/json.h"
#include "kit/money.h"

#include <nlohmann/json.hpp>

// The service keeps references to the store and the model requests, so both must outlive it.
const kit::Provider<NgoAiAnalyticsService> ngoAiAnalyticsServiceProvider{
    "ngoAiAnalyticsServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<NgoAiAnalyticsService>(ref.read(ngoEcosystemServiceProvider),
                                                     ref.read(onlineModelRequestsProvider));
    }};

namespace {

// Above this much left over (in paise: ₹10,000) the analysis suggests where to spend it.
constexpr qint64 kLeftOverWorthPlanning = 10'000 * 100;

// Takes paise, not rupees, and writes no thousands separators: 1250000 paise become "₹12500".
QString insightRupees(qint64 paise) {
  return QStringLiteral("₹") + QString::number(kit::wholeRupeesOf(paise));
}

kit::OrderedMap insightAmounts(const NgoAmounts& amounts) {
  kit::OrderedMap out;
  for (const auto& [name, rupees] : amounts) out.insert(name, rupees);
  return out;
}

// A list of texts; none for anything else. Absent or null is an empty list.
std::optional<QStringList> insightTexts(const kit::OrderedJson& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return QStringList();
  if (!it->is_array()) return std::nullopt;
  QStringList out;
  for (const kit::OrderedJson& item : *it) {
    // One item that is not text rejects the whole list instead of being skipped: ["a", 1] gives
    // none, and fromAnswer then refuses the answer.
    if (!item.is_string()) return std::nullopt;
    out << QString::fromStdString(item.get<std::string>());
  }
  return out;
}

}  // namespace

// The names in the requested JSON must stay the same as those looked up in fromAnswer. A name
// changed on one side alone would read as absent there, which leaves that part empty without
// falling back to the fixed rules.
QString NgoAiAnalyticsService::promptFor(const AnnualTransparencyData& data) {
  const kit::OrderedMap figures{
      {QStringLiteral("year"), data.year},
      {QStringLiteral("totalDonations"), data.totalDonations},
      {QStringLiteral("totalExpenses"), data.totalExpenses},
      {QStringLiteral("csrTotal"), data.csrTotal},
      {QStringLiteral("beneficiaries"), data.beneficiaries},
      {QStringLiteral("schools"), data.schools},
      {QStringLiteral("projectExpenses"), QVariant::fromValue(insightAmounts(data.projectExpenses))},
      {QStringLiteral("schoolImpact"), QVariant::fromValue(insightAmounts(data.schoolImpact))},
  };
  const QString json = QString::fromUtf8(kit::compactJson(kit::toOrderedJson(QVariant::fromValue(figures))));
  return QStringLiteral(
             "Analyze NGO donation and school impact data for rural education in Rajasthan, India.\n") +
         QStringLiteral("Data JSON: ") + json + u'\n' +
         QStringLiteral(
             R"(Respond in JSON only: {"summary":"...","trends":["..."],"recommendations":["..."]})") +
         u'\n' +
         QStringLiteral(
             "Include Hindi terms where helpful. Focus on donation trends, school improvement, student "
             "outcomes.\n");
}

std::optional<NgoAiInsight> NgoAiAnalyticsService::fromAnswer(const QString& answer) {
  // Words around the JSON are cut away: in "ok {} bye" the braces stand at 3 and 4, so 4 - 3 + 1 =
  // 2 characters are parsed. A missing brace gives -1 and ends in the check below.
  const qsizetype open = answer.indexOf(u'{');
  const qsizetype close = answer.lastIndexOf(u'}');
  if (open < 0 || close <= open) return std::nullopt;
  const std::optional<kit::OrderedJson> json = kit::parseJson(answer.mid(open, close - open + 1).toUtf8());
  if (!json || !json->is_object()) return std::nullopt;
  NgoAiInsight insight;
  const auto summary = json->find("summary");
  // An absent or null summary leaves the text empty and still counts as an answer, so "{}" decodes
  // to an empty insight. A summary of another type is refused.
  if (summary != json->end() && !summary->is_null()) {
    if (!summary->is_string()) return std::nullopt;
    insight.summary = QString::fromStdString(summary->get<std::string>());
  }
  const std::optional<QStringList> trends = insightTexts(*json, "trends");
  const std::optional<QStringList> recommendations = insightTexts(*json, "recommendations");
  if (!trends || !recommendations) return std::nullopt;
  insight.trends = *trends;
  insight.recommendations = *recommendations;
  return insight;
}

// Works in whole paise. With ₹50,000 received and ₹20,000 spent the ratio reads 2.50, and the
// ₹30,000 left over exceeds the limit, so its suggestion comes first among the recommendations.
// With nothing spent the ratio reads "N/A", which avoids a division by zero.
NgoAiInsight NgoAiAnalyticsService::_fallbackInsight(const AnnualTransparencyData& data) {
  const qint64 donated = kit::paiseOf(data.totalDonations);
  const qint64 spent = kit::paiseOf(data.totalExpenses);
  const qint64 csr = kit::paiseOf(data.csrTotal);
  NgoAiInsight insight;
  insight.summary = QStringLiteral("Year ") + QString::number(data.year) + QStringLiteral(": ") +
                    insightRupees(donated) + QStringLiteral(" received, ") + insightRupees(spent) +
                    QStringLiteral(" utilized across ") + QString::number(data.schools) +
                    QStringLiteral(" schools.");
  // The ratio of the whole-paise sums, so that it never depends on the order the amounts were added in.
  insight.trends << QStringLiteral("Donation-to-expense ratio: ") +
                        (spent > 0 ? kit::fixed(double(donated) / double(spent), 2) : QStringLiteral("N/A"));
  insight.trends << QStringLiteral("CSR contributes ") +
                        (csr > 0 ? insightRupees(csr) : QStringLiteral("0%")) + QStringLiteral(" of funding");
  insight.trends << QString::number(data.beneficiaries) + QStringLiteral(" beneficiaries supported");
  // The comparison is strict: exactly ₹10,000 left over adds no suggestion, and neither does a
  // year that spent more than it received.
  if (donated - spent > kLeftOverWorthPlanning) {
    insight.recommendations << QStringLiteral("Allocate remaining ") + insightRupees(donated - spent) +
                                   QStringLiteral(" to Smart Classroom projects");
  }
  // Added whatever the figures are, so an insight made here has at least three recommendations.
  insight.recommendations << QStringLiteral("Increase girls education scholarship sponsorships")
                          << QStringLiteral("Publish monthly gallery updates to boost donor trust")
                          << QStringLiteral("Target CSR partnerships for library development");
  return insight;
}

QCoro::Task<NgoAiInsight> NgoAiAnalyticsService::analyze() {
  // Read first because both outcomes need the figures. The service must stay alive until the task
  // ends, as m_model is used after this wait.
  const AnnualTransparencyData data = co_await m_store.buildAnnualData(kit::LocalDateTime::now().year());
  const std::optional<QString> key = co_await m_model.usableKey();
  if (!key) co_return _fallbackInsight(data);
  OnlineModelRequests::Ask ask{.systemInstruction = {}, .text = promptFor(data)};
  const std::optional<QString> answer = co_await m_model.ask(*key, std::move(ask));
  // No answer is passed on as an empty text, which has no brace and so decodes to none. The one
  // check below thus covers a missing answer as well as an unusable one.
  const std::optional<NgoAiInsight> insight = fromAnswer(answer.value_or(QString()));
  if (!insight) co_return _fallbackInsight(data);
  co_return *insight;
}

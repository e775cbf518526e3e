/*
 * Sums a school's device consumption and turns it into a summary, tips and a list of heavy users.
 * analyze takes one delivery of the live device list, adds up totals in memory and asks the online
 * model with them; fromAnswer then reads the reply. The figures computed locally travel along the
 * whole way, because they fill the gaps when the model is unavailable or its reply is incomplete.
 */
#include "features/smart_campus/data/energy_ai_service.h"

#include "core/ai/online_model_request.h"
#include "features/smart_campus/data/smart_campus_firestore_service.h"
#include "kit/async.h"
#include "kit/format.h"
#include "kit/json.h"

#include <stdexcept>

const kit::Provider<EnergyAiService> energyAiServiceProvider{"energyAiServiceProvider", [](kit::Ref& ref) {
                                                               return std::make_shared<EnergyAiService>(
                                                                   ref.read(smartCampusFirestoreServiceProvider),
                                                                   ref.read(onlineModelRequestsProvider));
                                                             }};

namespace {

// The first list a live query delivers; the listener ends with it.
template <class T>
QCoro::Task<SmartCampusFeed<T>> energyFirstDelivery(kit::BroadcastStream<SmartCampusFeed<T>> stream) {
  kit::Future<SmartCampusFeed<T>> first;
  // The callback completes its own copy of the future, which stands for the same result as the one
  // awaited below. The subscription needs a name: a temporary would end with this statement,
  // before a later delivery could arrive.
  const kit::Subscription listening = stream.listen([first](const SmartCampusFeed<T>& feed) mutable {
    first.complete(feed);
  });
  SmartCampusFeed<T> feed = co_await first;
  co_return feed;
}

// A list of texts, or none when any entry is not a text.
std::optional<QStringList> energyTexts(const kit::OrderedJson& list) {
  if (!list.is_array()) return std::nullopt;
  QStringList out;
  for (const kit::OrderedJson& item : list) {
    if (!item.is_string()) return std::nullopt;
    out << QString::fromStdString(item.get<std::string>());
  }
  return out;
}

EnergyInsight energyFallback(double total, qsizetype devices, const QStringList& anomalies) {
  return {QStringLiteral("Total daily consumption: ") + kit::fixed(total, 1) + QStringLiteral(" kWh across ") +
              QString::number(devices) + QStringLiteral(" devices."),
          {QStringLiteral("Turn off smart boards after school hours."),
           QStringLiteral("Set AC to 26°C to reduce peak load.")},
          anomalies};
}

}  // namespace

// Reads the reply in two grades. A reply that is no JSON object, or has a member of the wrong
// kind, is given back whole as the summary, without tips and with the local anomalies. A reply
// that merely lacks members keeps what it has and gets defaults for the rest.
EnergyInsight EnergyAiService::fromAnswer(const QString& answer, double total, const QStringList& localAnomalies) {
  QString text = answer;
  text.replace(QStringLiteral("```json"), QString());
  text.replace(QStringLiteral("```"), QString());
  text = text.trimmed();
  // Built from the untouched answer, so the fences removed above are still in this summary.
  const EnergyInsight raw{answer, {}, localAnomalies};
  const std::optional<kit::OrderedJson> json = kit::parseJson(text.toUtf8());
  if (!json || !json->is_object()) return raw;
  EnergyInsight insight;
  // Treats a JSON null like an absent member, so both lead to the default and not to the raw
  // result.
  const auto member = [&json](const char* key) -> const kit::OrderedJson* {
    const auto it = json->find(key);
    return it == json->end() || it->is_null() ? nullptr : &*it;
  };
  if (const kit::OrderedJson* summary = member("summary")) {
    if (!summary->is_string()) return raw;
    insight.summary = QString::fromStdString(summary->get<std::string>());
  } else {
    insight.summary = QStringLiteral("Daily usage: ") + kit::fixed(total, 1) + QStringLiteral(" kWh");
  }
  if (const kit::OrderedJson* suggestions = member("suggestions")) {
    const std::optional<QStringList> tips = energyTexts(*suggestions);
    if (!tips) return raw;
    insight.suggestions = *tips;
  }
  // An empty list from the model counts as an answer and replaces the local anomalies; they are
  // used only when the member is absent or null.
  if (const kit::OrderedJson* anomalies = member("anomalies")) {
    const std::optional<QStringList> found = energyTexts(*anomalies);
    if (!found) return raw;
    insight.anomalies = *found;
  } else {
    insight.anomalies = localAnomalies;
  }
  return insight;
}

QCoro::Task<EnergyInsight> EnergyAiService::analyze(QString schoolId) {
  kit::BroadcastStream<SmartCampusFeed<EnergyDevice>> devices = m_store.watchEnergyDevices(schoolId);
  const SmartCampusFeed<EnergyDevice> feed = co_await energyFirstDelivery(std::move(devices));
  // Checked before the sums, so an unreadable list is not reported as a school with zero
  // consumption.
  if (feed.error) throw std::runtime_error(feed.error->toStdString());

  double total = 0;
  kit::OrderedJson byClassroom = kit::OrderedJson::object();
  QStringList local;
  for (const EnergyDevice& d : feed.items) {
    total += d.dailyKwh;
    const std::string room = d.classroomId.toStdString();
    // Devices of one room add up under its id: 12 and 9.5 in "lab_1" give 21.5. The anomaly test
    // below looks at the single device, so neither of these two is listed although the room
    // exceeds 20.
    const double before = byClassroom.contains(room) ? byClassroom[room].get<double>() : 0.0;
    byClassroom[room] = before + d.dailyKwh;
    if (d.dailyKwh > kAnomalyKwh)
      local << d.name + QStringLiteral(" uses ") + kit::shortestDouble(d.dailyKwh) + QStringLiteral(" kWh/day (high)");
  }

  const std::optional<QString> key = co_await m_model.usableKey();
  if (!key) co_return energyFallback(total, feed.items.size(), local);
  OnlineModelRequests::Ask ask;
  ask.text = QStringLiteral("School energy data: total daily ") + kit::shortestDouble(total) +
             QStringLiteral("kWh, by classroom ") + QString::fromUtf8(kit::compactJson(byClassroom)) +
             QStringLiteral(". Return JSON: ") +
             QStringLiteral(R"({"summary":"one line","suggestions":["tip1","tip2"],"anomalies":[]})");
  const std::optional<QString> answer = co_await m_model.ask(*key, std::move(ask));
  // A request without an answer ends in the same fixed result as a missing key.
  if (!answer) co_return energyFallback(total, feed.items.size(), local);
  co_return fromAnswer(*answer, total, local);
}

/*
 * Keeps a short window of answer times and derives their mean. Recording appends, trims and
 * rewrites the whole stored list, while construction reads it back and accepts it entirely or not
 * at all. Both paths trim with the same helper, so the window is within its limit once either has
 * finished.
 */
#include "features/ai_teacher/data/ai_response_metrics.h"

#include "core/logging/app_logger.h"
#include "kit/box_store.h"
#include "kit/json.h"

#include <QVariant>
#include <QVariantList>

#include <exception>
#include <numeric>
#include <stdexcept>
#include <utility>

const kit::Provider<AiResponseMetrics> aiResponseMetricsProvider{
    QStringLiteral("aiResponseMetricsProvider"),
    [](kit::Ref&) { return std::make_shared<AiResponseMetrics>(); }};

namespace {

const QString kResponseMetricsTag = QStringLiteral("AiResponseMetrics");

// Cuts from the front, where the oldest times stand: of 53 times the first 3 go and the last 50
// stay in order.
void keepNewest(QList<qint64>& times) {
  if (times.size() > AiResponseMetrics::kMaxTimes) times.remove(0, times.size() - AiResponseMetrics::kMaxTimes);
}

}  // namespace

AiResponseMetrics::AiResponseMetrics() {
  _load();
}

void AiResponseMetrics::record(qint64 milliseconds) {
  m_times.append(milliseconds);
  keepNewest(m_times);
  QVariantList stored;
  stored.reserve(m_times.size());
  for (const qint64 t : m_times) stored.append(t);
  try {
    kit::BoxStore::instance()
        .box(QStringLiteral("settings"))
        .put(QString::fromLatin1(kBoxKey), kit::encodeJson(stored));
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("The answer times were not stored: ") + QString::fromUtf8(e.what()),
                       kResponseMetricsTag);
  }
}

double AiResponseMetrics::averageMs() const {
  if (m_times.isEmpty()) return 0;
  // The 0.0 start value makes the sum a double; a plain 0 would add up in int.
  const double sum = std::accumulate(m_times.begin(), m_times.end(), 0.0);
  return sum / static_cast<double>(m_times.size());
}

void AiResponseMetrics::_load() {
  try {
    const QVariant stored =
        kit::BoxStore::instance().box(QStringLiteral("settings")).get(QString::fromLatin1(kBoxKey));
    // Nothing stored yet is the normal first start, so it leaves the list empty without a warning.
    if (!stored.isValid()) return;
    if (stored.typeId() != QMetaType::QString) throw std::runtime_error("the stored times are not a text");
    const std::optional<QVariant> decoded = kit::decodeJson(stored.toString());
    if (!decoded || decoded->typeId() != QMetaType::QVariantList) {
      throw std::runtime_error("the stored times are not a JSON array");
    }
    // Filled aside and moved in only after each element has passed, so an exception leaves m_times
    // empty as constructed.
    QList<qint64> times;
    for (const QVariant& t : decoded->toList()) {
      if (t.typeId() != QMetaType::LongLong) throw std::runtime_error("a stored time is not a whole number");
      times.append(t.toLongLong());
    }
    keepNewest(times);
    m_times = std::move(times);
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("The stored answer times were not read: ") + QString::fromUtf8(e.what()),
                       kResponseMetricsTag);
  }
}

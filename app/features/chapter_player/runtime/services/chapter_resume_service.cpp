/*
 * Stores and reads back the point at which a chapter package was left, one JSON text per package
 * hash. Saving encodes the state and puts it in the box; loading fetches the text, checks its type
 * and decodes it. The decoding helpers throw on a value of the wrong kind, and load turns that
 * into a logged error and an empty result, so a caller sees a broken entry just as it sees a
 * missing one.
 */
#include "features/chapter_player/runtime/services/chapter_resume_service.h"

#include "core/logging/app_logger.h"
#include "kit/box_store.h"
#include "kit/json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <stdexcept>

namespace {

const QString kResumeTag = QStringLiteral("ChapterResumeService");

kit::Box& resumeBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

// A number of the stored object, cut to a whole one; `fallback` when the key is missing or null.
qint64 storedWhole(const kit::OrderedJson& object, const char* key, qint64 fallback) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return fallback;
  if (!it->is_number()) throw std::runtime_error(std::string("\"") + key + "\" is not a number");
  if (it->is_number_float()) {
    const double v = it->get<double>();
    // Written as a negated test so that NaN is refused too. Below 9.0e15 a double still holds
    // whole numbers exactly and the cast cannot overflow; the cast cuts toward zero, so 12.9 gives
    // 12 and -12.9 gives -12.
    if (!(std::abs(v) < 9.0e15)) throw std::runtime_error(std::string("\"") + key + "\" is out of range");
    return static_cast<qint64>(v);
  }
  // Without this check an unsigned value above the signed maximum would come out of the conversion
  // below as a negative number.
  if (it->is_number_unsigned() && it->get<quint64>() > static_cast<quint64>(INT64_MAX)) {
    throw std::runtime_error(std::string("\"") + key + "\" is out of range");
  }
  return it->get<qint64>();
}

int storedInt(const kit::OrderedJson& object, const char* key, int fallback) {
  // Values too large for an int are clamped, not refused: 3000000000 becomes 2147483647. A value
  // that is not a number still throws.
  return static_cast<int>(std::clamp<qint64>(storedWhole(object, key, fallback), INT32_MIN, INT32_MAX));
}

}  // namespace

QString ChapterResumeService::_key(const QString& sha256) {
  return QString::fromLatin1(kKeyPrefix) + sha256;
}

QString ChapterResumeService::encode(const ChapterResumeState& state) {
  kit::OrderedJson json = kit::OrderedJson::object();
  json["sentenceIndex"] = state.sentenceIndex;
  json["positionMs"] = state.positionMs;
  json["page"] = state.page;
  // A missing word is written as null, which decode reads the same way as an absent key.
  json["wordId"] = state.wordId ? kit::OrderedJson(state.wordId->toStdString()) : kit::OrderedJson(nullptr);
  // Only the instant is kept, in milliseconds since the epoch, not the time zone; decode gives it
  // back in local time.
  json["lastOpen"] = state.lastOpen.toMSecsSinceEpoch();
  return QString::fromUtf8(kit::compactJson(json));
}

ChapterResumeState ChapterResumeService::decode(const QString& text) {
  const std::optional<kit::OrderedJson> json = kit::parseJson(text.toUtf8());
  if (!json || !json->is_object()) throw std::runtime_error("the resume point is not a JSON object");
  ChapterResumeState state;
  state.sentenceIndex = storedInt(*json, "sentenceIndex", 0);
  state.positionMs = storedWhole(*json, "positionMs", 0);
  // The fallback is 1 and not 0 because pages count from 1.
  state.page = storedInt(*json, "page", 1);
  const auto word = json->find("wordId");
  if (word != json->end() && !word->is_null()) {
    if (!word->is_string()) throw std::runtime_error("\"wordId\" is not a text");
    state.wordId = QString::fromStdString(word->get<std::string>());
  }
  state.lastOpen = QDateTime::fromMSecsSinceEpoch(storedWhole(*json, "lastOpen", 0));
  return state;
}

void ChapterResumeService::save(const QString& sha256, const ChapterResumeState& state) {
  try {
    resumeBox().put(_key(sha256), encode(state));
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Resume save failed"), kResumeTag, QString::fromUtf8(e.what()));
  }
}

std::optional<ChapterResumeState> ChapterResumeService::load(const QString& sha256) const {
  try {
    const QVariant stored = resumeBox().get(_key(sha256));
    // No entry is the normal case for a chapter not opened before, so it returns without a log
    // line. An entry of another type throws into the handler below.
    if (!stored.isValid() || stored.isNull()) return std::nullopt;
    if (stored.typeId() != QMetaType::QString) throw std::runtime_error("the resume point is not a text");
    ChapterResumeState state = decode(stored.toString());
    AppLogger::info(QStringLiteral("Resume: sentence %1, page %2").arg(state.sentenceIndex).arg(state.page),
                    kResumeTag);
    return state;
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Resume load failed"), kResumeTag, QString::fromUtf8(e.what()));
    // The unreadable entry is left in the box; the next save for this hash overwrites it.
    return std::nullopt;
  }
}

void ChapterResumeService::clear(const QString& sha256) {
  try {
    // Unlike save and load, this drops a failure without logging it, whatever type is thrown.
    resumeBox().remove(_key(sha256));
  } catch (...) {
    // A resume point that cannot be removed is found again next time: nothing worse.
  }
}

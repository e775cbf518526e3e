/*
 * Carries reads, queries, commits and transactions to Firestore's REST service and keeps the local
 * copy in step. The functions in `rest` translate between document types and JSON, and
 * PendingWrites stores its entries in that same form. Reads from the service flush the queue first
 * and, where the source allows, fall back to the local copy on "unavailable". A commit goes out at
 * once or through _queue, which waits in m_waiters until _flushRun has dealt with its entry.
 * m_flushing lets callers share one flush, and m_retry holds the timer for the next attempt.
 */
#include "cloud/rest/rest_document_backend.h"

#include "cloud/auth.h"
#include "cloud/cloud_exception.h"

#include "kit/clock.h"

#include <QCoreApplication>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace cloud {

using codec::Json;

namespace rest {

namespace {

std::string s(const QString& q) {
  return q.toStdString();
}
QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// Read in both directions, by encodeFilter and decodeFilter. An Op that can reach a field filter
// needs its row here, since encodeFilter uses the row it finds without a test.
const std::vector<std::pair<Op, const char*>> kOps = {
    {Op::Equal, "EQUAL"},
    {Op::NotEqual, "NOT_EQUAL"},
    {Op::Less, "LESS_THAN"},
    {Op::LessOrEqual, "LESS_THAN_OR_EQUAL"},
    {Op::Greater, "GREATER_THAN"},
    {Op::GreaterOrEqual, "GREATER_THAN_OR_EQUAL"},
    {Op::ArrayContains, "ARRAY_CONTAINS"},
    {Op::ArrayContainsAny, "ARRAY_CONTAINS_ANY"},
    {Op::In, "IN"},
    {Op::NotIn, "NOT_IN"},
};

QString nameOf(const QString& path, const QString& root) {
  return root + QLatin1Char('/') + path;
}

// Undoes nameOf: with the root "projects/p/databases/(default)/documents", the name that goes on
// with "/users/a" gives "users/a". The slash belongs to the prefix, so a longer root that merely
// begins alike does not match.
QString pathOf(const QString& name, const QString& root) {
  const QString prefix = root + QLatin1Char('/');
  if (!name.startsWith(prefix)) {
    throw CloudException(QStringLiteral("internal"),
                         QStringLiteral("The server named a document outside the database: %1").arg(name));
  }
  return name.mid(prefix.size());
}

Json encodeFilter(const Filter& f, const QString& root) {
  const Json field{{"fieldPath", s(f.field.canonical())}};
  const bool nan = f.value.type() == Value::Type::Double && std::isnan(f.value.toDouble());
  // The API compares with null and NaN through unary filters, not through a value: "equal to null"
  // becomes IS_NULL and "not equal to NaN" becomes IS_NOT_NAN. Other operators keep the ordinary
  // form even with such a value.
  if ((f.op == Op::Equal || f.op == Op::NotEqual) && (f.value.isNull() || nan)) {
    const char* op = f.value.isNull() ? (f.op == Op::Equal ? "IS_NULL" : "IS_NOT_NULL")
                                      : (f.op == Op::Equal ? "IS_NAN" : "IS_NOT_NAN");
    return Json{{"unaryFilter", {{"op", op}, {"field", field}}}};
  }
  const auto op = std::find_if(kOps.begin(), kOps.end(), [&](const auto& p) { return p.first == f.op; });
  return Json{
      {"fieldFilter", {{"field", field}, {"op", op->second}, {"value", codec::toRest(f.value, root)}}}};
}

Filter decodeFilter(const Json& j, const QString& root) {
  if (j.contains("unaryFilter")) {
    const Json& u = j["unaryFilter"];
    const std::string op = u.at("op").get<std::string>();
    Filter f;
    f.field = FieldPath::fromCanonical(q(u.at("field").at("fieldPath").get<std::string>()));
    // Operator and value are both recovered from the one name: IS_NOT_NAN gives NotEqual with NaN,
    // IS_NULL gives Equal with null.
    f.op = (op == "IS_NULL" || op == "IS_NAN") ? Op::Equal : Op::NotEqual;
    f.value = (op == "IS_NULL" || op == "IS_NOT_NULL") ? Value() : Value(std::nan(""));
    return f;
  }
  const Json& ff = j.at("fieldFilter");
  Filter f;
  f.field = FieldPath::fromCanonical(q(ff.at("field").at("fieldPath").get<std::string>()));
  const std::string op = ff.at("op").get<std::string>();
  const auto it = std::find_if(kOps.begin(), kOps.end(), [&](const auto& p) { return op == p.second; });
  if (it == kOps.end()) throwInvalid(QStringLiteral("Unknown filter operator %1").arg(q(op)));
  f.op = it->first;
  f.value = codec::fromRest(ff.at("value"), root);
  return f;
}

// Cursor values belong to the sort orders by position. Where the order is the document id, a plain
// string is completed to a reference: "a" in the collection "users" becomes "users/a". Values
// beyond the list of orders are passed on as they are.
Json encodeCursor(const Bound& b, bool isStart, const QuerySpec& spec, const QString& root) {
  const std::vector<OrderBy> orders = spec.normalizedOrders();
  Json values = Json::array();
  for (size_t i = 0; i < b.values.size(); ++i) {
    Value v = b.values[i];
    if (i < orders.size() && orders[i].field.isDocumentId() && v.isString()) {
      v = Value(Reference{spec.collectionPath() + QLatin1Char('/') + v.toString()});
    }
    values.push_back(codec::toRest(v, root));
  }
  // "before" places the cursor ahead of the values: inclusive at the start, exclusive at the end.
  return Json{{"values", values}, {"before", isStart ? b.inclusive : !b.inclusive}};
}

}  // namespace

Json encodeDocument(const DocumentData& d, const QString& root) {
  return Json{{"name", s(nameOf(d.path, root))},
              {"fields", codec::toRestFields(d.fields, root)},
              {"createTime", s(Timestamp{d.createMicros}.toString())},
              {"updateTime", s(Timestamp{d.updateMicros}.toString())}};
}

// A document without a name is an error, because its path comes from nowhere else. Missing fields
// simply leave the document empty.
DocumentData decodeDocument(const Json& doc, const QString& root) {
  if (!doc.is_object() || !doc.contains("name") || !doc["name"].is_string()) {
    throw CloudException(QStringLiteral("internal"),
                         QStringLiteral("The server sent a document without a name"));
  }
  DocumentData d;
  d.path = pathOf(q(doc["name"].get<std::string>()), root);
  if (doc.contains("fields")) d.fields = codec::fromRestFields(doc["fields"], root);
  // A time that is missing or does not parse counts as 0 and does not fail the document.
  auto time = [&](const char* key) -> qint64 {
    if (!doc.contains(key) || !doc[key].is_string()) return 0;
    const auto t = Timestamp::parse(q(doc[key].get<std::string>()));
    return t ? t->micros : 0;
  };
  d.createMicros = time("createTime");
  d.updateMicros = time("updateTime");
  return d;
}

Json encodeWrite(const Write& w, const QString& root) {
  Json out = Json::object();
  if (w.kind == Write::Kind::Delete) {
    out["delete"] = s(nameOf(w.path, root));
  } else {
    out["update"] = Json{{"name", s(nameOf(w.path, root))}, {"fields", codec::toRestFields(w.fields, root)}};
    // Without a mask the service replaces the whole document. With one it changes just the listed
    // fields, and a listed field that has no value in `fields` is deleted, so an absent mask must
    // stay absent.
    if (w.mask) {
      Json paths = Json::array();
      for (const FieldPath& f : *w.mask) paths.push_back(s(f.canonical()));
      out["updateMask"] = Json{{"fieldPaths", paths}};
    }
    if (!w.transforms.empty()) {
      Json transforms = Json::array();
      for (const FieldTransform& t : w.transforms) {
        Json tj{{"fieldPath", s(t.field.canonical())}};
        switch (t.kind) {
          case Sentinel::Kind::ServerTimestamp: tj["setToServerValue"] = "REQUEST_TIME"; break;
          case Sentinel::Kind::Increment: tj["increment"] = codec::toRest(t.operand, root); break;
          case Sentinel::Kind::ArrayUnion:
            // toRest wraps an array as {"arrayValue": ...}, but the transform takes the inner part
            // alone; decodeWrite puts the wrapper back.
            tj["appendMissingElements"] = codec::toRest(t.operand, root)["arrayValue"];
            break;
          case Sentinel::Kind::ArrayRemove:
            tj["removeAllFromArray"] = codec::toRest(t.operand, root)["arrayValue"];
            break;
          case Sentinel::Kind::Delete: break;
        }
        transforms.push_back(tj);
      }
      out["updateTransforms"] = transforms;
    }
  }
  if (w.precondition != Write::Precondition::None) {
    out["currentDocument"] = Json{{"exists", w.precondition == Write::Precondition::MustExist}};
  }
  return out;
}

// Must read what encodeWrite produces, since queued entries are stored in that form and read again
// after a restart. A missing key or a wrong type throws, which PendingWrites::_decode takes as an
// unreadable entry.
Write decodeWrite(const Json& j, const QString& root) {
  Write w;
  if (j.contains("delete")) {
    w.kind = Write::Kind::Delete;
    w.path = pathOf(q(j["delete"].get<std::string>()), root);
  } else {
    const Json& u = j.at("update");
    w.path = pathOf(q(u.at("name").get<std::string>()), root);
    if (u.contains("fields")) w.fields = codec::fromRestFields(u["fields"], root);
    if (j.contains("updateMask")) {
      std::vector<FieldPath> mask;
      for (const Json& p : j["updateMask"].value("fieldPaths", Json::array()))
        mask.push_back(FieldPath::fromCanonical(q(p.get<std::string>())));
      w.mask = mask;
    }
    for (const Json& t : j.value("updateTransforms", Json::array())) {
      FieldTransform ft;
      ft.field = FieldPath::fromCanonical(q(t.at("fieldPath").get<std::string>()));
      if (t.contains("setToServerValue")) {
        ft.kind = Sentinel::Kind::ServerTimestamp;
      } else if (t.contains("increment")) {
        ft.kind = Sentinel::Kind::Increment;
        ft.operand = codec::fromRest(t["increment"], root);
      } else if (t.contains("appendMissingElements")) {
        ft.kind = Sentinel::Kind::ArrayUnion;
        ft.operand = codec::fromRest(Json{{"arrayValue", t["appendMissingElements"]}}, root);
      } else if (t.contains("removeAllFromArray")) {
        ft.kind = Sentinel::Kind::ArrayRemove;
        ft.operand = codec::fromRest(Json{{"arrayValue", t["removeAllFromArray"]}}, root);
      } else {
        throwInvalid(QStringLiteral("Unknown field transform"));
      }
      w.transforms.push_back(ft);
    }
  }
  if (j.contains("currentDocument") && j["currentDocument"].contains("exists")) {
    w.precondition = j["currentDocument"]["exists"].get<bool>() ? Write::Precondition::MustExist
                                                                : Write::Precondition::MustNotExist;
  }
  return w;
}

// The result does not say that a limit-to-last query was turned round, so the caller has to
// reverse the answer. For ages 1 to 5 in ascending order and the last 2, the service is asked for
// descending order with limit 2 and sends 5, 4; _serverQuery makes that 4, 5.
Json encodeQuery(const QuerySpec& spec, const QString& root) {
  QuerySpec qs = spec;
  if (qs.limitToLast) {
    // The API has no limit-to-last: ask in reverse order and reverse the answer.
    std::vector<OrderBy> flipped = qs.normalizedOrders();
    for (OrderBy& o : flipped) o.descending = !o.descending;
    qs.orders = flipped;
    // In reverse order the old end comes first, so the bounds trade places. Each keeps its own
    // `inclusive`, and encodeCursor works out "before" from the new position.
    std::optional<Bound> start = qs.end, end = qs.start;
    qs.start = start;
    qs.end = end;
  }
  Json sq = Json::object();
  // The service reads a selector without a collection id as every collection (a kindless query).
  Json from = Json::object();
  if (!qs.collectionId.isEmpty()) from["collectionId"] = s(qs.collectionId);
  from["allDescendants"] = qs.allDescendants;
  sq["from"] = Json::array({from});
  // A single filter goes out bare and two or more are joined under AND; with none, "where" is left
  // out.
  if (qs.filters.size() == 1) {
    sq["where"] = encodeFilter(qs.filters.front(), root);
  } else if (qs.filters.size() > 1) {
    Json filters = Json::array();
    for (const Filter& f : qs.filters) filters.push_back(encodeFilter(f, root));
    sq["where"] = Json{{"compositeFilter", {{"op", "AND"}, {"filters", filters}}}};
  }
  Json orders = Json::array();
  // The normalized orders are spelled out because encodeCursor matches its values against the same
  // list; the two must agree in length and sequence.
  for (const OrderBy& o : qs.normalizedOrders()) {
    orders.push_back(Json{{"field", {{"fieldPath", s(o.field.canonical())}}},
                          {"direction", o.descending ? "DESCENDING" : "ASCENDING"}});
  }
  sq["orderBy"] = orders;
  if (qs.start) sq["startAt"] = encodeCursor(*qs.start, true, qs, root);
  if (qs.end) sq["endAt"] = encodeCursor(*qs.end, false, qs, root);
  if (qs.limit) sq["limit"] = *qs.limit;
  return sq;
}

// Reads the query as it was sent: one that encodeQuery turned round comes back with its reversed
// orders and without limitToLast.
QuerySpec decodeQuery(const Json& sq, const QString& parentPath, const QString& root) {
  QuerySpec spec;
  spec.parentPath = parentPath;
  const Json& from = sq.at("from").at(0);
  spec.collectionId = q(from.value("collectionId", std::string()));
  spec.allDescendants = from.value("allDescendants", false);
  if (sq.contains("where")) {
    const Json& w = sq["where"];
    if (w.contains("compositeFilter")) {
      for (const Json& f : w["compositeFilter"].at("filters")) spec.filters.push_back(decodeFilter(f, root));
    } else {
      spec.filters.push_back(decodeFilter(w, root));
    }
  }
  for (const Json& o : sq.value("orderBy", Json::array())) {
    spec.orders.push_back(
        OrderBy{FieldPath::fromCanonical(q(o.at("field").at("fieldPath").get<std::string>())),
                o.value("direction", "ASCENDING") == std::string("DESCENDING")});
  }
  auto cursor = [&](const char* key, bool isStart) -> std::optional<Bound> {
    if (!sq.contains(key)) return std::nullopt;
    Bound b;
    for (const Json& v : sq[key].at("values")) b.values.push_back(codec::fromRest(v, root));
    const bool before = sq[key].value("before", false);
    // Inverts the rule of encodeCursor: "before": true means inclusive at the start and exclusive
    // at the end. A missing "before" counts as false.
    b.inclusive = isStart ? before : !before;
    return b;
  };
  spec.start = cursor("startAt", true);
  spec.end = cursor("endAt", false);
  // The limit may come as a plain number or wrapped in an object: 10 and {"value": 10} both give
  // 10.
  if (sq.contains("limit"))
    spec.limit = sq["limit"].is_object() ? sq["limit"].value("value", 0) : sq["limit"].get<int>();
  return spec;
}

}  // namespace rest

// --- RestDocumentBackend ---

RestDocumentBackend::RestDocumentBackend(HttpClient& http, Auth& auth, const CloudOptions& options,
                                         DocumentStore& cache)
    : m_http(http),
      m_auth(auth),
      m_root(QStringLiteral("projects/%1/databases/(default)/documents").arg(options.projectId)),
      m_apiKey(options.apiKey),
      m_pollMs(options.pollIntervalMs),
      m_retryMs(std::max(1, options.pendingWriteRetryMs)),
      m_cache(cache),
      m_pending(cache, m_root) {
  m_base = options.firestoreEndpoint + QStringLiteral("/v1/") + m_root;
  // Entries from an earlier run have no waiter any more, but they still have to go out without a
  // new commit to prompt them.
  if (!m_pending.empty()) _scheduleRetry();
}

RestDocumentBackend::~RestDocumentBackend() {
  // The writes stay queued on disk and go out after the next start; only the waiting ends.
  const CloudException closed(QStringLiteral("unavailable"),
                              QStringLiteral("The client closed before the service took this write; it "
                                             "stays queued and is sent after the next start"));
  for (auto& [id, done] : m_waiters) done.fail(std::make_exception_ptr(closed));
}

namespace {
CloudException unreachableWithQueue() {
  return CloudException(
      QStringLiteral("unavailable"),
      QStringLiteral("The service cannot be reached; writes made meanwhile wait to be sent"));
}

// Names each document once, in order of first appearance: writes to a, b and a give a, b.
std::vector<QString> pathsOf(const std::vector<Write>& writes) {
  std::vector<QString> out;
  for (const Write& w : writes) {
    if (std::find(out.begin(), out.end(), w.path) == out.end()) out.push_back(w.path);
  }
  return out;
}
}  // namespace

// Returns only for status 200; any other status throws with the code and message taken from the
// answer. The request is signed when a user is logged in and otherwise goes out without an
// Authorization header.
QCoro::Task<Json> RestDocumentBackend::_call(QByteArray method, QString suffix, std::optional<Json> body,
                                             QList<std::pair<QString, QString>> query) {
  QUrl url(m_base + suffix);
  QUrlQuery uq;
  if (!m_apiKey.isEmpty()) uq.addQueryItem(QStringLiteral("key"), m_apiKey);
  // Encoded beforehand because QUrlQuery lets a plus sign through as it is, and many servers read
  // that as a space: "a+b" is added as "a%2Bb".
  for (const auto& [k, v] : query) uq.addQueryItem(k, QString::fromLatin1(QUrl::toPercentEncoding(v)));
  url.setQuery(uq);
  QMap<QByteArray, QByteArray> headers;
  if (m_auth.currentUser()) {
    QString token;
    try {
      token = co_await m_auth.idToken();
    } catch (const CloudException& e) {
      // A token that cannot be refreshed for want of a network is the database being unreachable.
      if (e.code() != QLatin1String("network-request-failed")) throw;
      // get(), query(), commit() and _flushRun look for this very code when they decide to use the
      // local copy or to keep a write queued.
      throw CloudException(QStringLiteral("unavailable"),
                           QStringLiteral("The service cannot be reached: %1").arg(e.message()));
    }
    headers.insert("Authorization", "Bearer " + token.toUtf8());
  }
  auto answer_ = co_await m_http.sendJson(method, url, body, headers, FaultInjector::Service::Database,
                                          QStringLiteral("internal"));
  const int status = answer_.first;
  const Json json = std::move(answer_.second);
  if (status != 200) {
    throw CloudException(restStatusCode(json, status), restErrorMessage(json, status), status,
                         QString::fromUtf8(codec::dump(json)));
  }
  co_return json;
}

// Stores what the service says before it answers, in the case of a missing document too. If a
// queued write touches the path, the result is the local copy with that write on top, marked as
// pending.
QCoro::Task<ReadResult> RestDocumentBackend::_serverGet(QString path, TransactionState* tx) {
  QList<std::pair<QString, QString>> query;
  if (tx && !tx->id.isEmpty()) query.append({QStringLiteral("transaction"), QString::fromLatin1(tx->id)});
  try {
    const Json doc = co_await _call(QByteArrayLiteral("GET"), QLatin1Char('/') + path, std::nullopt, query);
    DocumentData d = rest::decodeDocument(doc, m_root);
    m_cache.put(d);
    if (m_pending.touches(path)) {
      // A write queued meanwhile still shows on top of the service's version.
      m_pending.reapply({path});
      co_return ReadResult{m_cache.get(path), false, true};
    }
    co_return ReadResult{std::move(d), false, false};
  } catch (const CloudException& e) {
    // A missing document is an answer, not a failure: control goes on below, where the local copy
    // drops it.
    if (e.code() != QLatin1String("not-found")) throw;
  }
  m_cache.remove(path);
  // A queued write may create the document anew, so it is shown again after the removal.
  if (m_pending.touches(path)) {
    m_pending.reapply({path});
    co_return ReadResult{m_cache.get(path), false, true};
  }
  co_return ReadResult{std::nullopt, false, false};
}

QCoro::Task<ReadResult> RestDocumentBackend::get(QString path, Source source, TransactionState* tx) {
  if (source == Source::Cache && !tx) co_return ReadResult{m_cache.get(path), true, m_pending.touches(path)};
  // Queued writes go first, so that the service's answer already holds them.
  bool flushed = true;
  if (!m_pending.empty()) flushed = co_await _flush();
  if (flushed) {
    try {
      co_return co_await _serverGet(path, tx);
    } catch (const CloudException& e) {
      // The local copy stands in only for an unreachable service, outside a transaction and with
      // the default source. Something like "permission-denied" must reach the caller and not be
      // hidden behind old data.
      if (tx || source != Source::Default || e.code() != QLatin1String("unavailable")) throw;
    }
  } else if (tx || source != Source::Default) {
    throw unreachableWithQueue();
  }
  co_return ReadResult{m_cache.get(path), true, m_pending.touches(path)};
}

QCoro::Task<QueryResult> RestDocumentBackend::_serverQuery(QuerySpec query) {
  // The query is addressed to the parent: "users/a" gives "/users/a:runQuery", while an empty
  // parent asks at the root with ":runQuery".
  const QString parent = query.parentPath.isEmpty() ? QString() : QLatin1Char('/') + query.parentPath;
  const Json answer = co_await _call(QByteArrayLiteral("POST"), parent + QStringLiteral(":runQuery"), [&] {
    return Json{{"structuredQuery", rest::encodeQuery(query, m_root)}};
  }());
  if (!answer.is_array())
    throw CloudException(QStringLiteral("internal"), QStringLiteral("The query answer is not a list"));
  QueryResult r;
  for (const Json& item : answer) {
    // Entries can come without a document, for example one that carries just the read time of an
    // empty result.
    if (item.is_object() && item.contains("document"))
      r.documents.push_back(rest::decodeDocument(item["document"], m_root));
  }
  // Undoes the reversed order in which encodeQuery asked for the last documents.
  if (query.limitToLast) std::reverse(r.documents.begin(), r.documents.end());
  // Keep the local copy in step: store what came back and, for a complete answer, drop what
  // the service no longer has.
  for (const DocumentData& d : r.documents) m_cache.put(d);
  // With a limit or a cursor the answer is a mere window, and a document outside it may well
  // exist, so nothing is dropped then.
  if (!query.limit && !query.start && !query.end) {
    for (const DocumentData& old : m_cache.query(query)) {
      const bool kept = std::any_of(r.documents.begin(), r.documents.end(),
                                    [&](const DocumentData& d) { return d.path == old.path; });
      // A document with a queued write is spared, since the service may not know of it yet.
      if (!kept && !m_pending.touches(old.path)) m_cache.remove(old.path);
    }
  }
  // Writes queued meanwhile still show in the local copy on top of the service's versions.
  std::vector<QString> paths;
  for (const DocumentData& d : r.documents) paths.push_back(d.path);
  r.pendingPaths = m_pending.touched(paths);
  m_pending.reapply(r.pendingPaths);
  co_return r;
}

QCoro::Task<QueryResult> RestDocumentBackend::query(QuerySpec query, Source source) {
  bool flushed = true;
  if (source != Source::Cache && !m_pending.empty()) flushed = co_await _flush();
  if (source != Source::Cache && flushed) {
    try {
      co_return co_await _serverQuery(query);
    } catch (const CloudException& e) {
      // An unreachable service leads on to the local copy for the default source alone;
      // Source::Server has to fail, as its caller asked for the service's own answer.
      if (source != Source::Default || e.code() != QLatin1String("unavailable")) throw;
    }
  } else if (source == Source::Server) {
    throw unreachableWithQueue();
  }
  QueryResult local{m_cache.query(query), true, {}};
  for (const DocumentData& d : local.documents) {
    if (m_pending.touches(d.path)) local.pendingPaths.insert(d.path);
  }
  co_return local;
}

// Reads the documents back in one request. Those found replace the local version and those
// reported missing are dropped.
QCoro::Task<> RestDocumentBackend::_refreshCache(std::vector<QString> paths) {
  Json names = Json::array();
  for (const QString& p : paths) names.push_back((m_root + QLatin1Char('/') + p).toStdString());
  const Json answer = co_await _call(QByteArrayLiteral("POST"), QStringLiteral(":batchGet"), [&] {
    return Json{{"documents", names}};
  }());
  if (!answer.is_array()) co_return;
  for (const Json& item : answer) {
    if (item.contains("found")) {
      m_cache.put(rest::decodeDocument(item["found"], m_root));
    } else if (item.contains("missing") && item["missing"].is_string()) {
      const QString name = QString::fromStdString(item["missing"].get<std::string>());
      // The extra 1 skips the slash between the root and the path.
      m_cache.remove(name.mid(m_root.size() + 1));
    }
  }
}

// Finishes when the service has taken the writes, so a queued commit can wait for a long time
// although the local copy shows it at once. Writes of a transaction are not queued: they go
// straight out, and a failure reaches the caller.
QCoro::Task<> RestDocumentBackend::commit(std::vector<Write> writes, TransactionState* tx) {
  if (tx) {
    co_await _send(std::move(writes), tx);
    co_return;
  }
  // Behind queued writes a new one waits its turn; otherwise it goes at once and is queued
  // only when the service cannot be reached.
  if (m_pending.empty() && !(m_flushing && !m_flushing->isDone())) {
    bool unreachable = false;
    try {
      // A copy is sent, because the writes are needed again for the queue if the service cannot be
      // reached.
      std::vector<Write> attempt = writes;
      co_await _send(std::move(attempt), nullptr);
    } catch (const CloudException& e) {
      if (e.code() != QLatin1String("unavailable")) throw;
      unreachable = true;
    }
    if (!unreachable) co_return;
    _scheduleRetry();
  } else {
    // Posted so that it runs after _queue below has stored the entry. A flush already under way is
    // joined and finds the entry by itself.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive = m_tasks.alive()] {
          if (alive) m_tasks.spawn(_flush(), QStringLiteral("cloud.pending-writes"));
        },
        Qt::QueuedConnection);
  }
  co_await _queue(std::move(writes));
}

QCoro::Task<> RestDocumentBackend::_queue(std::vector<Write> writes) {
  // A document over the size limit throws here, before a waiter exists. Nothing suspends between
  // this and the emplace, so a flush cannot finish the entry before its waiter is known.
  const qint64 id = m_pending.add(writes);
  kit::Future<kit::Unit> done;
  m_waiters.emplace(id, done);
  _localChange(pathsOf(writes));
  co_await done;  // nothing of `this` is touched after this point: the client may be gone
}

// Callers that arrive during a flush share its result, so entries are not sent twice side by side.
// True means that the queue was emptied, false that entries may remain. The local `running` keeps
// the awaited future even if m_flushing is replaced meanwhile.
QCoro::Task<bool> RestDocumentBackend::_flush() {
  if (!m_flushing || m_flushing->isDone()) m_flushing = kit::Future<bool>::fromTask(_flushRun());
  const kit::Future<bool> running = *m_flushing;
  const bool done = co_await running;
  co_return done;
}

// Sends one entry at a time, oldest first, and asks for the first one anew in each round, so
// entries added during a wait are sent too. `alive` is tested after each wait, since the backend
// may have been destroyed.
QCoro::Task<bool> RestDocumentBackend::_flushRun() {
  const kit::Alive alive = m_tasks.alive();
  for (;;) {
    const std::optional<PendingWrites::Entry> entry = m_pending.first();
    if (!entry) co_return true;
    const std::vector<QString> paths = pathsOf(entry->writes);
    std::optional<CloudException> refused;
    try {
      std::vector<Write> writes = entry->writes;
      co_await _send(std::move(writes), nullptr);
    } catch (const CloudException& e) {
      if (!alive) co_return false;
      // An unreachable service keeps the entry at the head for the next attempt. Any other error
      // counts as a refusal and takes it off, or it would block the entries behind it.
      if (e.code() == QLatin1String("unavailable")) {
        _scheduleRetry();
        co_return false;
      }
      refused = e;
    } catch (const std::exception& e) {
      refused = CloudException(QStringLiteral("internal"), QString::fromUtf8(e.what()));
    }
    if (!alive) co_return false;
    // Removed before the reapply below, which would otherwise put this entry's changes on top of
    // the service's version once more.
    m_pending.remove(entry->id);
    if (refused) {
      // The service's own version replaces what the local copy showed of the refused write.
      try {
        co_await _refreshCache(paths);
      } catch (const CloudException&) {
        // The next read of these documents brings them up to date.
      }
      if (!alive) co_return false;
    }
    m_pending.reapply(m_pending.touched(paths));
    const auto waiter = m_waiters.find(entry->id);
    if (waiter != m_waiters.end()) {
      // Taken out of the map first, since completing it may resume the waiting commit, and that
      // may change m_waiters.
      kit::Future<kit::Unit> done = waiter->second;
      m_waiters.erase(waiter);
      if (refused) {
        done.fail(std::make_exception_ptr(*refused));
      } else {
        done.complete(kit::Unit{});
      }
    }
    _localChange(paths);
  }
}

void RestDocumentBackend::_scheduleRetry() {
  // One timer is enough, as a flush works through the whole queue.
  if (m_retry.active()) return;
  const kit::Alive alive = m_tasks.alive();
  m_retry = kit::Clock::instance().singleShot(std::chrono::milliseconds(m_retryMs), [this, alive] {
    if (!alive) return;
    // Started from the event loop: the flush may schedule the next retry on this same handle.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive] {
          if (!alive) return;
          // Cleared before the flush, because _scheduleRetry returns early while this handle
          // counts as active.
          m_retry = kit::TimerHandle();
          m_tasks.spawn(_flush(), QStringLiteral("cloud.pending-writes"));
        },
        Qt::QueuedConnection);
  });
}

// An exception from here means that the service did not confirm the commit; commit() and _flushRun
// build on that when they queue or drop the writes.
QCoro::Task<> RestDocumentBackend::_send(std::vector<Write> writes, TransactionState* tx) {
  Json body = Json::object();
  Json list = Json::array();
  for (const Write& w : writes) list.push_back(rest::encodeWrite(w, m_root));
  body["writes"] = list;
  if (tx && !tx->id.isEmpty()) body["transaction"] = tx->id.toStdString();
  co_await _call(QByteArrayLiteral("POST"), QStringLiteral(":commit"), body);
  // The service took the writes: from here on a failure of the local copy must not report them
  // as refused (a caller would repeat an increment). The copy is mended by the next read.
  std::vector<QString> changed;
  for (const Write& w : writes) {
    // Deletes need no reading back, but a path that is also set in the same commit does: for
    // "delete a, set a" the copy drops a and then fetches its final state.
    if (w.kind != Write::Kind::Delete && std::find(changed.begin(), changed.end(), w.path) == changed.end())
      changed.push_back(w.path);
  }
  bool refreshed = true;
  try {
    // Deletes come first, so that the read-back can restore a document which the same commit wrote
    // as well.
    for (const Write& w : writes) {
      if (w.kind == Write::Kind::Delete) m_cache.remove(w.path);
    }
    // The service computed transforms and times; read them back for the local copy.
    if (!changed.empty()) co_await _refreshCache(changed);
  } catch (...) {
    refreshed = false;
  }
  if (refreshed) co_return;
  // The commit stands; until the next read the local copy shows it as this client sees it.
  std::vector<Write> local;
  for (const Write& w : writes) local.push_back(PendingWrites::localForm(w));
  try {
    m_cache.applyLocally(local);
  } catch (...) {
    // If even that fails, the documents are dropped one by one, so that a failure on one does not
    // keep the others.
    for (const QString& p : pathsOf(writes)) {
      try {
        m_cache.remove(p);
      } catch (...) {
        // A local copy that cannot even drop the document shows the old one until the next read.
      }
    }
  }
}

QCoro::Task<> RestDocumentBackend::beginTransaction(TransactionState& tx) {
  // The state may be used for another attempt, and versions read in the last one must not count in
  // this.
  tx.readVersions.clear();
  // A transaction needs the service, and must see the writes queued before it.
  bool flushed = true;
  if (!m_pending.empty()) flushed = co_await _flush();
  // Unlike a plain read, a transaction has no fallback to the local copy.
  if (!flushed) throw unreachableWithQueue();
  const Json answer = co_await _call(QByteArrayLiteral("POST"), QStringLiteral(":beginTransaction"), [] {
    return Json{{"options", {{"readWrite", Json::object()}}}};
  }());
  if (!answer.contains("transaction") || !answer["transaction"].is_string()) {
    throw CloudException(QStringLiteral("internal"),
                         QStringLiteral("The server did not start a transaction"));
  }
  tx.id = QByteArray::fromStdString(answer["transaction"].get<std::string>());
}

QCoro::Task<> RestDocumentBackend::rollback(TransactionState& tx) {
  if (tx.id.isEmpty()) co_return;
  const QByteArray id = tx.id;
  // Cleared before the call, so that a second rollback does nothing even if this one fails.
  // Without an id no transaction is open, and no request is sent.
  tx.id.clear();
  co_await _call(QByteArrayLiteral("POST"), QStringLiteral(":rollback"), [&] {
    return Json{{"transaction", id.toStdString()}};
  }());
}

}  // namespace cloud

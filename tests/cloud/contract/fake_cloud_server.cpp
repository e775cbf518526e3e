/*
 * Answers the REST calls of a cloud project from memory over a loopback port. The HTTP server
 * passes each request to _handle, which returns a canned answer if one is set and otherwise routes
 * by path to documents, identity, storage or a registered function. Documents live in a
 * DocumentStore over an in-memory SQLite database, while accounts, refresh tokens, open
 * transactions and uploaded objects live in maps. Handlers may simply throw, since _handle turns
 * exceptions into error answers. One counter numbers ids and tokens of every kind, so their
 * numbers are not consecutive within a kind.
 */
#include "fake_cloud_server.h"

#include "cloud/cloud_exception.h"
#include "cloud/crypto_util.h"
#include "cloud/rest/rest_document_backend.h"

namespace lumora::test {

using cloud::HttpRequest;
using cloud::HttpResponse;
using cloud::codec::Json;

namespace {

HttpResponse json(int status, const Json& body) {
  return HttpResponse{status, "application/json; charset=UTF-8", cloud::codec::dump(body), {}, false};
}

// The status number goes both into the HTTP status and into the body, beside the status word.
HttpResponse rpcError(int status, const char* grpcStatus, const QString& message) {
  return json(status, Json{{"error",
                            {{"code", status}, {"message", message.toStdString()}, {"status", grpcStatus}}}});
}

// Two codes share HTTP 409, so a client can tell a conflict from an existing document only by the
// status word. Codes not listed here answer 500.
HttpResponse fromException(const cloud::CloudException& e) {
  const QString c = e.code();
  if (c == "not-found") return rpcError(404, "NOT_FOUND", e.message());
  if (c == "aborted") return rpcError(409, "ABORTED", e.message());
  if (c == "already-exists") return rpcError(409, "ALREADY_EXISTS", e.message());
  if (c == "invalid-argument") return rpcError(400, "INVALID_ARGUMENT", e.message());
  return rpcError(500, "INTERNAL", e.message());
}

// Identity failures all use HTTP 400, and the reason is the message text itself.
HttpResponse identityError(const char* message) {
  return json(400, Json{{"error", {{"code", 400}, {"message", message}, {"errors", Json::array()}}}});
}

// Returns an empty string when the value is no object, the key is absent or the entry is not a
// string, so callers can treat all three as "not given" without catching anything.
std::string str(const Json& j, const char* key) {
  return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

}  // namespace

// The store keeps working on the database it is given here, so the database has to be built first;
// the member order in the class ensures that.
FakeCloudServer::FakeCloudServer()
    : m_db(std::make_unique<kit::sql::Database>(QStringLiteral(":memory:"))),
      m_store(std::make_unique<cloud::DocumentStore>(*m_db)),
      m_http(
          std::make_unique<cloud::LoopbackHttpServer>([this](const HttpRequest& r) { return _handle(r); })) {
  // Listening starts in the body, when the maps used by _handle have been constructed. Port 0 lets
  // the system choose a free port, so clients must ask baseUrl() for the address.
  m_http->listen(0);
}

// The prefix of full document names, without a leading slash:
// projects/demo/databases/(default)/documents.
QString FakeCloudServer::root() const {
  return QStringLiteral("projects/%1/databases/(default)/documents").arg(kProject);
}

HttpResponse FakeCloudServer::_handle(const HttpRequest& r) {
  // Counted before anything else, so canned answers and failed requests are included in
  // requestCount().
  ++m_requests;
  if (m_next) {
    // Copied out first, because the reset below destroys the stored answer. With a count of 2, the
    // first request lowers it to 1 and keeps the answer, and the second lowers it to 0 and clears
    // it.
    HttpResponse out = *m_next;
    if (--m_nextTimes <= 0) m_next.reset();
    return out;
  }
  try {
    const QString docs = QLatin1Char('/') + QStringLiteral("v1/") + root();
    // The handler receives what follows the root, such as "/t/a" for a document or ":commit" for a
    // method.
    if (r.path.startsWith(docs)) return _documents(r, r.path.mid(docs.size()));
    // 13 is the length of "/v1/accounts:", which leaves the bare action, such as "signUp".
    if (r.path.startsWith(QLatin1String("/v1/accounts:"))) return _identity(r, r.path.mid(13));
    if (r.path == QLatin1String("/v1/token")) return _identity(r, QStringLiteral("token"));
    const QString storage = QStringLiteral("/v0/b/%1/o").arg(kBucket);
    if (r.path.startsWith(storage)) return _storage(r, r.path.mid(storage.size()));
    if (r.path.startsWith(QLatin1String("/functions/"))) {
      const auto it = m_functions.find(r.path.mid(11));
      // An HTML body instead of JSON, so the client has to cope with an error it cannot parse.
      if (it == m_functions.end())
        return HttpResponse{404, "text/html", "<html><body>Page not found</body></html>", {}, false};
      const auto body = cloud::codec::parse(r.body);
      // Takes everything after the first space, so "Bearer abc" gives "abc" and a missing header
      // gives an empty string.
      const QString bearer = QString::fromUtf8(r.headers.value("authorization")).section(QLatin1Char(' '), 1);
      return it->second(body && body->contains("data") ? (*body)["data"] : Json(), bearer);
    }
  } catch (const cloud::CloudException& e) {
    return fromException(e);
  } catch (const Json::exception& e) {
    // Reached when a handler asks for a key the body lacks, such as a commit without "writes". It
    // has to stand before the handler for std::exception, its base class, or the answer would be
    // 500.
    return rpcError(400, "INVALID_ARGUMENT", QString::fromUtf8(e.what()));
  } catch (const std::exception& e) {
    // The service's own faults (its database failing, say) answer 500 as the real one does.
    return rpcError(500, "INTERNAL", QString::fromUtf8(e.what()));
  }
  return HttpResponse{404, "text/html", "<html>not found</html>", {}, false};
}

// Serves single reads by GET and the rest by method suffix. Errors thrown by the store or the
// decoders are left to _handle.
HttpResponse FakeCloudServer::_documents(const HttpRequest& r, const QString& rest) {
  const QString root = this->root();
  const std::optional<Json> body = cloud::codec::parse(r.body);
  if (r.method == "GET") {
    const QString path = rest.mid(1);
    const std::optional<cloud::DocumentData> d = m_store->get(path);
    const QString tx = r.query.queryItemValue(QStringLiteral("transaction"), QUrl::FullyDecoded);
    // Notes the version this transaction saw, for the later commit. A missing document is noted as
    // 0 before the 404 is returned, so that the commit also learns about reads that found nothing.
    if (!tx.isEmpty()) m_transactions[tx][path] = d ? d->updateMicros : 0;
    if (!d)
      return rpcError(404, "NOT_FOUND", QStringLiteral("Document \"%1/%2\" not found.").arg(root, path));
    return json(200, cloud::rest::encodeDocument(*d, root));
  }
  if (rest.endsWith(QLatin1String(":runQuery"))) {
    // Cuts the 9 characters of ":runQuery". "/schools/s1:runQuery" becomes "schools/s1", and a
    // query at the root gets an empty parent.
    QString parent = rest.left(rest.size() - 9);
    if (parent.startsWith(QLatin1Char('/'))) parent = parent.mid(1);
    const cloud::QuerySpec q = cloud::rest::decodeQuery(body->at("structuredQuery"), parent, root);
    Json out = Json::array();
    const std::string readTime = cloud::Timestamp::now().toString().toStdString();
    for (const cloud::DocumentData& d : m_store->query(q))
      out.push_back(Json{{"document", cloud::rest::encodeDocument(d, root)}, {"readTime", readTime}});
    // An empty result still sends one element with just a read time, so a client must skip
    // elements that have no "document".
    if (out.empty()) out.push_back(Json{{"readTime", readTime}});
    return json(200, out);
  }
  if (rest == QLatin1String(":beginTransaction")) {
    // Ids are made awkward on purpose. With counter 1 the raw text has 7 bytes, so its base64 form
    // ends in "==", which has to survive being sent as a URL parameter.
    const QString id =
        QString::fromLatin1(QByteArray("tx-" + QByteArray::number(++m_counter) + "+/=").toBase64());
    // Creates an empty entry, so a transaction that reads nothing is still known at commit.
    m_transactions[id];
    return json(200, Json{{"transaction", id.toStdString()}});
  }
  if (rest == QLatin1String(":rollback")) {
    m_transactions.erase(QString::fromStdString(str(*body, "transaction")));
    return json(200, Json::object());
  }
  if (rest == QLatin1String(":batchGet")) {
    Json out = Json::array();
    for (const Json& n : body->at("documents")) {
      // Names arrive in full; the extra 1 drops the slash after the root, leaving a path such as
      // "t/a".
      const QString path = QString::fromStdString(n.get<std::string>()).mid(root.size() + 1);
      const auto d = m_store->get(path);
      if (d) {
        out.push_back(Json{{"found", cloud::rest::encodeDocument(*d, root)}});
      } else {
        out.push_back(Json{{"missing", n}});
      }
    }
    return json(200, out);
  }
  if (rest == QLatin1String(":commit")) {
    std::vector<cloud::Write> writes;
    // All writes are decoded before the transaction is looked up, so a malformed one throws while
    // the transaction is still open and nothing is stored.
    for (const Json& w : body->at("writes")) writes.push_back(cloud::rest::decodeWrite(w, root));
    std::map<QString, qint64> versions;
    const QString tx = QString::fromStdString(str(*body, "transaction"));
    if (!tx.isEmpty()) {
      const auto it = m_transactions.find(tx);
      if (it == m_transactions.end())
        return rpcError(400, "INVALID_ARGUMENT", QStringLiteral("Transaction expired"));
      // The versions are copied before the entry is erased. An id works for one commit only, even
      // if the store then refuses it, so a retry must begin a new transaction. Without a
      // transaction the map stays empty.
      versions = it->second;
      m_transactions.erase(it);
    }
    const cloud::Timestamp t = m_store->commit(writes, versions);
    Json results = Json::array();
    // One result for each write, in the same number, all carrying the single commit time.
    for (size_t i = 0; i < writes.size(); ++i)
      results.push_back(Json{{"updateTime", t.toString().toStdString()}});
    return json(200, Json{{"writeResults", results}, {"commitTime", t.toString().toStdString()}});
  }
  return rpcError(404, "NOT_FOUND", QStringLiteral("unknown method"));
}

// Handles sign-up, sign-in, token refresh and account changes. The key is checked before any
// action, and a body that does not parse counts as an empty object.
HttpResponse FakeCloudServer::_identity(const HttpRequest& r, const QString& action) {
  if (r.query.queryItemValue(QStringLiteral("key")) != QLatin1String("test-key"))
    return identityError("API_KEY_INVALID");
  const Json body = cloud::codec::parse(r.body).value_or(Json::object());
  // Accounts are keyed by lower-case address, so two spellings that differ only in case mean one
  // account.
  const QString email = QString::fromStdString(str(body, "email")).toLower();
  // Issues a new id token and refresh token. The same session is written with snake_case names for
  // the token action and camelCase names for the others. Earlier refresh tokens stay in the map
  // and keep working.
  auto session = [&](const Account& a, bool snake) {
    const QByteArray payload = cloud::crypto::base64Url(cloud::codec::dump(
        Json{{"user_id", a.uid.toStdString()}, {"email", a.email.toStdString()}, {"role", "teacher"}}));
    // Three parts joined by dots, with the user's data in the middle. Base64url contains no dot,
    // so splitting gives the parts back, and the counter makes each token different.
    const std::string id = ("fake." + payload + "." + QByteArray::number(++m_counter)).toStdString();
    const QString refresh = QStringLiteral("refresh-%1").arg(++m_counter);
    m_refresh[refresh] = a.uid;
    if (snake)
      return json(200, Json{{"id_token", id},
                            {"refresh_token", refresh.toStdString()},
                            {"expires_in", "3600"},
                            {"user_id", a.uid.toStdString()}});
    return json(200, Json{{"kind", "identitytoolkit#VerifyPasswordResponse"},
                          {"localId", a.uid.toStdString()},
                          {"email", a.email.toStdString()},
                          {"displayName", a.displayName.toStdString()},
                          {"idToken", id},
                          {"registered", true},
                          {"refreshToken", refresh.toStdString()},
                          {"expiresIn", "3600"}});
  };
  // Finds the account named in the token's middle part. The search is linear because the map is
  // keyed by e-mail, not uid. The pointer refers into m_accounts and is valid until that account
  // is erased.
  auto byToken = [&](const std::string& idToken) -> Account* {
    const QList<QByteArray> parts = QByteArray::fromStdString(idToken).split('.');
    if (parts.size() != 3) return nullptr;
    const auto p = cloud::codec::parse(cloud::crypto::fromBase64Url(parts[1]));
    if (!p) return nullptr;
    for (auto& [k, a] : m_accounts) {
      if (a.uid.toStdString() == str(*p, "user_id")) return &a;
    }
    return nullptr;
  };
  if (action == QLatin1String("signUp")) {
    if (m_accounts.count(email)) return identityError("EMAIL_EXISTS");
    // A missing password reads as empty and is refused here too. An address already in use is
    // reported first.
    if (str(body, "password").size() < 6)
      return identityError("WEAK_PASSWORD : Password should be at least 6 characters");
    Account a{
        QStringLiteral("uid%1").arg(++m_counter), email, QString::fromStdString(str(body, "password")), {}};
    m_accounts[email] = a;
    return session(a, false);
  }
  if (action == QLatin1String("signInWithPassword")) {
    const auto it = m_accounts.find(email);
    if (it == m_accounts.end()) return identityError("EMAIL_NOT_FOUND");
    if (it->second.password.toStdString() != str(body, "password")) return identityError("INVALID_PASSWORD");
    return session(it->second, false);
  }
  if (action == QLatin1String("token")) {
    const auto it = m_refresh.find(QString::fromStdString(str(body, "refresh_token")));
    if (it == m_refresh.end()) return identityError("INVALID_REFRESH_TOKEN");
    // Deleting an account leaves its refresh tokens in the map, so a token can be known while its
    // user is gone; that case gets its own error.
    for (auto& [k, a] : m_accounts) {
      if (a.uid == it->second) return session(a, true);
    }
    return identityError("USER_NOT_FOUND");
  }
  if (action == QLatin1String("update")) {
    Account* a = byToken(str(body, "idToken"));
    if (!a) return identityError("INVALID_ID_TOKEN");
    // Only fields present in the body change, so a new display name leaves the password alone.
    if (body.contains("password")) a->password = QString::fromStdString(str(body, "password"));
    if (body.contains("displayName")) a->displayName = QString::fromStdString(str(body, "displayName"));
    return session(*a, false);
  }
  if (action == QLatin1String("delete")) {
    Account* a = byToken(str(body, "idToken"));
    if (!a) return identityError("INVALID_ID_TOKEN");
    m_accounts.erase(a->email);
    return json(200, Json{{"kind", "identitytoolkit#DeleteAccountResponse"}});
  }
  if (action == QLatin1String("sendOobCode")) {
    if (!m_accounts.count(email)) return identityError("EMAIL_NOT_FOUND");
    return json(200, Json{{"email", email.toStdString()}});
  }
  return identityError("UNKNOWN");
}

HttpResponse FakeCloudServer::_storage(const HttpRequest& r, const QString& rest) {
  // An upload stores the object and then falls through to the lookup below, so its answer is the
  // new object's metadata.
  if (rest.isEmpty() && r.method == "POST") {
    const QString name = r.query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
    Object& o = m_objects[name];
    o.bytes = r.body;
    o.contentType = QString::fromUtf8(r.headers.value("content-type"));
    // Uploading again under the same name replaces the bytes but keeps the token, so download
    // links already handed out still work.
    if (o.token.isEmpty()) o.token = QStringLiteral("token-%1").arg(++m_counter);
  }
  // An upload names its object in the query, other requests in the path after a slash.
  const QString name =
      rest.isEmpty() ? r.query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded) : rest.mid(1);
  const auto it = m_objects.find(name);
  if (it == m_objects.end()) return json(404, Json{{"error", {{"code", 404}, {"message", "Not Found."}}}});
  if (r.method == "DELETE") {
    m_objects.erase(it);
    return HttpResponse{204, "text/plain", {}, {}, false};
  }
  if (r.query.queryItemValue(QStringLiteral("alt")) == QLatin1String("media")) {
    const QString token = r.query.queryItemValue(QStringLiteral("token"));
    // A request without a token is served; one with a different token gets 403.
    if (!token.isEmpty() && token != it->second.token)
      return json(403, Json{{"error", {{"code", 403}, {"message", "Permission denied."}}}});
    return HttpResponse{200, it->second.contentType.toUtf8(), it->second.bytes, {}, false};
  }
  // Metadata for uploads and for reads without alt=media. The size is sent as text, not as a
  // number.
  return json(200, Json{{"name", name.toStdString()},
                        {"bucket", kBucket},
                        {"contentType", it->second.contentType.toStdString()},
                        {"size", std::to_string(it->second.bytes.size())},
                        {"updated", cloud::Timestamp::now().toString().toStdString()},
                        {"downloadTokens", it->second.token.toStdString()}});
}

}  // namespace lumora::test

#pragma once

#include <QString>

#include <optional>

// The address rules of the in-app web page, free of any widget so they can be tested as a table.
namespace in_app_web {

// The address marked for the web site as opened inside the program: "app=1" added to the query, in
// front of any fragment; an address that already holds "app=1" anywhere stays as it is.
QString appUrl(const QString& address);

// Only http and https addresses with a host are ever loaded.
bool isLoadable(const QString& address);

// What a freshly created web view must be told beyond its own first load, given the app address
// opened last in this run (none at first) and the one it opens now.
struct Steering {
  enum class Kind { none, load, script };
  Kind kind = Kind::none;
  QString script;  // for Kind::script
};
Steering steeringFor(const std::optional<QString>& remembered, const QString& appUrl,
                     const QString& siteHost);

// The script that moves a page already showing the web site to another fragment of it, or sends any
// other page to the whole address. Every text enters the script JSON-encoded, so nothing in an
// address can end the string it sits in.
QString steeringScript(const QString& appUrl, const QString& siteHost);

// The host (with ":port" when there is one) of the public web site's address, as a page's
// location.host reports it; empty when the address has no host.
QString siteHostOf(const QString& siteAddress);

}  // namespace in_app_web

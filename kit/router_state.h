#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace kit {

// What a page builder, a redirect hook and the error page learn about the location being shown.
struct RouterState {
  QString uri;              // the whole location, path and query: "/schools/42?tab=2"
  QString path;             // its path: "/schools/42"
  QString matchedLocation;  // the part of the path this route matched ("/schools/42" for ":id"); the
                            // top-level redirect hook gets the whole path
  QString fullPath;         // the patterns of the matched routes joined: "/schools/:id"
  QString name;             // the route's name; empty for unnamed routes and the error page
  QMap<QString, QString> pathParameters;          // decoded, from every matched route of the location
  QMap<QString, QString> queryParameters;         // decoded; a repeated key keeps its last value
  QMap<QString, QStringList> queryParametersAll;  // decoded; every value of every key, in order
  QVariant extra;   // the navigation object; an invalid QVariant when none was given
  QString pageKey;  // tells pages apart: the matched location, with a counter for pushed pages
  QString error;    // why the error page is shown; empty on every other page

  bool isError() const { return !error.isEmpty(); }
  std::optional<QString> pathParameter(const QString& key) const {
    const auto it = pathParameters.constFind(key);
    return it == pathParameters.cend() ? std::nullopt : std::optional<QString>(*it);
  }
  std::optional<QString> queryParameter(const QString& key) const {
    const auto it = queryParameters.constFind(key);
    return it == queryParameters.cend() ? std::nullopt : std::optional<QString>(*it);
  }
};

}  // namespace kit

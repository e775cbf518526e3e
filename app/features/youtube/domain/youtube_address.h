#pragma once

#include <QString>
#include <QUrl>

#include <optional>

struct DeploymentSettings;

// The video site's home address from the settings: an http or https address with a host, without a
// trailing "/"; the site's public home when the setting is anything else.
QString youtubeHomeAddress(const DeploymentSettings& site);

// A text as the value of a query: blanks as "+", every other character outside the unreserved ones
// (letters, digits, "-", ".", "_", "~") as percent escapes of its UTF-8 bytes.
QString youtubeQueryComponent(const QString& text);

// The site's search for `text`: the home address, "/results?search_query=" and the encoded text.
QUrl youtubeSearchAddress(const DeploymentSettings& site, const QString& text);

// What the browser page opens for a typed text: a text naming the site's domain or its short-link
// host is a link, kept when it names a scheme before "://" and given "https://" otherwise, and opened
// only when it is then an http or https address with a host; everything else is searched for. None
// for a blank text.
std::optional<QUrl> youtubeAddressFor(const QString& text, const DeploymentSettings& site);

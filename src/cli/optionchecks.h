#pragma once

#include <QString>
#include <QStringList>

// Checks of single option values that need no page and no engine, made while the
// command line is read so that a mistake costs no browser start.

// Empty when `selector` may be a CSS selector list, else why not ("an unclosed
// '['"). A lexical check only (balanced brackets and quotes, nothing empty
// between commas, no combinator at an end): the page's own engine has the last
// word, but a typing error is found before any page loads.
QString SelectorProblem(const QString& selector);

// The proxy address without a port, or empty: the proxy's own port is needed,
// as no scheme has one a user could rely on.
QString ProxyWithoutPortProblem(const QString& proxy);

// The format (a name of `formats`, upper case) a file name's extension asks for
// ("shot.png" gives "PNG", "a.jpeg" "JPG"), or empty when the extension is no
// known format.
QString FormatOfFileName(const QString& fileName, const QStringList& formats);

// A number for a message, never in exponent notation ("3600000", "0.5").
QString PlainNumber(double value);

// `text` with the password of each address in it left out:
// "http://ann:secret@host/" becomes "http://ann@host/".
QString WithoutPasswords(const QString& text);

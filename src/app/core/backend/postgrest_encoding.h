#pragma once

#include "core/backend/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// How PostgREST request parts are written, as the official client libraries write them.
namespace kavri::backend::postgrest {

using QueryItems = QList<QPair<QString, QString>>;

// Drops blanks outside double quotes from a select string ("*, images(url, sort)" -> "*,images(url,sort)").
QString cleanSelect(const QString &columns);

// Text of a scalar filter value: a string as is, true/false, numbers as JSON writes them
// (5 -> "5", 5.0 -> "5.0"), null -> "null". PostgREST takes everything after "eq." literally, so
// these are not quoted.
QString scalarText(const Json &value);

// The list of an "in" filter, without the parentheses: all-numeric lists bare ("1,2,3"); otherwise
// every element in double quotes with "\" and '"' escaped ("\"a,b\",\"say \\\"hi\\\"\"").
QString inList(const Json &values);

// application/x-www-form-urlencoded, as URLSearchParams writes it: letters, digits and "*-._~" stay,
// a space becomes "+", everything else is %XX of its UTF-8 bytes (so "+" is "%2B", "," is "%2C").
QByteArray formEncode(const QString &text);
QByteArray encodeQuery(const QueryItems &items);

} // namespace kavri::backend::postgrest

/*
 * Turns select lists, filter values and query parameters into the text PostgREST parses. There are
 * two layers: the first quotes values for the filter syntax, and encodeQuery() then form-encodes
 * each finished key and value, so commas and quotes from the first layer travel as %XX.
 */
#include "core/backend/postgrest_encoding.h"

#include <QStringList>

#include <algorithm>

namespace kavri::backend::postgrest {

QString cleanSelect(const QString &columns)
{
    QString out;
    out.reserve(columns.size());
    bool quoted = false;
    for (const QChar c : columns) {
        if (c.isSpace() && !quoted)
            continue;
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        out.append(c);
    }
    return out;
}

QString scalarText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    return jsonText(value);
}

QString inList(const Json &values)
{
    QStringList parts;
    if (!values.is_array())
        return scalarText(values);
    // An empty array counts as numeric and gives an empty string, so the filter becomes "in.()".
    const bool numeric = std::all_of(values.begin(), values.end(),
                                     [](const Json &v) { return v.is_number(); });
    for (const Json &v : values) {
        QString text = scalarText(v);
        if (!numeric) {
            // Backslashes go first; otherwise the one put before a quote would itself be doubled.
            text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
            text.replace(QLatin1Char('"'), QLatin1String("\\\""));
            text = QLatin1Char('"') + text + QLatin1Char('"');
        }
        parts.append(text);
    }
    return parts.join(QLatin1Char(','));
}

QByteArray formEncode(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        // The unsigned value keeps the shift below within 0 to 15: "é" is C3 A9 in UTF-8 and
        // becomes "%C3%A9".
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*'
            || c == '-' || c == '.' || c == '_' || c == '~') {
            out.append(char(c));
        } else if (c == ' ') {
            out.append('+');
        } else {
            out.append('%');
            out.append(hex[c >> 4]);
            out.append(hex[c & 0xF]);
        }
    }
    return out;
}

QByteArray encodeQuery(const QueryItems &items)
{
    QByteArray out;
    for (const auto &[key, value] : items) {
        // Keys may repeat, and their order is kept.
        if (!out.isEmpty())
            out.append('&');
        out.append(formEncode(key));
        out.append('=');
        out.append(formEncode(value));
    }
    return out;
}

} // namespace kavri::backend::postgrest

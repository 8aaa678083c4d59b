/*
 * Turns the text of a row filter into a column, an operator and an operand, and tests JSON rows
 * against them. The parser admits seven operators and fills its output only on success, so the
 * matcher can treat whatever is left at its end as gte. Operands stay text until a row's value
 * shows whether to compare as number or as text.
 */
#include "realtime_filter.h"

#include <QJsonValue>

namespace kavri::devbackend {

namespace {

QString textOf(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // 17 significant digits are enough to keep two different doubles different as text.
    case QJsonValue::Double: return QString::number(v.toDouble(), 'g', 17);
    case QJsonValue::Null: return QStringLiteral("null");
    default: return {};
    }
}

bool sameValue(const QJsonValue &v, const QString &wanted)
{
    if (v.isDouble()) {
        bool ok = false;
        const double d = wanted.toDouble(&ok);
        // Both sides are doubles here, so 1 and 1.0 are equal. An operand that is not a number
        // equals no number.
        return ok && d == v.toDouble();
    }
    return textOf(v) == wanted;
}

// <0, 0, >0; numbers when both sides are numbers, else text.
int compare(const QJsonValue &v, const QString &wanted)
{
    if (v.isDouble()) {
        bool ok = false;
        const double d = wanted.toDouble(&ok);
        if (ok)
            return v.toDouble() < d ? -1 : (v.toDouble() > d ? 1 : 0);
    }
    return QString::compare(textOf(v), wanted);
}

QString unquote(QString s)
{
    s = s.trimmed();
    if (s.size() >= 2 && s.startsWith(u'"') && s.endsWith(u'"'))
        s = s.mid(1, s.size() - 2);
    return s;
}

} // namespace

bool RealtimeFilter::parse(const QString &text, RealtimeFilter *out)
{
    const auto eq = text.indexOf(u'=');
    if (eq <= 0)
        return false;
    const QString column = text.left(eq).trimmed();
    const QString rest = text.mid(eq + 1);
    const auto dot = rest.indexOf(u'.');
    if (column.isEmpty() || dot <= 0)
        return false;
    const QString op = rest.left(dot);
    static const QStringList ops = {QStringLiteral("eq"), QStringLiteral("neq"), QStringLiteral("lt"),
                                    QStringLiteral("lte"), QStringLiteral("gt"), QStringLiteral("gte"),
                                    QStringLiteral("in")};
    if (!ops.contains(op))
        return false;
    RealtimeFilter f;
    f.column = column;
    f.op = op;
    // Only the first dot ends the operator, so price=gte.1.5 keeps 1.5 as its value.
    f.value = rest.mid(dot + 1);
    if (op == u"in") {
        if (!f.value.startsWith(u'(') || !f.value.endsWith(u')'))
            return false;
        for (const auto &item : f.value.mid(1, f.value.size() - 2).split(u','))
            f.values << unquote(item);
    }
    *out = f;
    return true;
}

bool RealtimeFilter::matches(const QJsonObject &row) const
{
    if (!row.contains(column))
        return false;
    const QJsonValue v = row.value(column);
    if (op == u"eq")
        return sameValue(v, value);
    if (op == u"neq")
        return !sameValue(v, value);
    if (op == u"in") {
        for (const auto &candidate : values) {
            if (sameValue(v, candidate))
                return true;
        }
        return false;
    }
    // The ordering operators do not match a null; without this line it would be compared as the
    // text "null".
    if (v.isNull())
        return false;
    const int c = compare(v, value);
    if (op == u"lt")
        return c < 0;
    if (op == u"lte")
        return c <= 0;
    if (op == u"gt")
        return c > 0;
    return c >= 0;  // gte
}

} // namespace kavri::devbackend

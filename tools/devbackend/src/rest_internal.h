#pragma once

#include "http_util.h"

#include <QSet>
#include <QString>

namespace kavri::devbackend::rest {

// Thrown while a request is checked and its SQL built (never inside a transaction).
struct Failure {
    HttpReply reply;
};

// Collects bound values; returns their placeholders.
class Params
{
public:
    QString add(const QString &value)
    {
        m_values << DbValue(value.toUtf8());
        return QStringLiteral("$%1").arg(m_values.size());
    }
    QString add(const QByteArray &value)
    {
        m_values << DbValue(value);
        return QStringLiteral("$%1").arg(m_values.size());
    }
    QString addNull()
    {
        m_values << DbValue();
        return QStringLiteral("$%1").arg(m_values.size());
    }
    const QList<DbValue> &values() const { return m_values; }

private:
    QList<DbValue> m_values;
};

// The Prefer header(s): every comma-separated token.
QSet<QString> preferTokens(const HttpRequest &request);
// The singular media type was asked for.
bool wantsSingular(const HttpRequest &request);
// 406 PGRST116 for a singular request that found `rows` rows.
HttpReply singularError(qint64 rows);

} // namespace kavri::devbackend::rest

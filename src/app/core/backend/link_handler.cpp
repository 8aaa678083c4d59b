/*
 * Sorts a returning link into a sign-in code, a sign-in error or nothing of interest, and decodes
 * the values it carries.
 */
#include "core/backend/link_handler.h"

#include <QUrlQuery>

namespace kavri::backend {

namespace {
QString formValue(const QUrlQuery &query, const QString &key)
{
    // Form encoding writes blanks as "+".
    QString value = query.queryItemValue(key, QUrl::FullyEncoded);
    // Must come before percent-decoding: "a%2Bb+c" becomes "a+b c", whereas the reverse order
    // would lose the real plus.
    value.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(value.toUtf8());
}
} // namespace

ReturningLink classifyLink(const QUrl &link)
{
    ReturningLink result;
    const QUrlQuery query(link);
    // Tested first, so a code wins even if the fragment also reports an error.
    if (query.hasQueryItem(QString::fromLatin1("code"))) {
        result.kind = ReturningLink::Kind::authCode;
        result.code = query.queryItemValue(QString::fromLatin1("code"), QUrl::FullyDecoded);
        return result;
    }
    const QString fragment = link.fragment(QUrl::FullyEncoded);
    if (fragment.contains(QLatin1String("error_description"))) {
        const QUrlQuery params(fragment);
        result.kind = ReturningLink::Kind::authError;
        result.errorDescription = formValue(params, QString::fromLatin1("error_description"));
        result.errorCode = formValue(params, QString::fromLatin1("error_code"));
        // "error=access_denied" without an "error_code" gives errorCode "access_denied".
        if (result.errorCode.isEmpty())
            result.errorCode = formValue(params, QString::fromLatin1("error"));
        // The match above is on plain text, so the parameter may be absent or empty; the whole
        // decoded fragment is then reported.
        if (result.errorDescription.isEmpty())
            result.errorDescription = QUrl::fromPercentEncoding(fragment.toUtf8());
        return result;
    }
    return result;
}

} // namespace kavri::backend

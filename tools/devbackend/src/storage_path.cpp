/*
 * Checks object keys, bucket ids and upload targets before a request is matched to stored data.
 * Decoded and percent-encoded keys share one per-segment check. The encoded form is split, decoded
 * and rejoined, then goes through the plain check as well, which adds the length and slash rules.
 * The upload test works on the raw method and target alone.
 */
#include "storage_path.h"

#include <QByteArray>
#include <QStringList>

namespace kavri::devbackend {

namespace {

// Counted in UTF-16 units, which equals bytes here because the accepted characters are all ASCII.
constexpr qsizetype kMaxKeyLength = 1024;

// The characters the hosted service accepts in object names, minus "/" (the separator) and "?".
bool isAllowedNameChar(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    switch (c) {
    case u'_': case u'!': case u'-': case u'.': case u'*': case u'\'': case u'(': case u')':
    case u' ': case u'&': case u'$': case u'@': case u'=': case u';': case u':': case u'+': case u',':
        return true;
    default:
        return false;
    }
}

bool isValidSegment(const QString &segment)
{
    // The character list allows dots, so the two dot names need their own test; "a..b" passes.
    if (segment.isEmpty() || segment == u"." || segment == u"..")
        return false;
    for (const QChar c : segment) {
        if (!isAllowedNameChar(c.unicode()))
            return false;
    }
    return true;
}

} // namespace

bool isValidObjectKey(const QString &key)
{
    if (key.isEmpty() || key.size() > kMaxKeyLength || key.startsWith(u'/') || key.endsWith(u'/'))
        return false;
    // "a//b" yields an empty middle segment and is refused here, whereas the encoded form drops
    // it.
    const auto segments = key.split(u'/');
    for (const auto &s : segments) {
        if (!isValidSegment(s))
            return false;
    }
    return true;
}

bool objectKeyFromEncodedPath(QByteArrayView encoded, QString *key)
{
    QStringList parts;
    // Splitting comes before decoding, so a decoded "/" stays inside its segment and is refused
    // instead of becoming a separator.
    for (const auto &raw : QByteArray(encoded.data(), encoded.size()).split('/')) {
        if (raw.isEmpty())
            continue;  // leading slashes and "//"
        const QByteArray decoded = QByteArray::fromPercentEncoding(raw);
        // Invalid UTF-8 turns into replacement characters, so converting back no longer gives the
        // same bytes.
        const QString segment = QString::fromUtf8(decoded);
        // Checked after decoding, so "%2e%2e", "%2F", "%5C" and "%00" fail like their plain forms.
        if (segment.toUtf8() != decoded || !isValidSegment(segment))
            return false;
        parts << segment;
    }
    // Input made only of slashes joins to an empty key and fails here. *key is written only on
    // success.
    const QString joined = parts.join(u'/');
    if (!isValidObjectKey(joined))
        return false;
    *key = joined;
    return true;
}

bool isValidBucketId(const QString &bucket)
{
    if (bucket.isEmpty() || bucket.size() > 100 || bucket == u"." || bucket == u"..")
        return false;
    for (const QChar c : bucket) {
        const auto u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
                        || u == u'-' || u == u'_' || u == u'.';
        if (!ok)
            return false;
    }
    return true;
}

bool isStorageUploadTarget(QByteArrayView method, QByteArrayView target)
{
    if (method != "POST" && method != "PUT")
        return false;
    QByteArray path(target.data(), target.size());
    if (const auto scheme = path.indexOf("://"); scheme > 0 && scheme < path.indexOf('/'))
        path = path.mid(path.indexOf('/', scheme + 3));
    path.truncate(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
    QList<QByteArray> segments;
    for (const auto &s : path.split('/')) {
        if (!s.isEmpty())
            segments << QByteArray::fromPercentEncoding(s);
    }
    static const QList<QByteArray> routes = {"sign", "list", "public", "authenticated"};
    // Five segments means at least one key segment after the bucket. "/storage/v1/object/sign/b/k"
    // has "sign" in the bucket's place and is no upload.
    return segments.size() >= 5 && segments[0] == "storage" && segments[1] == "v1" && segments[2] == "object"
           && !routes.contains(segments[3]);
}

} // namespace kavri::devbackend

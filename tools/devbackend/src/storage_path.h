#pragma once

#include <QByteArrayView>
#include <QString>

namespace kavri::devbackend {

// Turns the percent-encoded object path of a storage URL ("uid/a%20b.png") into the object key.
// Leading slashes and empty segments are dropped, as the hosted service does. Fails for anything
// that could leave the bucket's folder or is not a plain file name: ".", "..", backslashes, NUL
// and other control characters, "/" hidden as %2F, "%" itself (double encoding), non-ASCII.
bool objectKeyFromEncodedPath(QByteArrayView encoded, QString *key);

// The same checks for a key that arrives already decoded (JSON bodies: remove, list prefix).
bool isValidObjectKey(const QString &key);

// Bucket ids: letters, digits, "-", "_", "." and not a dot name.
bool isValidBucketId(const QString &bucket);

// Whether a request line's method and target ("/storage/v1/object/<bucket>/<key>", origin or
// absolute form) name an object upload, whose body the server writes to disk as it arrives.
bool isStorageUploadTarget(QByteArrayView method, QByteArrayView target);

} // namespace kavri::devbackend

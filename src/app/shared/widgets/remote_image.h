#pragma once

#include "shared/widgets/picture_item.h"

#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QNetworkReply;

namespace kavri::shared {

// A picture fetched over http(s) through the engine's network manager (and so its disk cache),
// decoded off the UI thread at the size it is shown, drawn cropped to cover (or fitted) with
// rounded corners (PictureItem). Failures only change `status`: nothing is printed, unlike QML's Image.
// Addresses come from other users' rows, so any scheme but http and https is refused unfetched.
class RemoteImage : public kavri::shared::PictureItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY shapeChanged)
    Q_PROPERTY(bool topCornersOnly READ topCornersOnly WRITE setTopCornersOnly NOTIFY shapeChanged)
    Q_PROPERTY(bool cover READ cover WRITE setCover NOTIFY shapeChanged)
    // Milliseconds a fetch may take in all before it counts as failed.
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout NOTIFY timeoutChanged)
    // False: fetched from the network every time and never written to the disk cache.
    Q_PROPERTY(bool cached READ cached WRITE setCached NOTIFY cachedChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QSize decodedSize READ decodedSize NOTIFY statusChanged)
public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit RemoteImage(QQuickItem *parent = nullptr);
    ~RemoteImage() override;

    static bool isAllowedSource(const QUrl &url);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    qreal radius() const { return radiusValue(); }
    void setRadius(qreal radius);
    bool topCornersOnly() const { return m_topOnly; }
    void setTopCornersOnly(bool topOnly);
    bool cover() const { return m_cover; }
    void setCover(bool cover);
    int timeout() const { return m_timeout; }
    void setTimeout(int milliseconds);
    bool cached() const { return m_cached; }
    void setCached(bool cached);
    Status status() const { return m_status; }

Q_SIGNALS:
    void sourceChanged();
    void shapeChanged();
    void timeoutChanged();
    void cachedChanged();
    void statusChanged();

protected:
    void load() override;

private:
    void finish(QNetworkReply *reply, quint64 generation, QSize target);
    void fail();
    void setStatus(Status status);
    void cancelReply();

    QUrl m_source;
    QUrl m_loadedSource;
    QSize m_decodedFor;
    int m_timeout = 30000;
    bool m_cached = true;
    Status m_status = Null;
    QPointer<QNetworkReply> m_reply;
};

} // namespace kavri::shared

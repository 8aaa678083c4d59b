#include "shared/widgets/remote_image.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QTimer>

namespace kavri::shared {

namespace {
Q_LOGGING_CATEGORY(lcImages, "kavri.ui.images", QtWarningMsg)

// Stops a reply still at work. One that has reported its failure is over (its finished() is on
// the way): aborting it would report a second failure, which Qt warns about.
void abortRunning(QNetworkReply *reply)
{
    if (reply->isRunning() && reply->error() == QNetworkReply::NoError)
        reply->abort();
}
} // namespace

RemoteImage::RemoteImage(QQuickItem *parent) : PictureItem(parent) {}

RemoteImage::~RemoteImage() { cancelReply(); }

bool RemoteImage::isAllowedSource(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

void RemoteImage::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    scheduleLoad();
}

void RemoteImage::setRadius(qreal radius)
{
    if (setRadiusValue(radius))
        emit shapeChanged();
}

void RemoteImage::setTopCornersOnly(bool topOnly)
{
    if (topOnly == m_topOnly)
        return;
    m_topOnly = topOnly;
    emit shapeChanged();
    update();
}

void RemoteImage::setCover(bool cover)
{
    if (cover == m_cover)
        return;
    m_cover = cover;
    emit shapeChanged();
    m_decodedFor = QSize();
    scheduleLoad();
}

void RemoteImage::setTimeout(int milliseconds)
{
    if (milliseconds == m_timeout)
        return;
    m_timeout = milliseconds;
    emit timeoutChanged();
}

void RemoteImage::setCached(bool cached)
{
    if (cached == m_cached)
        return;
    m_cached = cached;
    emit cachedChanged();
}

void RemoteImage::load()
{
    const QSize target = pixelTarget();
    // A resize within what was decoded needs nothing new.
    if (m_source == m_loadedSource && m_status == Ready && target.width() <= m_decodedFor.width()
        && target.height() <= m_decodedFor.height())
        return;
    if (m_source == m_loadedSource && m_status == Error)
        return;
    cancelReply();
    newGeneration();
    if (m_source != m_loadedSource) {
        m_image = QImage();
        update();
    }
    m_loadedSource = m_source;
    if (m_source.isEmpty()) {
        setStatus(Null);
        return;
    }
    QQmlEngine *engine = qmlEngine(this);
    if (!isAllowedSource(m_source) || engine == nullptr) {
        qCDebug(lcImages) << "refused" << m_source;
        fail();
        return;
    }
    if (m_image.isNull())
        setStatus(Loading);
    QNetworkRequest request(m_source);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         m_cached ? QNetworkRequest::PreferCache : QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, m_cached);
    // A redirect may not lead off http(s) either.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = engine->networkAccessManager()->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &to) {
        if (isAllowedSource(to))
            emit reply->redirectAllowed();
        else
            abortRunning(reply);
    });
    QTimer::singleShot(m_timeout, reply, [reply] { abortRunning(reply); });
    const quint64 generation = this->generation();
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation, target] { finish(reply, generation, target); });
}

void RemoteImage::finish(QNetworkReply *reply, quint64 generation, QSize target)
{
    reply->deleteLater();
    if (generation != this->generation())
        return;
    m_reply = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcImages) << "failed" << m_source << reply->errorString();
        fail();
        return;
    }
    decodeLater(reply->readAll(), target, [this, target](QImage image) {
        if (image.isNull()) {
            qCDebug(lcImages) << "undecodable" << m_source;
            fail();
            return;
        }
        m_image = std::move(image);
        m_decodedFor = target;
        setStatus(Ready);
        update();
    });
}

void RemoteImage::fail()
{
    m_image = QImage();
    m_decodedFor = QSize();
    setStatus(Error);
    update();
}

void RemoteImage::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void RemoteImage::cancelReply()
{
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        abortRunning(reply);
        reply->deleteLater();
    }
}

} // namespace kavri::shared

#include "shared/widgets/remote_image.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImageReader>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtConcurrent>

#include <cmath>

namespace kavri::shared {

namespace {
Q_LOGGING_CATEGORY(lcImages, "kavri.ui.images", QtWarningMsg)

// Decodes at the smallest size that still fills `target` (phone photos are 12 MP), upright.
QImage decode(QByteArray bytes, QSize target, bool cover)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize natural = reader.size();
    if (natural.isValid() && !target.isEmpty()) {
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            target.transpose();
        const QSize scaled = natural.scaled(target, cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        if (scaled.width() < natural.width() && !scaled.isEmpty())
            reader.setScaledSize(scaled);
    }
    return reader.read();
}

// Stops a reply still at work. One that has reported its failure is over (its finished() is on
// the way): aborting it would report a second failure, which Qt warns about.
void abortRunning(QNetworkReply *reply)
{
    if (reply->isRunning() && reply->error() == QNetworkReply::NoError)
        reply->abort();
}
} // namespace

RemoteImage::RemoteImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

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
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit shapeChanged();
    update();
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

void RemoteImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    scheduleLoad();
}

void RemoteImage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        scheduleLoad();
}

// Several changes in one turn (source, then size from the layout) make one fetch.
void RemoteImage::scheduleLoad()
{
    if (m_loadScheduled)
        return;
    m_loadScheduled = true;
    QMetaObject::invokeMethod(this, &RemoteImage::startLoad, Qt::QueuedConnection);
}

QSize RemoteImage::pixelTarget() const
{
    const qreal ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
    return QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
}

void RemoteImage::startLoad()
{
    m_loadScheduled = false;
    if (!isComponentComplete())
        return;
    const QSize target = pixelTarget();
    // A resize within what was decoded needs nothing new.
    if (m_source == m_loadedSource && m_status == Ready && target.width() <= m_decodedFor.width()
        && target.height() <= m_decodedFor.height())
        return;
    if (m_source == m_loadedSource && m_status == Error)
        return;
    cancelReply();
    ++m_generation;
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
    const quint64 generation = m_generation;
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation, target] { finish(reply, generation, target); });
}

void RemoteImage::finish(QNetworkReply *reply, quint64 generation, QSize target)
{
    reply->deleteLater();
    if (generation != m_generation)
        return;
    m_reply = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcImages) << "failed" << m_source << reply->errorString();
        fail();
        return;
    }
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, generation, target] {
        watcher->deleteLater();
        if (generation != m_generation)
            return;
        QImage image = watcher->result();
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
    watcher->setFuture(QtConcurrent::run(decode, reply->readAll(), target, m_cover));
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

void RemoteImage::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const qreal w = width(), h = height();
    const qreal iw = m_image.width(), ih = m_image.height();
    const qreal scale = m_cover ? std::max(w / iw, h / ih) : std::min(w / iw, h / ih);
    const QRectF drawn((w - iw * scale) / 2, (h - ih * scale) / 2, iw * scale, ih * scale);
    const QRectF area = drawn.intersected(QRectF(0, 0, w, h));
    const qreal r = std::min({m_radius, area.width() / 2, area.height() / 2});
    QPainterPath path;
    if (r <= 0) {
        path.addRect(area);
    } else if (m_topOnly) {
        path.moveTo(area.left(), area.bottom());
        path.lineTo(area.left(), area.top() + r);
        path.arcTo(QRectF(area.left(), area.top(), 2 * r, 2 * r), 180, -90);
        path.lineTo(area.right() - r, area.top());
        path.arcTo(QRectF(area.right() - 2 * r, area.top(), 2 * r, 2 * r), 90, -90);
        path.lineTo(area.right(), area.bottom());
        path.closeSubpath();
    } else {
        path.addRoundedRect(area, r, r);
    }
    QBrush brush(m_image);
    QTransform transform;
    transform.translate(drawn.x(), drawn.y());
    transform.scale(scale, scale);
    brush.setTransform(transform);
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->fillPath(path, brush);
}

} // namespace kavri::shared

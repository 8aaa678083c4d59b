#pragma once

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace kavri::data {

// One promotional banner of the home feed. There is no backend row: the program holds three fixed ones.
class HomeBanner
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QString imageUrl READ imageUrl CONSTANT)
    Q_PROPERTY(QColor startColor READ startColor CONSTANT)
    Q_PROPERTY(QColor endColor READ endColor CONSTANT)
    Q_PROPERTY(QString ctaLabel READ ctaLabel CONSTANT)
    Q_PROPERTY(QString route READ route CONSTANT)
public:
    HomeBanner() = default;
    HomeBanner(QString id, QString title, QString subtitle, QString imageUrl, QColor startColor, QColor endColor,
               QString ctaLabel, QString route)
        : m_id(std::move(id))
        , m_title(std::move(title))
        , m_subtitle(std::move(subtitle))
        , m_imageUrl(std::move(imageUrl))
        , m_startColor(startColor)
        , m_endColor(endColor)
        , m_ctaLabel(std::move(ctaLabel))
        , m_route(std::move(route))
    {
    }

    const QString &id() const { return m_id; }
    // May hold a line break.
    const QString &title() const { return m_title; }
    const QString &subtitle() const { return m_subtitle; }
    const QString &imageUrl() const { return m_imageUrl; }
    // Top left of the gradient; also the colour of the call-to-action text.
    QColor startColor() const { return m_startColor; }
    QColor endColor() const { return m_endColor; }
    const QString &ctaLabel() const { return m_ctaLabel; }
    // The app path a tap opens.
    const QString &route() const { return m_route; }

    bool operator==(const HomeBanner &) const = default;

    // "b1", "b2", "b3", in display order.
    static const QList<HomeBanner> &all();

private:
    QString m_id;
    QString m_title;
    QString m_subtitle;
    QString m_imageUrl;
    QColor m_startColor;
    QColor m_endColor;
    QString m_ctaLabel;
    QString m_route;
};

// A fixed picture of the build's keyword placeholder service (KAVRI_KEYWORD_IMAGE_URL):
// "<base>/<width>/<height>/<keywords joined by commas>?lock=<lock>". The lock keeps the same picture on
// every load.
QString keywordPictureUrl(int width, int height, const QStringList &keywords, int lock);

} // namespace kavri::data

Q_DECLARE_METATYPE(kavri::data::HomeBanner)

/*
 * Holds the fixed banners of the home feed and builds their picture addresses. all() makes the
 * list on its first call, asking keywordPictureUrl() for each picture, and returns the same list
 * from then on. The base address is fixed when the program is built.
 */
#include "data/models/banner_model.h"

#ifndef KAVRI_KEYWORD_IMAGE_URL
// Used only when the build defines no address of its own. No slash at the end, since the pattern
// below adds one.
#define KAVRI_KEYWORD_IMAGE_URL "https://loremflickr.com"
#endif

namespace kavri::data {

QString keywordPictureUrl(int width, int height, const QStringList &keywords, int lock)
{
    // One arg() call with all five texts fills the markers in a single pass, so a "%1" inside a
    // keyword stays as it is. Keywords are not percent-encoded. 800, 400, {"marketplace",
    // "shopping"} and 11 give "/800/400/marketplace,shopping?lock=11" after the base.
    return QStringLiteral("%1/%2/%3/%4?lock=%5")
        .arg(QString::fromLatin1(KAVRI_KEYWORD_IMAGE_URL), QString::number(width), QString::number(height),
             keywords.join(QLatin1Char(',')), QString::number(lock));
}

const QList<HomeBanner> &HomeBanner::all()
{
    // Built once, even when threads race for the first call; the returned reference stays good
    // until the program exits. Colours are 0xAARRGGBB, so the leading FF means opaque.
    static const QList<HomeBanner> banners{
        HomeBanner(QStringLiteral("b1"), QStringLiteral("Sell Anything,\nFor Free."),
                   QString::fromUtf8("Unlimited free listings — no commission"),
                   keywordPictureUrl(800, 400, {QStringLiteral("marketplace"), QStringLiteral("shopping")}, 11),
                   QColor::fromRgba(0xFF7C3AED), QColor::fromRgba(0xFF1E40AF), QStringLiteral("Start Selling"),
                   QStringLiteral("/create")),
        HomeBanner(QStringLiteral("b2"), QStringLiteral("Find Top\nService Providers"),
                   QStringLiteral("Plumbers, tutors, designers & more"),
                   keywordPictureUrl(800, 400, {QStringLiteral("handyman"), QStringLiteral("tools")}, 12),
                   QColor::fromRgba(0xFF10B981), QColor::fromRgba(0xFF065F46), QStringLiteral("Browse Services"),
                   QStringLiteral("/create/service")),
        HomeBanner(QStringLiteral("b3"), QStringLiteral("Featured\nShops Near You"),
                   QStringLiteral("Verified businesses, real deals"),
                   keywordPictureUrl(800, 400, {QStringLiteral("storefront"), QStringLiteral("shop")}, 13),
                   QColor::fromRgba(0xFF7C3AED), QColor::fromRgba(0xFF4C1D95), QStringLiteral("Explore Shops"),
                   QStringLiteral("/businesses")),
    };
    return banners;
}

} // namespace kavri::data

/*
 * Opens the review dialog and turns its loose QVariant answer into a checked ReviewDraft:
 * askForReview waits for the dialog, and fromAnswer vets what came back.
 */
#include "features/listings/widgets/review_dialog.h"

#include "core/ui/modals.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace kavri::listings {

std::optional<ReviewDraft> ReviewDraft::fromAnswer(const QVariant &answer)
{
    const QVariantMap map = answer.toMap();
    bool isNumber = false;
    const double stars = map.value(QStringLiteral("rating")).toDouble(&isNumber);
    // A missing rating fails the number test, NaN and infinity the second one; clamping would not
    // turn NaN into a star count.
    if (!isNumber || !std::isfinite(stars))
        return std::nullopt;
    ReviewDraft draft;
    // Rounded first, then clamped: 3.6 becomes 4, 0.2 becomes 0 and then 1, 7 becomes 5.
    draft.rating = std::clamp(std::round(stars), 1.0, 5.0);
    const QString comment = map.value(QStringLiteral("comment")).toString().trimmed();
    if (!comment.isEmpty())
        draft.comment = comment;
    return draft;
}

QCoro::Task<std::optional<ReviewDraft>> askForReview(QQuickItem *page)
{
    const std::optional<QVariant> answer =
        co_await ui::showModal(page, QStringLiteral("features/listings/widgets/WriteReviewDialog.qml"));
    if (!answer)
        co_return std::nullopt;
    co_return ReviewDraft::fromAnswer(*answer);
}

} // namespace kavri::listings

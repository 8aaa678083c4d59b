#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QQuickItem;

namespace kavri::listings {

// What the "Write a review" dialog answered: whole stars from 1 to 5 and the trimmed comment, none
// when it is empty.
struct ReviewDraft
{
    double rating = 5;
    std::optional<QString> comment;

    // From the dialog's answer {rating, comment}; none for anything else.
    static std::optional<ReviewDraft> fromAnswer(const QVariant &answer);
};

// Opens the dialog over `page` and waits: the draft after "Submit", none after "Cancel" or when
// it was dismissed.
QCoro::Task<std::optional<ReviewDraft>> askForReview(QQuickItem *page);

} // namespace kavri::listings

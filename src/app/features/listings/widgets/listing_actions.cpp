/*
 * Runs the edit sheet and the review dialog of a listing, and turns prices into field text and
 * back. For an edit, a coroutine holds the editor while the sheet is open; the editor checks the
 * fields, awaits the caller's save and shows the outcome as a message. For a review, the draft is
 * asked for, stored, and followed by the caller's callback. Both flows put the awaits that may
 * throw into helpers that answer with a text, where empty means success.
 */
#include "features/listings/widgets/listing_actions.h"

#include "core/app_exception.h"
#include "core/backend/backend_error.h"
#include "core/logging.h"
#include "core/state/state.h"
#include "core/ui/app_context.h"
#include "core/ui/message_bars.h"
#include "core/ui/modals.h"
#include "features/listings/providers/listing_detail_provider.h"
#include "features/listings/widgets/review_dialog.h"

#include <QLocale>
#include <QPointer>
#include <QQuickItem>

#include <cmath>
#include <memory>

namespace kavri::listings {

namespace {

// Empty on success, else the failure's text.
QCoro::Task<QString> attemptSave(SaveListingAction onSave, QString title, QString description, double price)
{
    try {
        // Named: g++ 12 destroys a task made inside a co_await expression twice.
        QCoro::Task<void> saving = onSave(std::move(title), std::move(description), price);
        co_await std::move(saving);
    } catch (...) {
        co_return currentFailureText();
    }
    co_return QString();
}

QCoro::Task<void> runEditSheet(QPointer<QQuickItem> page, EditListingValues values, SaveListingAction onSave)
{
    ui::AppContext *context = page ? ui::AppContext::of(page) : nullptr;
    if (!context) {
        qCWarning(lcUi) << "the edit sheet has no page to open on";
        co_return;
    }
    // This coroutine's frame owns the editor: it lives while the sheet is awaited and is destroyed
    // once that wait ends. The sheet gets a plain pointer, which must not be used after that.
    auto editor = std::make_unique<EditListingEditor>(std::move(values), std::move(onSave));
    editor->attach(*context);
    QVariantMap properties;
    properties.insert(QStringLiteral("editor"), QVariant::fromValue(static_cast<QObject *>(editor.get())));
    // Dismissing discards what was typed; a save running then finishes without a message.
    co_await ui::showModal(page.data(), QStringLiteral("features/listings/widgets/EditListingSheet.qml"), properties);
}

// The backend's refusals of a review in plain words: one review per reviewer and thing (a unique
// key), none of one's own listing (refused as not permitted); anything else as the backend said it.
QString reviewRefusalText(const backend::BackendError &error)
{
    // These are PostgreSQL error codes, 23505 for a unique violation and 42501 for insufficient
    // privilege, so they are compared only when the error came from the Rest service.
    if (error.service() == backend::BackendError::Service::Rest) {
        if (error.code() == QLatin1String("23505"))
            return QStringLiteral("You have already reviewed this.");
        if (error.code() == QLatin1String("42501"))
            return QStringLiteral("You cannot review your own listing.");
    }
    return error.toString();
}

// Empty on success, else the failure's text.
QCoro::Task<QString> storeReview(std::shared_ptr<data::ReviewsRepository> repository, QString entityId,
                                 data::ReviewEntityType entityType, ReviewDraft draft,
                                 std::function<QCoro::Task<void>()> onDone)
{
    try {
        QCoro::Task<data::Review> storing = repository->createReview(entityType, entityId, draft.rating, draft.comment);
        co_await std::move(storing);
    } catch (const backend::BackendError &error) {
        co_return reviewRefusalText(error);
    } catch (...) {
        co_return currentFailureText();
    }
    // Reached only once the review is stored. The callback is optional, and calling an empty
    // std::function would throw, hence the test.
    try {
        if (onDone) {
            // Named: g++ 12 destroys a task made inside a co_await expression twice.
            QCoro::Task<void> done = onDone();
            co_await std::move(done);
        }
    } catch (...) {
        co_return currentFailureText();
    }
    co_return QString();
}

} // namespace

QString PriceInput::fieldText(double price)
{
    // Infinity and NaN have no text that parse() would take back, so the field starts empty.
    if (!std::isfinite(price))
        return QString();
    // Below 1e15 a whole double converts to qint64 exactly, so 2650000.0 shows as "2650000".
    // Without the limit a huge price could fall outside the integer's range, where the cast is
    // undefined.
    if (price == std::trunc(price) && std::abs(price) < 1e15)
        return QString::number(static_cast<qint64>(price));
    // 1500.4 gives "1500.40", which reads back as the same double and is used. 0.333 gives "0.33",
    // which does not, so the shortest exact form "0.333" is returned below.
    const QString cents = QString::number(price, 'f', 2);
    // More decimals than cents are kept whole rather than rounded away.
    if (cents.toDouble() == price)
        return cents;
    return QString::number(price, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> PriceInput::parse(const QString &text)
{
    bool ok = false;
    // No group separators: "1,500" is not a number here.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double PriceInput::required(const QString &text)
{
    if (const auto value = parse(text))
        return *value;
    throw AppException(QStringLiteral("Invalid price: ") + text);
}

std::optional<double> PriceInput::listingPrice(const QString &text)
{
    const auto value = parse(text);
    if (!value || *value <= 0)
        return std::nullopt;
    return value;
}

std::optional<double> PriceInput::salePrice(const QString &text)
{
    const auto value = parse(text);
    // Zero passes here, unlike in listingPrice(); "-1" is refused by both.
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}

EditListingEditor::EditListingEditor(EditListingValues values, SaveListingAction onSave, QObject *parent)
    : ScreenState(parent), m_values(std::move(values)), m_onSave(std::move(onSave))
{
}

QString EditListingEditor::priceLabel() const
{
    return m_values.priceLabel + QStringLiteral(" (") + m_values.currency + QLatin1Char(')');
}

void EditListingEditor::save(const QString &title, const QString &description, const QString &price)
{
    // A second tap while a save runs is dropped. After a success the flag stays set, so a tap
    // while the sheet is closing starts no further save either.
    if (!isAttached() || m_saving)
        return;
    const QString trimmedTitle = title.trimmed();
    const std::optional<double> newPrice = PriceInput::listingPrice(price);
    if (trimmedTitle.isEmpty() || !newPrice) {
        messages().show(ui::MessageBar::failure(PriceInput::invalidText()));
        return;
    }
    launch(runSave(trimmedTitle, description.trimmed(), *newPrice));
}

QCoro::Task<void> EditListingEditor::runSave(QString title, QString description, double price)
{
    // A QCoro task starts running when it is called, so the flag is up before save() returns and
    // no second save can slip in between.
    setSaving(true);
    // The drop is measured against the price the sheet started with: from 1500 to 1400 chooses
    // priceDropText, while 1500 or more chooses the plain message.
    const bool priceDrop = price < m_values.price;
    // attemptSave() takes its arguments by value and does not touch the editor, so the save can
    // run to its end even when the sheet is dismissed and the editor destroyed meanwhile.
    const QString failure = co_await guard(attemptSave(m_onSave, title, description, price));
    if (!failure.isEmpty()) {
        setSaving(false);
        messages().show(ui::MessageBar::failure(QStringLiteral("Could not update: ") + failure));
        co_return;
    }
    // The sheet is about to go: the saving flag stays.
    messages().show(ui::MessageBar::success(priceDrop ? m_values.priceDropText : QStringLiteral("Listing updated.")));
    emit finished();
}

void EditListingEditor::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

void showEditListingSheet(QQuickItem *page, EditListingValues values, SaveListingAction onSave)
{
    // Runs on by itself; it never throws.
    auto running = runEditSheet(QPointer<QQuickItem>(page), std::move(values), std::move(onSave));
}

QCoro::Task<void> showWriteReviewDialog(QQuickItem *page, QString entityId, data::ReviewEntityType entityType,
                                        std::function<QCoro::Task<void>()> onDone)
{
    // The page and its context may both be destroyed while the dialog or the request is awaited.
    // They are held weakly and tested again after each await, before they are used.
    QPointer<QQuickItem> caller(page);
    ui::AppContext *found = page ? ui::AppContext::of(page) : nullptr;
    if (!found)
        co_return;
    QPointer<ui::AppContext> context(found);
    const std::optional<ReviewDraft> draft = co_await askForReview(page);
    if (!draft || !caller || !context)
        co_return;
    const auto repository = context->container().read(reviewsRepoProvider);
    // The helper holds the repository by shared pointer, which keeps it alive through the request
    // even if the page goes away. The review is still stored then, but no message follows.
    const QString failure = co_await storeReview(repository, entityId, entityType, *draft, std::move(onDone));
    if (!caller || !context)
        co_return;
    if (failure.isEmpty())
        context->messages()->show(ui::MessageBar::success(QStringLiteral("Thanks for your review!")));
    else
        context->messages()->show(ui::MessageBar::failure(QStringLiteral("Could not submit review: ") + failure));
}

} // namespace kavri::listings

/*
 * Backs the page of a single business: it turns the loaded record into links, contact rows and
 * review rows, and carries out the page's actions. started() hands the record's provider,
 * m_business and the reviews' provider to the base class, whose callbacks lead to the signals the
 * page binds to. The helpers of BusinessPageTexts work from plain data, so they need neither a
 * container nor a screen. Actions do nothing until the screen is attached and a record is there.
 * Editing is a coroutine that holds m_editBusy while the sheet is open and afterwards may ask for
 * the record again.
 */
#include "features/businesses/screens/business_detail_screen_state.h"

#include "core/logging.h"
#include "core/providers/backend_client_provider.h"
#include "core/providers/platform_providers.h"
#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "core/theme/app_theme.h"
#include "core/ui/message_bars.h"
#include "features/businesses/providers/business_providers.h"
#include "features/businesses/screens/businesses_screen_state.h"
#include "features/listings/providers/listing_detail_provider.h"
#include "features/messaging/providers/chat_providers.h"
#include "features/businesses/widgets/business_edit_sheet.h"

#include <cmath>

namespace kavri::businesses {

using data::Business;
using data::Review;

const state::FutureProviderFamily<QList<Review>, QString> bizReviewsProvider{
    QStringLiteral("bizReviewsProvider"), [](state::Ref &ref, QString id) -> QCoro::Task<QList<Review>> {
        const auto repo = ref.watch(listings::reviewsRepoProvider);
        co_return co_await repo->getForEntity(data::ReviewEntityType::business, id, 5);
    }};

namespace {
QVariantMap contactRow(const char *icon, const char *label, const QString &value)
{
    return {{QStringLiteral("icon"), QString::fromLatin1(icon)},
            {QStringLiteral("label"), QString::fromLatin1(label)},
            {QStringLiteral("value"), value}};
}

// Turns an exception from the sheet into false, so a failing sheet cannot skip the line in
// runEdit() that clears m_editBusy. False therefore means "nothing saved" or "failed", and the log
// tells the two apart. The id is taken by value because the coroutine outlives the call's
// temporaries.
QCoro::Task<bool> editInSheet(QQuickItem *page, QString id)
{
    try {
        co_return co_await shared::showBusinessEditSheet(page, id);
    } catch (...) {
        qCWarning(lcFeatures) << "the business edit sheet failed:" << currentFailureText();
    }
    co_return false;
}
} // namespace

std::optional<QUrl> BusinessPageTexts::callUrl(const Business &business)
{
    const QString phone = business.phone().value_or(QString());
    // Only the blank test trims. The path below gets the phone as stored, so "+1 555" keeps its
    // inner blank, encoded as %20.
    if (phone.trimmed().isEmpty())
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    // Decoded mode: every character is part of the number, so "?", "#" or "/" cannot start another
    // part of the address.
    url.setPath(phone, QUrl::DecodedMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QUrl> BusinessPageTexts::websiteUrl(const Business &business)
{
    if (!business.website())
        return std::nullopt;
    const QString website = business.website()->trimmed();
    QUrl url;
    if (website.startsWith(QLatin1String("http"))) {
        url = QUrl(website, QUrl::StrictMode);
    } else {
        // Read as a typed address ("amani.example/menu"), then made https.
        url = QUrl::fromUserInput(website);
        // fromUserInput() gives a bare host the http scheme, so it is replaced:
        // "amani.example/menu" becomes host "amani.example" and path "/menu" under https.
        url.setScheme(QStringLiteral("https"));
    }
    const QString scheme = url.scheme().toLower();
    // A blank website also ends here: it is trimmed to nothing and yields no host, even though the
    // scheme was set above.
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

QVariantList BusinessPageTexts::contactRows(const Business &business)
{
    QVariantList rows;
    // Presence decides, not content: a phone that is set gets a row, by the same has_value test
    // that callShown() uses. The order of these checks is the order of the rows.
    if (business.phone())
        rows.append(contactRow("phone", "Phone", *business.phone()));
    if (business.email())
        rows.append(contactRow("email", "Email", *business.email()));
    if (business.website())
        rows.append(contactRow("language", "Website", *business.website()));
    if (business.address())
        rows.append(contactRow("place", "Address", *business.address()));
    return rows;
}

int BusinessPageTexts::wholeStars(double rating)
{
    // Rounded first, then clamped, so the cast gets a value from 0 to 5: 4.5 gives 5, 2.4 gives 2,
    // 5.7 rounds to 6 and is cut to 5, -1 gives 0.
    return static_cast<int>(std::clamp(std::round(rating), 0.0, 5.0));
}

QVariantList BusinessPageTexts::reviewRows(const QList<Review> &reviews)
{
    return shared::reviewRows(reviews, [](const Review &review) {
        const std::optional<QString> &name = review.reviewerName();
        // The empty name is caught here because logoLetter() would answer "B", the fallback for a
        // business, where a reviewer needs "U".
        return QVariantMap{
            {QStringLiteral("letter"), name && !name->isEmpty() ? DirectoryTexts::logoLetter(*name) : QStringLiteral("U")},
            {QStringLiteral("stars"), wholeStars(review.rating())},
        };
    });
}

QString BusinessPageTexts::shareText(const Business &business)
{
    return business.businessName() + QStringLiteral(" on KAVRI");
}

BusinessDetailScreenState::BusinessDetailScreenState(QObject *parent) : DetailScreenState(parent) {}

BusinessDetailScreenState::~BusinessDetailScreenState() = default;

void BusinessDetailScreenState::started()
{
    // m_business is passed for the base class to fill; nothing in this class assigns it, and the
    // getters and actions only read it.
    followRecord(businessDetailProvider, m_business, &Business::ownerId, bizReviewsProvider,
                 QStringLiteral("Failed to load: "));
}

void BusinessDetailScreenState::recordSettled(bool again)
{
    if (again)
        emit businessReloaded();
}

QString BusinessDetailScreenState::logoLetter() const
{
    // Before the record arrives the empty name yields the fallback letter "B".
    return DirectoryTexts::logoLetter(m_business ? m_business->businessName() : QString());
}

QVariantList BusinessDetailScreenState::contactRows() const
{
    return m_business ? BusinessPageTexts::contactRows(*m_business) : QVariantList();
}

QString BusinessDetailScreenState::reviewsState() const
{
    return reviewsPhase(QStringLiteral("failed"));
}

QVariantList BusinessDetailScreenState::reviewRows() const
{
    // Rows are given out only in the "shown" state, so the list cannot contradict the state while
    // the reviews load or after they fail.
    if (reviewsState() != QLatin1String("shown"))
        return {};
    return BusinessPageTexts::reviewRows(reviews());
}

QColor BusinessDetailScreenState::gradientStart()
{
    return QColor::fromRgb(theme::palette::premium);
}

QColor BusinessDetailScreenState::gradientEnd()
{
    return QColor::fromRgb(0xFF4C1D95);
}

void BusinessDetailScreenState::call()
{
    if (!isAttached() || !m_business)
        return;
    if (const auto url = BusinessPageTexts::callUrl(*m_business))
        openLink(*url);
}

void BusinessDetailScreenState::openWebsite()
{
    if (!isAttached() || !m_business)
        return;
    if (const auto url = BusinessPageTexts::websiteUrl(*m_business))
        openLink(*url);
}

void BusinessDetailScreenState::message()
{
    // The chat is opened with the owner's id, but carries the business's name and logo.
    if (isAttached() && m_business)
        chatWith(messaging::getOrCreateConversationProvider,
                 {m_business->ownerId(), m_business->businessName(), m_business->logoUrl(),
                  QStringLiteral("business owner")});
}

void BusinessDetailScreenState::share()
{
    if (isAttached() && m_business)
        shareText(BusinessPageTexts::shareText(*m_business), QStringLiteral("Copied — paste it anywhere."));
}

void BusinessDetailScreenState::edit(QQuickItem *page)
{
    // The owner test is repeated here since QML can invoke this whatever the page shows.
    // m_editBusy drops a second tap while a sheet is already open.
    if (!isAttached() || !m_business || m_editBusy || !isOwner())
        return;
    launch(runEdit(page));
}

QCoro::Task<void> BusinessDetailScreenState::runEdit(QQuickItem *page)
{
    // A QCoro task runs at once up to its first suspension, so the flag is set before edit()
    // returns.
    m_editBusy = true;
    const bool saved = co_await guard(editInSheet(page, itemId()));
    // Cleared after a save, a cancel and a caught failure alike; left set, it would block later
    // edits on this screen.
    m_editBusy = false;
    // The sheet may have asked for the page again already; one request is enough.
    if (saved && !container().read(businessDetailProvider(itemId())).isLoading())
        container().invalidate(businessDetailProvider(itemId()));
}

} // namespace kavri::businesses

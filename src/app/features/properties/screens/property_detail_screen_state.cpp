/*
 * Shows one property with its broker and reviews, and starts the actions on it. started() hands
 * m_property to followRecord(), and the getters derive the page from it, giving empty values while
 * there is no record. The PropertyPageTexts functions hold the display rules and depend only on
 * their arguments; the screen's getters add the check for a missing record. A saved edit is not
 * written into m_property: saveEdit() invalidates the providers, and the new values arrive with
 * the reload.
 */
#include "features/properties/screens/property_detail_screen_state.h"

#include "core/logging.h"
#include "core/providers/backend_client_provider.h"
#include "core/providers/platform_providers.h"
#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "core/ui/message_bars.h"
#include "data/models/record_format.h"
#include "features/listings/widgets/listing_actions.h"
#include "features/messaging/providers/chat_providers.h"
#include "features/properties/providers/property_providers.h"
#include "features/properties/screens/properties_screen_state.h"


#include <cmath>

namespace kavri::properties {

using data::Property;
using data::Review;

namespace {
// Makes one row for the page. The caller picks the key names: "icon" and "text" for stats(),
// "label" and "value" for details().
QVariantMap pair(const char *firstKey, const QString &first, const char *secondKey, const QString &second)
{
    return {{QString::fromLatin1(firstKey), first}, {QString::fromLatin1(secondKey), second}};
}

// The first character upper-cased, kept whole outside the basic plane; "U" for an empty text.
QString firstLetter(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("U");
    const int length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(length).toUpper();
}

// The broker's edit: exactly title, description and price; then the page, the feed and the user's
// own list load again. A failure reaches the sheet, and nothing loads again.
QCoro::Task<void> saveEdit(state::ProviderContainer *container, QString id, QString title, QString description,
                           double price)
{
    backend::Json changes = backend::Json::object();
    changes["title"] = title;
    changes["description"] = description;
    changes["price"] = price;
    // The local shared pointer keeps the repository alive across the suspension below, even if its
    // provider is rebuilt meanwhile.
    const auto repository = container->read(propertiesRepoProvider);
    // The coroutine may suspend here, which is why the id and texts are taken by value. The
    // container is a plain pointer and has to be still alive when the coroutine resumes.
    co_await repository->updateProperty(id, std::move(changes));
    // Invalidated only after the update has finished; a reload started earlier could fetch the old
    // row.
    container->invalidate(propertyDetailProvider(id));
    container->invalidate(propertiesFeedProvider);
    container->invalidate(myPropertiesProvider);
}
} // namespace

QStringList PropertyPageTexts::images(const Property &property)
{
    if (!property.images().isEmpty())
        return property.images();
    // The build's placeholder service, at the page's size.
    QString placeholder = data::placeholderImageUrl(property.id());
    // Removes eight characters by length without looking at them, so it relies on
    // placeholderImageUrl() ending in "/400/400". A URL ending that way then ends in "/800/500".
    placeholder.chop(QStringLiteral("/400/400").size());
    return {placeholder + QStringLiteral("/800/500")};
}

QString PropertyPageTexts::counter(int current, int count)
{
    // A single picture needs no counter. The index counts from 0, so index 0 of 3 pictures reads
    // "1/3".
    if (count < 2)
        return {};
    return QString::number(current + 1) + QLatin1Char('/') + QString::number(count);
}

QVariantList PropertyPageTexts::stats(const Property &property)
{
    QVariantList out;
    // Each figure appears only when it is known; a known 0 still gives "0 bed".
    if (property.bedrooms())
        out.append(pair("icon", QStringLiteral("bed"), "text", QString::number(*property.bedrooms()) + QStringLiteral(" bed")));
    if (property.bathrooms())
        out.append(pair("icon", QStringLiteral("bathtub"), "text",
                        QString::number(*property.bathrooms()) + QStringLiteral(" bath")));
    // The fraction is cut, not rounded: 1250.9 gives "1250 sqft". The cast to an integer also
    // avoids QString's exponent form for large doubles, where 1250000 would read "1.25e+06".
    if (property.squareFeet())
        out.append(pair("icon", QStringLiteral("square_foot"), "text",
                        QString::number(static_cast<qint64>(std::trunc(*property.squareFeet()))) + QStringLiteral(" sqft")));
    if (property.parkingSpaces())
        out.append(pair("icon", QStringLiteral("local_parking"), "text",
                        QString::number(*property.parkingSpaces()) + QStringLiteral(" parking")));
    return out;
}

QString PropertyPageTexts::brokerName(const Property &property)
{
    const std::optional<QString> &name = property.brokerName();
    // A missing name and an empty one are treated alike, so the result is never empty.
    return name && !name->isEmpty() ? *name : QStringLiteral("Broker");
}

QString PropertyPageTexts::brokerLetter(const Property &property)
{
    // A broker without a name gets "B", from the fallback "Broker"; the "U" of firstLetter() is
    // not reached from here.
    return firstLetter(brokerName(property));
}

double PropertyPageTexts::brokerStars(const Property &property)
{
    // The stars come from the verification level, not from the reviews: level 1 and above gives
    // 4.5, anything lower gives 0.
    return property.brokerVerificationLevel() >= 1 ? 4.5 : 0.0;
}

QVariantList PropertyPageTexts::details(const Property &property)
{
    QVariantList rows;
    // The type is shown as stored, without the upper-casing of typeBadge(): "office" stays
    // "office" here.
    if (property.propertyType())
        rows.append(pair("label", QStringLiteral("Type"), "value", *property.propertyType()));
    if (property.city())
        rows.append(pair("label", QStringLiteral("City"), "value", *property.city()));
    if (property.country())
        rows.append(pair("label", QStringLiteral("Country"), "value", *property.country()));
    // An empty address is skipped like a missing one, which avoids a label with nothing beside it.
    if (property.address() && !property.address()->isEmpty())
        rows.append(pair("label", QStringLiteral("Address"), "value", *property.address()));
    // Added without a condition, so a loaded property has at least this row.
    rows.append(pair("label", QStringLiteral("Currency"), "value", property.currency()));
    return rows;
}

QVariantList PropertyPageTexts::reviewRows(const QList<Review> &reviews)
{
    // The lambda supplies the values particular to this page's rows. A reviewer without a name
    // becomes an empty text, for which firstLetter() gives "U".
    return shared::reviewRows(reviews, [](const Review &review) {
        return QVariantMap{
            {QStringLiteral("letter"), firstLetter(review.reviewerName().value_or(QString()))},
            {QStringLiteral("rating"), review.rating()},
        };
    });
}

QString PropertyPageTexts::shareText(const Property &property)
{
    return property.title() + QStringLiteral(" — ") + property.formattedPrice() + QStringLiteral(" on KAVRI");
}

PropertyDetailScreenState::PropertyDetailScreenState(QObject *parent) : DetailScreenState(parent) {}

PropertyDetailScreenState::~PropertyDetailScreenState() = default;

void PropertyDetailScreenState::started()
{
    // m_property is passed in to be filled by the base class, and the getters here only read it.
    followRecord(propertyDetailProvider, m_property, &Property::brokerId, propReviewsProvider,
                 QStringLiteral("Failed to load property: "));
}

void PropertyDetailScreenState::recordSettled(bool)
{
    // A reload with fewer pictures keeps the counter on a picture that exists.
    const int count = int(images().size());
    // With picture 4 current (counted from 0) and only 3 left, the index moves to 2. Without a
    // record the count is 0, and the -1 passed on is raised to 0 by setCurrentImage().
    if (m_currentImage >= count)
        setCurrentImage(count - 1);
    // Sent even when the index stays the same, because the counter also depends on the number of
    // pictures: "2/5" may now have to read "2/7".
    emit currentImageChanged();
}

QStringList PropertyDetailScreenState::images() const
{
    // No record gives no pictures at all, whereas a loaded property without pictures gives the
    // placeholder.
    return m_property ? PropertyPageTexts::images(*m_property) : QStringList();
}

void PropertyDetailScreenState::setCurrentImage(int index)
{
    // Only the lower bound is applied here; recordSettled() brings the index under the upper one
    // after a load.
    const int next = std::max(0, index);
    // Setting the same index again sends no signal, so a view that writes its index back on each
    // change cannot start a loop.
    if (next == m_currentImage)
        return;
    m_currentImage = next;
    emit currentImageChanged();
}

QString PropertyDetailScreenState::counterText() const
{
    return PropertyPageTexts::counter(m_currentImage, int(images().size()));
}

QString PropertyDetailScreenState::typeChip() const
{
    return m_property ? PropertyTexts::typeBadge(m_property->propertyType()) : QString();
}

QVariantList PropertyDetailScreenState::stats() const
{
    return m_property ? PropertyPageTexts::stats(*m_property) : QVariantList();
}

QString PropertyDetailScreenState::brokerName() const
{
    return m_property ? PropertyPageTexts::brokerName(*m_property) : QString();
}

QString PropertyDetailScreenState::brokerLetter() const
{
    return m_property ? PropertyPageTexts::brokerLetter(*m_property) : QString();
}

double PropertyDetailScreenState::brokerStars() const
{
    return m_property ? PropertyPageTexts::brokerStars(*m_property) : 0.0;
}

QString PropertyDetailScreenState::description() const
{
    return m_property ? m_property->description().value_or(QString()) : QString();
}

QVariantList PropertyDetailScreenState::details() const
{
    return m_property ? PropertyPageTexts::details(*m_property) : QVariantList();
}

QString PropertyDetailScreenState::reviewsState() const
{
    // The rows a failed entry still holds stay while it is asked again.
    return reviewsPhase(QStringLiteral("failed"), false);
}

QVariantList PropertyDetailScreenState::reviewRows() const
{
    // The rows follow the phase, so the list is empty in every state other than "shown".
    if (reviewsState() != QLatin1String("shown"))
        return {};
    return PropertyPageTexts::reviewRows(reviews());
}

void PropertyDetailScreenState::toggleDescription()
{
    m_descExpanded = !m_descExpanded;
    emit descExpandedChanged();
}

void PropertyDetailScreenState::share()
{
    if (isAttached() && m_property)
        shareText(PropertyPageTexts::shareText(*m_property), QStringLiteral("Copied — paste it anywhere."));
}

void PropertyDetailScreenState::contactBroker()
{
    // The chat receives the same name the page shows, including the fallback "Broker" for a broker
    // without one.
    if (isAttached() && m_property)
        chatWith(messaging::getOrCreateConversationProvider,
                 {m_property->brokerId(), PropertyPageTexts::brokerName(*m_property), m_property->brokerPhoto(),
                  QStringLiteral("broker")});
}

void PropertyDetailScreenState::edit(QQuickItem *page)
{
    // For anyone but the owner the call does nothing, whatever the page offers.
    if (!isAttached() || !m_property || !isOwner())
        return;
    // The sheet gets its own copy of the values, so a reload of the record while it is open does
    // not change what is being edited.
    listings::EditListingValues values;
    values.title = m_property->title();
    values.description = m_property->description().value_or(QString());
    values.price = m_property->price();
    values.currency = m_property->currency();
    // The save callback captures the container and a copy of the id instead of this object, so it
    // does not depend on the screen's state or on m_property still holding the same record when
    // the user saves.
    state::ProviderContainer *providers = &container();
    const QString id = m_property->id();
    listings::showEditListingSheet(page, std::move(values),
                                   [providers, id](QString title, QString description, double price) {
                                       return saveEdit(providers, id, std::move(title), std::move(description), price);
                                   });
}

void PropertyDetailScreenState::writeReview(QQuickItem *page)
{
    // The review is filed under this property's id with the type for a property's broker. The
    // reload callback is made now and handed to the dialog.
    if (isAttached() && m_property && canWriteReview())
        launch(listings::showWriteReviewDialog(page, itemId(), data::ReviewEntityType::propertyBroker,
                                               reloadAfterReview()));
}

} // namespace kavri::properties

#pragma once

// The form that posts a product listing: what the user entered, when it may be sent, and sending
// it. The form outlives its screen (a closed form opens again with its photos and choices) and
// starts afresh when the signed-in user changes and after every successful post.

#include "core/platform/image_picker.h"
#include "core/state/state.h"
#include "shared/posting/posting_form.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kavri::listings {

// One immutable value of the posting form. A default-made value is the initial form: empty texts,
// "USD", "Used", no category, no photos, nothing running, no error.
class PostListingState : public posting::PostingFields
{
public:
    // Each field that is given replaces its value; `copyWith` can set a category or an error but
    // never take one away (only the initial form has none).
    struct Changes
    {
        std::optional<qint64> categoryId;
        std::optional<QString> categoryName;
        std::optional<QList<platform::PickedFile>> images;
        std::optional<QString> title;
        std::optional<QString> description;
        std::optional<QString> price;
        std::optional<QString> currency;
        std::optional<QString> condition;
        std::optional<QString> location;
        std::optional<QString> stock;
        std::optional<bool> isSubmitting;
        std::optional<QString> error;
    };

    PostListingState() : PostingFields(QStringLiteral("USD")) {}

    const QString &categoryName() const { return m_categoryName; }
    // In the order picked; the first is the cover.
    const QList<platform::PickedFile> &images() const { return m_images; }
    const QString &condition() const { return m_condition; }
    const QString &location() const { return m_location; }
    // Nothing changes these two: listings are posted without either.
    bool negotiable() const { return false; }
    bool deliveryAvailable() const { return false; }
    // As typed; blank means the stock is not tracked.
    const QString &stock() const { return m_stock; }

    // The fields every posting form needs, and a photo.
    bool isValid() const;

    PostListingState copyWith(const Changes &changes) const;

private:
    QString m_categoryName;
    QList<platform::PickedFile> m_images;
    QString m_condition = QStringLiteral("Used");
    QString m_location;
    QString m_stock;
};

// The currencies and conditions the form offers, in the order shown.
const QStringList &postCurrencies();
const QStringList &postConditions();

// The quantity a stock text sends: the trimmed text as a whole number (a leading sign allowed);
// none when it is blank or not a whole number.
std::optional<qint64> stockQuantityOf(const QString &stock);

// Owns the posting form. The setters take their text as given (no trimming, no checks).
class PostListingNotifier : public posting::PostingNotifier<PostListingState>
{
public:
    static constexpr int kMaxImages = 10;

    void setCondition(const QString &condition);
    void setLocation(const QString &location);
    void setStock(const QString &stock);
    void setCategory(qint64 id, const QString &name);
    // Appends the photo; with kMaxImages already held, nothing changes.
    void addImage(const platform::PickedFile &file);
    // Drops the photo at `index` (the ones after it move up); an index outside the list does nothing.
    void removeImage(int index);

    // Posts the listing with the values of this moment. False at once (nothing changed) when the
    // form is not valid. On success the home feed's lists and the user's own listings load again
    // and the form is reset, also when its screen has gone meanwhile. A failure ends in false with
    // its text in `error` and every value kept; what the backend had stored of the listing is
    // removed by the repository first. A user change while it runs leaves the new user's form alone.
    QCoro::Task<bool> submit() override;
};

inline const state::NotifierProvider<PostListingNotifier> postListingProvider{QStringLiteral("postListingProvider"),
                                                                               {.userScoped = true}};

} // namespace kavri::listings

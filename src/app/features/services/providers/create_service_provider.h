#pragma once

// The form that offers a service: what the user entered, when it may be published, and publishing
// it. The form outlives its screen and starts afresh when the signed-in user changes.

#include "core/state/state.h"
#include "shared/posting/posting_form.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace kavri::services {

// One immutable value of the form. A default-made value is the initial form: no category, empty
// texts, "UGX", nothing running, no error.
class CreateServiceState : public posting::PostingFields
{
public:
    // Each field that is given replaces its value; `copyWith` can set a category or an error but
    // never take one away (only the initial form has none).
    struct Changes
    {
        std::optional<qint64> categoryId;
        std::optional<QString> title;
        std::optional<QString> description;
        std::optional<QString> price;
        std::optional<QString> currency;
        std::optional<QString> serviceArea;
        std::optional<bool> isSubmitting;
        std::optional<QString> error;
    };

    CreateServiceState() : PostingFields(QStringLiteral("UGX")) {}

    const QString &serviceArea() const { return m_serviceArea; }

    // The fields every posting form needs (the price text holds digits only).
    bool isValid() const { return basicsFilled(); }

    CreateServiceState copyWith(const Changes &changes) const;

    bool operator==(const CreateServiceState &other) const
    {
        return sameFields(other) && m_serviceArea == other.m_serviceArea;
    }

private:
    QString m_serviceArea;
};

// The currencies the form offers, in the order shown.
const QStringList &serviceCurrencies();

// Owns the form. The setters take their text as given (no trimming, no checks).
class CreateServiceNotifier : public posting::PostingNotifier<CreateServiceState>
{
public:
    void setCategory(qint64 id);
    void setServiceArea(const QString &serviceArea);

    // Publishes the service with the values of this moment: false at once (nothing changed) when
    // the form is not valid. On success the user's services and the featured services load again;
    // a failure ends in false with its text in `error` and every value kept. The form itself is
    // not reset here (the screen does that). A user change while it runs leaves the new user's
    // form alone.
    QCoro::Task<bool> submit() override;
};

inline const state::NotifierProvider<CreateServiceNotifier> createServiceProvider{
    QStringLiteral("createServiceProvider"), {.userScoped = true}};

} // namespace kavri::services

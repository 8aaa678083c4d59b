#pragma once

// The form that offers a service: what the user entered, when it may be published, and publishing
// it. The form outlives its screen and starts afresh when the signed-in user changes.

#include "core/state/state.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace kavri::services {

// One immutable value of the form. A default-made value is the initial form: no category, empty
// texts, "UGX", nothing running, no error.
class CreateServiceState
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

    CreateServiceState() = default;

    const std::optional<qint64> &categoryId() const { return m_categoryId; }
    const QString &title() const { return m_title; }
    const QString &description() const { return m_description; }
    // Digits only, as typed.
    const QString &price() const { return m_price; }
    const QString &currency() const { return m_currency; }
    const QString &serviceArea() const { return m_serviceArea; }
    bool isSubmitting() const { return m_isSubmitting; }
    // The text of the last failed publication, until the form is reset.
    const std::optional<QString> &error() const { return m_error; }

    // A category, a title of 3 or more characters without the blanks around it, and a price text
    // that is not empty.
    bool isValid() const;

    CreateServiceState copyWith(const Changes &changes) const;

    bool operator==(const CreateServiceState &) const = default;

private:
    std::optional<qint64> m_categoryId;
    QString m_title;
    QString m_description;
    QString m_price;
    QString m_currency = QStringLiteral("UGX");
    QString m_serviceArea;
    bool m_isSubmitting = false;
    std::optional<QString> m_error;
};

// The currencies the form offers, in the order shown.
const QStringList &serviceCurrencies();

// Owns the form. The setters take their text as given (no trimming, no checks).
class CreateServiceNotifier : public state::Notifier<CreateServiceState>
{
public:
    CreateServiceState build() override;

    void setCategory(qint64 id);
    void setTitle(const QString &title);
    void setDescription(const QString &description);
    void setPrice(const QString &price);
    void setCurrency(const QString &currency);
    void setServiceArea(const QString &serviceArea);
    void reset();

    // Publishes the service with the values of this moment: false at once (nothing changed) when
    // the form is not valid. On success the user's services and the featured services load again;
    // a failure ends in false with its text in `error` and every value kept. The form itself is
    // not reset here (the screen does that). A user change while it runs leaves the new user's
    // form alone.
    QCoro::Task<bool> submit();

private:
    void change(const CreateServiceState::Changes &changes);
};

inline const state::NotifierProvider<CreateServiceNotifier> createServiceProvider{
    QStringLiteral("createServiceProvider"), {.userScoped = true}};

} // namespace kavri::services

/*
 * Connects the listing form kept in createPropertyProvider to the posting screen. Input goes
 * through the setters to the notifier, and the getters read the kept state back, so the screen
 * holds no copy of the form. formChanged makes bindings read again, while fieldsLoaded is the
 * separate signal for refilling the text fields. opened() sets up both subscriptions, and posted()
 * clears the form after a publish.
 */
#include "features/properties/screens/create_property_screen_state.h"

#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "core/ui/message_bars.h"

#include <QVariantMap>

namespace kavri::properties {

namespace {

// Lives at namespace scope because the base class is handed its address, which therefore has to
// outlast every screen.
const posting::KeptForm<CreatePropertyNotifier> kKeptForm{createPropertyProvider};

} // namespace

QString publishFailureMessage(const std::optional<QString> &error)
{
    return posting::failureMessage(error, QStringLiteral("property"));
}

QString countText(std::optional<int> count)
{
    return count ? QString::number(*count) : QStringLiteral("—");
}

CreatePropertyScreenState::CreatePropertyScreenState(QObject *parent)
    : posting::PostingScreenState(parent, {&kKeptForm, CreatePropertyState::currencies(), &publishFailureMessage})
{
}

CreatePropertyScreenState::~CreatePropertyScreenState() = default;

void CreatePropertyScreenState::opened()
{
    m_form = container().listen(createPropertyProvider, this, &CreatePropertyScreenState::formChanged);
    // Another account starts from its own (empty) form: the fields show it.
    m_user = container().listen(state::userKeyProvider, [this] {
        // Brought up to date here, not inside a binding that reads it.
        container().read(createPropertyProvider);
        emit formChanged();
        emit fieldsLoaded();
    });
    // Announced once by hand: until the screen is attached, form() yields an empty state, so
    // anything bound earlier has to read the kept texts now.
    emit formChanged();
    emit fieldsLoaded();
}

CreatePropertyState CreatePropertyScreenState::form() const
{
    // Detached, this gives the default form: empty texts, currency USD and no counts, which
    // countText() shows as a dash.
    return isAttached() ? container().read(createPropertyProvider) : CreatePropertyState{};
}

CreatePropertyNotifier &CreatePropertyScreenState::notifier() const
{
    // Has no attachment check of its own; callers test isAttached() first.
    return container().read(createPropertyProvider.notifier);
}

QVariantList CreatePropertyScreenState::typeOptions()
{
    QVariantList options;
    for (const PropertyTypeOption &option : propertyTypeOptions())
        options.append(QVariantMap{{QStringLiteral("value"), option.value},
                                   {QStringLiteral("label"), option.label},
                                   {QStringLiteral("icon"), option.icon}});
    return options;
}

void CreatePropertyScreenState::setType(const QString &value)
{
    if (isAttached())
        notifier().setType(value);
}

void CreatePropertyScreenState::setCity(const QString &text)
{
    if (isAttached())
        notifier().setCity(text);
}

void CreatePropertyScreenState::setCountry(const QString &text)
{
    if (isAttached())
        notifier().setCountry(text);
}

void CreatePropertyScreenState::setAddress(const QString &text)
{
    if (isAttached())
        notifier().setAddress(text);
}

void CreatePropertyScreenState::stepBedrooms(Step step)
{
    // The step maps the current count to the next one. From 0, countDown gives none, which is
    // passed on as an empty optional and clears the count.
    if (isAttached())
        notifier().setBedrooms(step(form().bedrooms));
}

void CreatePropertyScreenState::stepBathrooms(Step step)
{
    if (isAttached())
        notifier().setBathrooms(step(form().bathrooms));
}

void CreatePropertyScreenState::posted(posting::PostingEditor &form)
{
    // The reset comes before fieldsLoaded, because the fields refill from the kept form and would
    // otherwise show the published texts again.
    form.reset();
    emit fieldsLoaded();
    messages().show(ui::MessageBar::success(QStringLiteral("Property listed!")).withIcon(QStringLiteral("check_circle")));
    router().go(QStringLiteral("/home"));
}

void CreatePropertyScreenState::close()
{
    if (isAttached())
        router().pop();
}

} // namespace kavri::properties

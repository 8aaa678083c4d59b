#include "features/properties/screens/create_property_screen_state.h"

#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "core/ui/message_bars.h"
#include "features/properties/providers/property_providers.h"

namespace kavri::properties {

QString publishFailureMessage(const std::optional<QString> &error)
{
    if (error && error->contains(QLatin1String("Not authenticated")))
        return QStringLiteral("Please log in to post a property.");
    return QStringLiteral("Could not post property: ") + (error ? *error : QStringLiteral("please try again"));
}

QString countText(std::optional<int> count)
{
    return count ? QString::number(*count) : QStringLiteral("—");
}

CreatePropertyScreenState::CreatePropertyScreenState(QObject *parent) : ScreenState(parent) {}

CreatePropertyScreenState::~CreatePropertyScreenState() = default;

void CreatePropertyScreenState::started()
{
    m_form = container().listen(createPropertyProvider, this, &CreatePropertyScreenState::formChanged);
    // Another account starts from its own (empty) form: the fields show it.
    m_user = container().listen(state::userKeyProvider, [this] {
        // Brought up to date here, not inside a binding that reads it.
        container().read(createPropertyProvider);
        emit formChanged();
        emit fieldsLoaded();
    });
    emit formChanged();
    emit fieldsLoaded();
}

CreatePropertyState CreatePropertyScreenState::form() const
{
    return isAttached() ? container().read(createPropertyProvider) : CreatePropertyState{};
}

QString CreatePropertyScreenState::propertyType() const { return form().propertyType.value_or(QString()); }
QString CreatePropertyScreenState::title() const { return form().title; }
QString CreatePropertyScreenState::description() const { return form().description; }
QString CreatePropertyScreenState::price() const { return form().price; }
QString CreatePropertyScreenState::currency() const { return form().currency; }
int CreatePropertyScreenState::currencyIndex() const { return int(currencies().indexOf(form().currency)); }
QString CreatePropertyScreenState::city() const { return form().city; }
QString CreatePropertyScreenState::country() const { return form().country; }
QString CreatePropertyScreenState::address() const { return form().address; }
QString CreatePropertyScreenState::bedroomsText() const { return countText(form().bedrooms); }
QString CreatePropertyScreenState::bathroomsText() const { return countText(form().bathrooms); }
bool CreatePropertyScreenState::valid() const { return form().isValid(); }
bool CreatePropertyScreenState::submitting() const { return form().isSubmitting; }

bool CreatePropertyScreenState::canPublish() const
{
    const CreatePropertyState state = form();
    return state.isValid() && !state.isSubmitting;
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

QStringList CreatePropertyScreenState::currencies()
{
    return CreatePropertyState::currencies();
}

#define KAVRI_FORM_SETTER(name)                                                                                       \
    void CreatePropertyScreenState::name(const QString &text)                                                         \
    {                                                                                                                 \
        if (isAttached())                                                                                             \
            container().read(createPropertyProvider.notifier).name(text);                                             \
    }
KAVRI_FORM_SETTER(setType)
KAVRI_FORM_SETTER(setTitle)
KAVRI_FORM_SETTER(setDescription)
KAVRI_FORM_SETTER(setPrice)
KAVRI_FORM_SETTER(setCurrency)
KAVRI_FORM_SETTER(setCity)
KAVRI_FORM_SETTER(setCountry)
KAVRI_FORM_SETTER(setAddress)
#undef KAVRI_FORM_SETTER

void CreatePropertyScreenState::bedroomsUp()
{
    if (isAttached())
        container().read(createPropertyProvider.notifier).setBedrooms(CreatePropertyState::countUp(form().bedrooms));
}

void CreatePropertyScreenState::bedroomsDown()
{
    if (isAttached())
        container().read(createPropertyProvider.notifier).setBedrooms(CreatePropertyState::countDown(form().bedrooms));
}

void CreatePropertyScreenState::bathroomsUp()
{
    if (isAttached())
        container().read(createPropertyProvider.notifier).setBathrooms(CreatePropertyState::countUp(form().bathrooms));
}

void CreatePropertyScreenState::bathroomsDown()
{
    if (isAttached())
        container().read(createPropertyProvider.notifier).setBathrooms(CreatePropertyState::countDown(form().bathrooms));
}

void CreatePropertyScreenState::submit()
{
    if (!isAttached() || !canPublish())
        return;
    launch(runSubmit());
}

QCoro::Task<void> CreatePropertyScreenState::runSubmit()
{
    CreatePropertyNotifier &notifier = container().read(createPropertyProvider.notifier);
    const bool published = co_await guard(notifier.submit());
    if (!published) {
        messages().show(ui::MessageBar::failure(publishFailureMessage(form().error)));
        co_return;
    }
    notifier.reset();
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

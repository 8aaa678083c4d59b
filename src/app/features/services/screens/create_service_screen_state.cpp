#include "features/services/screens/create_service_screen_state.h"

#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "core/ui/message_bars.h"
#include "features/home/providers/home_provider.h"
#include "features/services/providers/create_service_provider.h"

#include <QVariantMap>

namespace kavri::services {

namespace {

// Publishes and, on success, resets the form whether or not the screen is still there: a form left
// holding a published service would publish it again.
QCoro::Task<bool> publishAndReset(state::ProviderContainer *container)
{
    CreateServiceNotifier &notifier = container->read(createServiceProvider.notifier);
    const QString user = container->userKey();
    const bool published = co_await notifier.submit();
    if (published && container->userKey() == user)
        container->read(createServiceProvider.notifier).reset();
    co_return published;
}

} // namespace

QString serviceFailureMessage(const std::optional<QString> &error)
{
    if (error && error->contains(QLatin1String("Not authenticated")))
        return QStringLiteral("Please log in to post a service.");
    return QStringLiteral("Could not post service: ") + (error ? *error : QStringLiteral("please try again"));
}

CreateServiceScreenState::CreateServiceScreenState(QObject *parent) : ui::ScreenState(parent) {}

CreateServiceScreenState::~CreateServiceScreenState() = default;

void CreateServiceScreenState::started()
{
    home::retryFailedCategories(container());
    const CreateServiceState kept = container().read(createServiceProvider);
    m_kept = QStringList{kept.title(), kept.description(), kept.price(), kept.serviceArea()};
    emit fieldsOpened();
    m_form = container().listen(createServiceProvider, this, &CreateServiceScreenState::formChanged, true);
    m_categories =
        container().listen(home::categoriesProvider, this, &CreateServiceScreenState::categoriesChanged, true);
}

CreateServiceState CreateServiceScreenState::form() const
{
    return isAttached() ? container().read(createServiceProvider) : CreateServiceState();
}

bool CreateServiceScreenState::canPublish() const
{
    const CreateServiceState current = form();
    return isAttached() && current.isValid() && !current.isSubmitting();
}

bool CreateServiceScreenState::valid() const
{
    return form().isValid();
}

bool CreateServiceScreenState::submitting() const
{
    return form().isSubmitting();
}

bool CreateServiceScreenState::categoriesLoading() const
{
    return isAttached() && container().read(home::categoriesProvider).isLoading();
}

QVariantList CreateServiceScreenState::categories() const
{
    QVariantList chips;
    if (!isAttached())
        return chips;
    const auto value = container().read(home::categoriesProvider);
    if (value.isLoading() || value.hasError() || !value.hasValue())
        return chips;
    for (const data::Category &category : value.value())
        chips.append(QVariantMap{{QStringLiteral("id"), category.id()}, {QStringLiteral("name"), category.name()}});
    return chips;
}

QVariant CreateServiceScreenState::categoryId() const
{
    const std::optional<qint64> id = form().categoryId();
    return id ? QVariant(*id) : QVariant();
}

QString CreateServiceScreenState::currency() const
{
    return form().currency();
}

int CreateServiceScreenState::currencyIndex() const
{
    return int(serviceCurrencies().indexOf(currency()));
}

QStringList CreateServiceScreenState::currencies() const
{
    return serviceCurrencies();
}

QString CreateServiceScreenState::keptTitle() const
{
    return m_kept.at(0);
}

QString CreateServiceScreenState::keptDescription() const
{
    return m_kept.at(1);
}

QString CreateServiceScreenState::keptPrice() const
{
    return m_kept.at(2);
}

QString CreateServiceScreenState::keptServiceArea() const
{
    return m_kept.at(3);
}

void CreateServiceScreenState::setTitle(const QString &text)
{
    container().read(createServiceProvider.notifier).setTitle(text);
}

void CreateServiceScreenState::setDescription(const QString &text)
{
    container().read(createServiceProvider.notifier).setDescription(text);
}

void CreateServiceScreenState::setPrice(const QString &text)
{
    container().read(createServiceProvider.notifier).setPrice(text);
}

void CreateServiceScreenState::setServiceArea(const QString &text)
{
    container().read(createServiceProvider.notifier).setServiceArea(text);
}

void CreateServiceScreenState::setCurrency(const QString &currency)
{
    container().read(createServiceProvider.notifier).setCurrency(currency);
}

void CreateServiceScreenState::chooseCategory(qint64 id)
{
    container().read(createServiceProvider.notifier).setCategory(id);
}

void CreateServiceScreenState::submit()
{
    if (!canPublish())
        return;
    launch(runSubmit());
}

QCoro::Task<void> CreateServiceScreenState::runSubmit()
{
    auto publication = publishAndReset(&container());
    const bool published = co_await guard(std::move(publication));
    if (!published) {
        messages().show(ui::MessageBar::failure(serviceFailureMessage(form().error())));
        co_return;
    }
    emit fieldsCleared();
    messages().show(ui::MessageBar::success(QStringLiteral("Service listed!")).withRadius(12));
    router().go(QStringLiteral("/profile"));
}

void CreateServiceScreenState::close()
{
    router().pop();
}

} // namespace kavri::services

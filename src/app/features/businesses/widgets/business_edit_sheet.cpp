#include "features/businesses/widgets/business_edit_sheet.h"

#include "core/logging.h"
#include "core/providers/backend_client_provider.h"
#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "core/ui/clock.h"
#include "core/ui/message_bars.h"
#include "core/ui/modals.h"
#include "features/businesses/models/business_extras.h"
#include "features/businesses/providers/business_providers.h"

#include <exception>
#include <memory>

namespace kavri::shared {

using backend::Json;
using businesses::WeekHours;

namespace {

const QString kTable = QStringLiteral("businesses");
const QString kColumns = QStringLiteral("id,owner_id,business_name,description,business_type,phone,whatsapp,email,"
                                        "website,address,delivery_areas,opening_hours,logo_url");

// The form's keys and the columns they come from.
const std::pair<const char *, const char *> kFieldColumns[] = {
    {"name", "business_name"}, {"description", "description"}, {"phone", "phone"},
    {"whatsapp", "whatsapp"},  {"email", "email"},             {"website", "website"},
    {"address", "address"},    {"delivery", "delivery_areas"},
};

QString textOf(const Json &row, const char *column)
{
    const auto value = row.find(column);
    return value != row.end() && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
}

Json textOrNull(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? Json(nullptr) : Json(trimmed);
}

QString failureText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// The page's row, or none when it is missing or cannot be read.
QCoro::Task<std::optional<Json>> loadRow(backend::BackendClient *client, QString businessId)
{
    try {
        backend::QueryBuilder query = client->from(kTable);
        query.select(kColumns).eq(QStringLiteral("id"), Json(businessId));
        const Json row = co_await query.maybeSingle();
        if (!row.is_object())
            co_return std::nullopt;
        co_return row;
    } catch (const std::exception &e) {
        qCWarning(lcUi) << "the business to edit could not be loaded:" << e.what();
        co_return std::nullopt;
    }
}

// A write to the page's row; the failure's text, or none on success.
QCoro::Task<std::optional<QString>> writeRow(backend::BackendClient *client, QString businessId, std::optional<Json> update)
{
    try {
        backend::QueryBuilder query = client->from(kTable);
        if (update)
            query.update(std::move(*update));
        else
            query.deleteRows();
        query.eq(QStringLiteral("id"), Json(businessId)).select(QStringLiteral("id"));
        // The row rules hide a row the user may not change: the write then touches nothing.
        const Json rows = co_await query.execute();
        if (!rows.is_array() || rows.empty())
            co_return QStringLiteral("this business no longer exists or is not yours to change");
        co_return std::nullopt;
    } catch (const std::exception &e) {
        co_return failureText(e);
    }
}

// What the directory, the user's pages and the page itself show is loaded again.
void refreshBusinessViews(state::ProviderContainer &container, const QString &businessId)
{
    container.invalidate(businesses::businessesFeedProvider);
    container.invalidate(businesses::myBusinessesProvider);
    container.invalidate(businesses::businessDetailProvider(businessId));
}

// What one save writes, taken from the sheet when "Save changes" was pressed.
struct SaveJob
{
    QString businessId;
    QString ownerId;
    Json main;
    Json extras;
    std::optional<platform::PickedFile> photo;
    qint64 nowMs = 0;
};

// Built outside the coroutine: g++ 12 cannot compile such initializers inside one.
SaveJob saveJob(QString businessId, QString ownerId, Json main, Json extras, std::optional<platform::PickedFile> photo,
                qint64 nowMs)
{
    return SaveJob{std::move(businessId), std::move(ownerId), std::move(main), std::move(extras), std::move(photo),
                   nowMs};
}

// The whole save, apart from the sheet: once started it runs to its end whatever becomes of the
// sheet or the page under it. The main update first (its failure is told and ends the save), then
// the extras and the photo, whose failures are not reported (what was stored before them stays);
// then what shows the business loads again and the outcome is told. True when the main update
// took.
QCoro::Task<bool> saveBusiness(QPointer<ui::AppContext> context, backend::BackendClient *client, SaveJob job)
{
    if (const auto failure = co_await writeRow(client, job.businessId, std::move(job.main))) {
        if (context)
            context->messages()->show(ui::MessageBar::plain(QStringLiteral("Could not save: ") + *failure));
        co_return false;
    }
    if (const auto failure = co_await writeRow(client, job.businessId, std::move(job.extras)))
        qCWarning(lcUi) << "the business's extras were not saved:" << *failure;
    if (job.photo) {
        try {
            co_await businesses::storeBusinessPhoto(*client, job.ownerId, job.businessId, std::move(*job.photo),
                                                    job.nowMs);
        } catch (const std::exception &e) {
            qCWarning(lcUi) << "the business's photo was not stored:" << e.what();
        }
    }
    if (!context)
        co_return true;
    refreshBusinessViews(context->container(), job.businessId);
    context->messages()->show(ui::MessageBar::plain(QStringLiteral("Business updated ✓")));
    co_return true;
}

} // namespace

BusinessEditor::BusinessEditor(QString businessId, QQuickItem *page, QObject *parent)
    : ScreenState(parent), m_businessId(std::move(businessId)), m_page(page),
      m_extras(new businesses::BusinessExtrasForm(this))
{
    connect(m_extras, &businesses::BusinessExtrasForm::photoChanged, this, &BusinessEditor::photoLabelChanged);
}

void BusinessEditor::started()
{
    m_extras->attach(context());
}

void BusinessEditor::load(const Json &row)
{
    for (const auto &[key, column] : kFieldColumns)
        m_fields.insert(QString::fromLatin1(key), textOf(row, column));
    m_ownerId = textOf(row, "owner_id");
    m_hadLogo = !textOf(row, "logo_url").isEmpty();
    const auto hours = row.find("opening_hours");
    m_hoursStored = hours != row.end() && hours->is_object();
    m_extras->load(textOf(row, "business_type"),
                   WeekHours::fromStored(hours != row.end() ? *hours : Json(nullptr)));
    emit fieldsChanged();
    emit photoLabelChanged();
}

void BusinessEditor::setField(const QString &key, const QString &text)
{
    if (!m_fields.contains(key) || m_fields.value(key).toString() == text)
        return;
    m_fields.insert(key, text);
    emit fieldsChanged();
}

QString BusinessEditor::photoLabel() const
{
    if (m_extras->photoPicked())
        return QStringLiteral("New photo selected ✓");
    return m_hadLogo ? QStringLiteral("Change logo / cover photo") : QStringLiteral("Add logo / cover photo");
}

Json BusinessEditor::mainUpdate() const
{
    // No rule applies here: an empty name is saved as an empty text.
    return Json{{"business_name", field(QStringLiteral("name")).trimmed()},
                {"description", textOrNull(field(QStringLiteral("description")))},
                {"phone", textOrNull(field(QStringLiteral("phone")))},
                {"whatsapp", textOrNull(field(QStringLiteral("whatsapp")))},
                {"email", textOrNull(field(QStringLiteral("email")))},
                {"website", textOrNull(field(QStringLiteral("website")))},
                {"address", textOrNull(field(QStringLiteral("address")))}};
}

Json BusinessEditor::extrasUpdate() const
{
    Json row = Json::object();
    const QString type = m_extras->businessType();
    if (!type.isEmpty()) {
        row["business_type"] = type;
        const std::optional<QString> category = businesses::categoryForType(type);
        row["category"] = category ? Json(*category) : Json(nullptr);
    }
    row["delivery_areas"] = textOrNull(field(QStringLiteral("delivery")));
    // Hours read back from the store hold one time pair for the week; writing them unchanged
    // would flatten per-day hours that another client stored. Without stored hours the sheet shows
    // the default week, and that is what a save stores.
    if (m_extras->hoursEdited() || !m_hoursStored)
        row["opening_hours"] = m_extras->hours().toJson();
    return row;
}

bool BusinessEditor::confirmsDelete(const QString &typed)
{
    return typed.trimmed() == QLatin1String("DELETE");
}

void BusinessEditor::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void BusinessEditor::save()
{
    if (isAttached() && !m_busy)
        launch(runSave());
}

QCoro::Task<void> BusinessEditor::runSave()
{
    // The sheet stays open and cannot be dismissed while busy; it closes once everything is written.
    setBusy(true);
    backend::BackendClient *client = container().read(backendClientProvider);
    const qint64 nowMs = container().read(ui::clockProvider).now().toMSecsSinceEpoch();
    SaveJob job = saveJob(m_businessId, m_ownerId, mainUpdate(), extrasUpdate(), m_extras->photo(), nowMs);
    const QPointer<ui::AppContext> appContext(&context());
    const bool saved = co_await guard(saveBusiness(appContext, client, std::move(job)));
    setBusy(false);
    if (saved)
        emit finished(true);
}

void BusinessEditor::askDelete()
{
    if (isAttached() && !m_busy && m_page)
        launch(runDelete());
}

QCoro::Task<void> BusinessEditor::runDelete()
{
    const std::optional<QVariant> typed =
        co_await guard(ui::showModal(m_page, QStringLiteral("features/businesses/widgets/DeleteBusinessDialog.qml")));
    if (!typed || !confirmsDelete(typed->toString()))
        co_return;
    setBusy(true);
    backend::BackendClient *client = container().read(backendClientProvider);
    state::ProviderContainer &providers = container();
    const QString businessId = m_businessId;
    const QPointer<BusinessEditor> self(this);
    // Not guarded: a deleted page leaves every list even when the sheet was closed meanwhile.
    const std::optional<QString> failure = co_await writeRow(client, businessId, std::nullopt);
    if (!failure)
        refreshBusinessViews(providers, businessId);
    if (!self)
        co_return;
    setBusy(false);
    if (failure) {
        messages().show(ui::MessageBar::plain(QStringLiteral("Could not delete: ") + *failure));
        co_return;
    }
    emit finished(false);
    router().go(QStringLiteral("/businesses"));
    messages().show(ui::MessageBar::plain(QStringLiteral("Business deleted — your account is untouched.")));
}

QCoro::Task<bool> showBusinessEditSheet(QQuickItem *page, QString businessId)
{
    QPointer<QQuickItem> caller(page);
    ui::AppContext *context = page ? ui::AppContext::of(page) : nullptr;
    if (!context)
        co_return false;
    QPointer<ui::AppContext> contextAlive(context);
    state::ProviderContainer &container = context->container();
    backend::BackendClient *client = container.read(backendClientProvider);

    const std::optional<Json> row = co_await loadRow(client, businessId);
    if (!row || !caller || !contextAlive)
        co_return false;

    auto editor = std::make_unique<BusinessEditor>(businessId, caller.data());
    editor->attach(*context);
    editor->load(*row);
    QVariantMap properties;
    properties.insert(QStringLiteral("editor"), QVariant::fromValue(static_cast<QObject *>(editor.get())));
    const std::optional<QVariant> answer =
        co_await ui::showModal(caller.data(), QStringLiteral("features/businesses/widgets/BusinessEditSheet.qml"), properties);
    // A save has written everything, reloaded the views and told its outcome before the sheet closed.
    co_return answer && answer->toBool();
}

} // namespace kavri::shared

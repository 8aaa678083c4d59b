/*
 * Runs the screen on which a signed-in user applies for verification. On start it reads the
 * profile and a request's status from the backend, and from these view() chooses between
 * "verified", "pending" and "form". The form's texts and picked documents gather in the State
 * until submit() checks them, copies them into an Application and hands it to sendApplication,
 * which uploads the documents before it files the request. The free coroutines never touch the
 * State: they catch their own failures and return a plain result, which the State's coroutines
 * await through guard() and then apply.
 */
#include "features/verification/screens/get_verified_screen_state.h"

#include "core/backend/backend_client.h"
#include "core/backend/backend_error.h"
#include "core/logging.h"
#include "core/providers/backend_client_provider.h"
#include "core/providers/platform_providers.h"
#include "core/theme/app_theme.h"
#include "core/ui/app_context.h"
#include "core/ui/clock.h"
#include "data/repositories/verification_repository.h"

#include <algorithm>
#include <utility>

namespace kavri::verification {

using backend::Json;

namespace {

const QString kPending = QStringLiteral("pending");
const QString kRejected = QStringLiteral("rejected");

// Works on single UTF-16 units and keeps ASCII only, so an accented letter or a space is not kept,
// and an emoji counts as two units that are not kept.
bool keptInName(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
           || u == u'.' || u == u'-';
}

// What the load found: the profile's level and name, and the latest request's status.
struct Standing
{
    qint64 level = 0;
    QString name;
    // Stays unset when there is no request or its status is not a text; view() then falls through
    // to the form.
    std::optional<QString> status;
};

// Anything but a number counts as level 0, which load() treats as not verified. A fractional
// number is cut towards zero, so 0.9 gives 0 and 1.5 gives 1.
qint64 levelOf(const Json &profile)
{
    if (!profile.is_object())
        return 0;
    const auto it = profile.find("verification_level");
    if (it == profile.end() || !it->is_number())
        return 0;
    return it->is_number_integer() ? it->get<qint64>() : qint64(it->get<double>());
}

// The non-empty texts of first_name and last_name, joined by one space.
QString nameOf(const Json &profile)
{
    QStringList parts;
    if (profile.is_object())
        for (const char *key : {"first_name", "last_name"}) {
            const auto it = profile.find(key);
            if (it != profile.end() && it->is_string() && !it->get<QString>().isEmpty())
                parts.append(it->get<QString>());
        }
    return parts.join(QLatin1Char(' '));
}

// The profile, then the latest request; none when either read failed. Apart from the State: a
// guarded await must not sit inside a catch-all.
QCoro::Task<std::optional<Standing>> readStanding(backend::BackendClient *client, QString userId)
{
    // Both reads share one try, so a failed request query also drops a profile that was already
    // read. The caller gets a whole standing or none.
    try {
        backend::QueryBuilder profileQuery = client->from(QStringLiteral("profiles"));
        profileQuery.select(QStringLiteral("verification_level, first_name, last_name"))
            .eq(QStringLiteral("id"), Json(userId));
        const Json profile = co_await profileQuery.maybeSingle();
        backend::QueryBuilder requestQuery = client->from(QStringLiteral("verification_requests"));
        requestQuery.select(QStringLiteral("status"))
            .eq(QStringLiteral("user_id"), Json(userId))
            .order(QStringLiteral("created_at"))
            .limit(1);
        const Json request = co_await requestQuery.maybeSingle();
        Standing standing;
        standing.level = levelOf(profile);
        standing.name = nameOf(profile);
        if (request.is_object()) {
            const auto it = request.find("status");
            if (it != request.end() && it->is_string())
                standing.status = it->get<QString>();
        }
        co_return standing;
    } catch (...) {
        qCInfo(lcFeatures) << "the verification standing was not read:" << currentFailureText();
    }
    co_return std::nullopt;
}

// A failing picker adds nothing.
QCoro::Task<QList<platform::PickedFile>> pickSeveral(std::shared_ptr<platform::ImagePicker> picker)
{
    try {
        co_return co_await picker->pickMultiImage();
    } catch (...) {
        qCInfo(lcFeatures) << "the document picker failed:" << currentFailureText();
    }
    co_return QList<platform::PickedFile>();
}

// Owns a copy of everything the sending needs, so edits made to the form while it runs do not
// change what is filed.
struct Application
{
    QString userId;
    QString legalName;
    QString businessName;
    QString note;
    QList<platform::PickedFile> documents;
    ui::Clock clock;
};

// Uploads the documents one after another, then files the application. Empty when it was filed,
// else the text to show.
QCoro::Task<QString> sendApplication(backend::BackendClient *client, Application application)
{
    std::exception_ptr failure;
    try {
        const data::VerificationRepository repository(*client);
        QStringList paths;
        qint64 lastMs = 0;
        for (const platform::PickedFile &file : application.documents) {
            // Two documents of the same name picked within one millisecond would get one path, and
            // the second upload would be refused as existing.
            const qint64 ms = std::max(application.clock.now().toMSecsSinceEpoch(), lastMs + 1);
            // With the clock standing at 1000 for three files, the stamps are 1000, 1001 and 1002.
            // A clock that steps back is covered too, since each stamp is at least one above the
            // last.
            lastMs = ms;
            const QString path = documentObjectPath(application.userId, ms, file.path);
            QCoro::Task<void> upload = repository.uploadDocument(path, file.bytes);
            co_await std::move(upload);
            paths.append(path);
        }
        // Reached only when every upload succeeded: an exception in the loop skips the filing and
        // ends in the failure text. The paths keep the order in which the documents were picked.
        QCoro::Task<void> call =
            repository.apply(application.legalName, application.businessName, application.note, paths);
        co_await std::move(call);
        co_return QString();
    } catch (...) {
        failure = std::current_exception();
    }
    co_return applicationFailureText(failure);
}

} // namespace

// Each run of characters that are not kept becomes one underscore: "my  file (1).pdf" gives
// "my_file_1_.pdf". An underscore already in the name ends a run, so "a _b" gives "a__b".
QString sanitisedFileName(const QString &fileName)
{
    QString out;
    out.reserve(fileName.size());
    bool inRun = false;
    for (const QChar c : fileName) {
        if (keptInName(c)) {
            out.append(c);
            inRun = false;
        } else if (!inRun) {
            out.append(QLatin1Char('_'));
            inRun = true;
        }
    }
    return out;
}

// Rethrows the stored exception to sort it by type, so the pointer must not be null. Only a Rest
// error with a message has its own text shown; other failures are logged and fall through to the
// generic text.
QString applicationFailureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const backend::BackendError &error) {
        qCInfo(lcFeatures) << "the verification request failed:" << error.toString();
        if (error.service() == backend::BackendError::Service::Rest && !error.message().isEmpty())
            return error.message();
    } catch (...) {
        qCInfo(lcFeatures) << "the verification request failed:" << currentFailureText();
    }
    return GetVerifiedScreenState::genericFailureText();
}

// User "u1", time 1700 and file "/tmp/my id.pdf" give "u1/1700-my_id.pdf". Only the part after the
// last slash is used; a path without a slash is used whole.
QString documentObjectPath(const QString &userId, qint64 epochMs, const QString &filePath)
{
    const QString name = filePath.section(QLatin1Char('/'), -1);
    return userId + QLatin1Char('/') + QString::number(epochMs) + QLatin1Char('-') + sanitisedFileName(name);
}

GetVerifiedScreenState::GetVerifiedScreenState(QObject *parent) : ScreenState(parent) {}

GetVerifiedScreenState::~GetVerifiedScreenState() = default;

void GetVerifiedScreenState::started()
{
    launch(load());
}

// A verified profile wins over any request status. A rejected, unknown or absent status leads to
// the form, so a rejected user can apply again.
QString GetVerifiedScreenState::view() const
{
    if (m_verified)
        return QStringLiteral("verified");
    if (m_status == kPending)
        return kPending;
    return QStringLiteral("form");
}

bool GetVerifiedScreenState::rejected() const
{
    return m_status == kRejected;
}

void GetVerifiedScreenState::setLegalName(const QString &text)
{
    if (m_legalName == text)
        return;
    m_legalName = text;
    emit legalNameChanged();
}

void GetVerifiedScreenState::setBusinessName(const QString &text)
{
    if (m_businessName == text)
        return;
    m_businessName = text;
    emit businessNameChanged();
}

void GetVerifiedScreenState::setNote(const QString &text)
{
    if (m_note == text)
        return;
    m_note = text;
    emit noteChanged();
}

QString GetVerifiedScreenState::documentsButtonText() const
{
    if (m_documents.isEmpty())
        return QStringLiteral("Attach legal documents *");
    return QString::number(m_documents.size()) + QStringLiteral(" document(s) attached — add more");
}

QString GetVerifiedScreenState::submitText() const
{
    return m_submitting ? QStringLiteral("Submitting…") : QStringLiteral("Submit application");
}

QColor GetVerifiedScreenState::rejectedColor() const
{
    return QColor::fromRgb(theme::palette::warning);
}

void GetVerifiedScreenState::setError(const QString &text)
{
    if (m_error == text)
        return;
    m_error = text;
    emit errorChanged();
}

void GetVerifiedScreenState::setSubmitting(bool submitting)
{
    if (m_submitting == submitting)
        return;
    m_submitting = submitting;
    emit submittingChanged();
}

// Without a user, or when the read failed, the State is left as it was. Level and status are both
// set before the one signal, so the view never sees a new level with an old status.
QCoro::Task<void> GetVerifiedScreenState::load()
{
    backend::BackendClient *client = container().read(backendClientProvider);
    const std::optional<backend::AuthUser> user = client->currentUser();
    if (!user)
        co_return;
    QCoro::Task<std::optional<Standing>> reading = readStanding(client, user->id());
    const std::optional<Standing> standing = co_await guard(std::move(reading));
    if (!standing)
        co_return;
    m_verified = standing->level > 0;
    m_status = standing->status;
    emit viewChanged();
    // A name typed before the profile arrived stays.
    if (m_legalName.isEmpty())
        setLegalName(standing->name);
}

void GetVerifiedScreenState::pickDocuments()
{
    if (isAttached())
        launch(runPick());
}

QCoro::Task<void> GetVerifiedScreenState::runPick()
{
    QCoro::Task<QList<platform::PickedFile>> picking = pickSeveral(container().read(imagePickerProvider));
    const QList<platform::PickedFile> picked = co_await guard(std::move(picking));
    if (picked.isEmpty())
        co_return;
    // A further pick adds to the earlier ones, and a file picked twice is listed twice.
    m_documents.append(picked);
    emit documentsChanged();
}

// A QCoro task runs at once up to its first suspension, and runSubmit sets the flag before it
// awaits, so a second tap during sending finds it set and does nothing.
void GetVerifiedScreenState::submit()
{
    if (isAttached() && !m_submitting)
        launch(runSubmit());
}

QCoro::Task<void> GetVerifiedScreenState::runSubmit()
{
    backend::BackendClient *client = container().read(backendClientProvider);
    const std::optional<backend::AuthUser> user = client->currentUser();
    if (!user)
        co_return;
    setError(QString());
    // The checks run in order and stop at the first failure, so one error shows at a time. A name
    // of spaces only counts as missing.
    const QString legalName = m_legalName.trimmed();
    if (legalName.isEmpty()) {
        setError(legalNameMissingText());
        co_return;
    }
    if (m_documents.isEmpty()) {
        setError(documentsMissingText());
        co_return;
    }
    setSubmitting(true);
    // Filled member by member: g++ 12 mishandles brace lists inside coroutines.
    Application application;
    application.userId = user->id();
    application.legalName = legalName;
    application.businessName = m_businessName.trimmed();
    application.note = m_note.trimmed();
    application.documents = m_documents;
    application.clock = container().read(ui::clockProvider);
    QCoro::Task<QString> sending = sendApplication(client, std::move(application));
    const QString failure = co_await guard(std::move(sending));
    // sendApplication reports failure as text instead of throwing, so the button is freed after a
    // failure as well as a success. The fields and documents are kept, ready for another try.
    setSubmitting(false);
    if (!failure.isEmpty()) {
        setError(failure);
        co_return;
    }
    // The backend made the request; it is shown as under review without reading it back.
    m_status = kPending;
    emit viewChanged();
}

} // namespace kavri::verification

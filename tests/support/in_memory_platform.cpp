/*
 * Answers plugin channel calls from state held in memory, so code that talks to the host's plugins
 * can run without the host. The constructor registers a handler per channel through serve(), which
 * logs a call, looks for a scripted failure, checks that the arguments form a map and only then
 * runs the channel's own method. Those methods read arguments through the typed readers at the
 * top, which throw ChannelError on a mismatch. Tests and handlers share the same state members, so
 * a change made by a test takes effect from the next call on.
 */
#include "in_memory_platform.h"

#include "channel_names.h"

#include <QDir>
#include <QUrl>

#include <cmath>
#include <numbers>

namespace kavri::test {

using kavri::engine::ChannelError;
namespace ErrorCode = kavri::engine::ErrorCode;

namespace {

// Being noreturn, this and unknownMethod() can end a function that returns a value without a
// return statement after them.
[[noreturn]] void badArguments(const QString &what)
{
    throw ChannelError(ErrorCode::BadArguments, what);
}

[[noreturn]] void unknownMethod(const QString &method)
{
    throw ChannelError(ErrorCode::NotImplemented, QStringLiteral("no method ") + method);
}

// Compares the stored type and converts nothing: the number 5 is refused although QVariant could
// turn it into "5". A missing argument arrives as an invalid variant and fails the same test.
QString text(const QVariantMap &args, const char *name)
{
    const QVariant value = args.value(QLatin1String(name));
    if (value.typeId() != QMetaType::QString)
        badArguments(QStringLiteral("%1 must be a text").arg(QLatin1String(name)));
    return value.toString();
}

QString key(const QVariantMap &args)
{
    const QString k = text(args, "key");
    if (k.isEmpty())
        badArguments(QStringLiteral("empty key"));
    return k;
}

bool flag(const QVariantMap &args, const char *name)
{
    const QVariant value = args.value(QLatin1String(name));
    if (value.typeId() != QMetaType::Bool)
        badArguments(QStringLiteral("%1 must be a boolean").arg(QLatin1String(name)));
    return value.toBool();
}

// Both widths count, since a whole number may arrive as either. Booleans and unsigned types do
// not.
bool isInteger(const QVariant &value)
{
    return value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong;
}

// Takes whole numbers too and widens them, so 3 comes back as 3.0.
double number(const QVariantMap &args, const char *name)
{
    const QVariant value = args.value(QLatin1String(name));
    if (value.typeId() != QMetaType::Double && !isInteger(value))
        badArguments(QStringLiteral("%1 must be a number").arg(QLatin1String(name)));
    return value.toDouble();
}

// Refuses a double even when it has no fraction: 5000 passes, 5000.0 does not.
qint64 integer(const QVariantMap &args, const char *name)
{
    const QVariant value = args.value(QLatin1String(name));
    if (!isInteger(value))
        badArguments(QStringLiteral("%1 must be an integer").arg(QLatin1String(name)));
    return value.toLongLong();
}

// Used twice: as the folder names the constructor creates and as the kinds getDirectory accepts. A
// kind added here is therefore both created and served.
const QStringList DirectoryKinds{QStringLiteral("support"), QStringLiteral("cache"), QStringLiteral("temporary"),
                                 QStringLiteral("documents")};

} // namespace

// Keeps a reference to the registry and uses it again in the destructor, so the registry must
// outlive this object.
InMemoryPlatform::InMemoryPlatform(kavri::engine::PluginRegistry &registry) : m_registry(registry)
{
    // Created up front, so a path answered by getDirectory already exists when the caller writes
    // to it.
    for (const QString &kind : DirectoryKinds)
        QDir(m_directories.path()).mkpath(kind);

    serve(kavri::channels::SharedPreferences, [this](const QString &m, const QVariantMap &a) { return preferencesCall(m, a); });
    serve(kavri::channels::SecureStorage, [this](const QString &m, const QVariantMap &a) { return secureCall(m, a); });
    serve(kavri::channels::Location, [this](const QString &m, const QVariantMap &a) { return locationCall(m, a); });
    serve(kavri::channels::FilePanels, [this](const QString &m, const QVariantMap &a) { return filePanelsCall(m, a); });
    serve(kavri::channels::UrlLauncher, [this](const QString &m, const QVariantMap &a) { return urlCall(m, a); });
    serve(kavri::channels::Sharing, [this](const QString &m, const QVariantMap &a) { return sharingCall(m, a); });
    serve(kavri::channels::PackageInfo, [this](const QString &m, const QVariantMap &a) { return packageInfoCall(m, a); });
    serve(kavri::channels::StandardDirectories,
          [this](const QString &m, const QVariantMap &a) { return directoriesCall(m, a); });
    serve(kavri::channels::Sqlite, [this](const QString &m, const QVariantMap &a) { return sqliteCall(m, a); });
    // Links only travel from the host to the program, so no method exists here. A call is still
    // logged before it is refused.
    serve(kavri::channels::DeepLinks, [](const QString &m, const QVariantMap &) -> QVariant { unknownMethod(m); });
}

// The registered handlers capture this, so they have to be replaced before the members they use
// are destroyed.
InMemoryPlatform::~InMemoryPlatform()
{
    for (const QString &channel : std::as_const(m_channels))
        m_registry.setMethodHandler(channel, nullptr);
}

void InMemoryPlatform::serve(const QString &channel, Handler handler)
{
    m_channels.append(channel);
    // The body never awaits, so one call is logged and handled in a single run. Its captures live
    // in the closure and not in the coroutine's frame; if an await is ever added, copy them to
    // locals first, because the handler may have been replaced by the time the body resumes.
    m_registry.setMethodHandler(
        channel, [this, channel, handler = std::move(handler)](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
            m_calls.append(Call{channel, method, arguments});
            // Comes before any argument check, so a scripted failure also hides wrong arguments
            // and leaves the plugin's state untouched.
            for (const Failure &failure : std::as_const(m_failures)) {
                if (failure.channel == channel && failure.method == method)
                    throw ChannelError(failure.code, failure.message);
            }
            // Missing or null arguments pass and become an empty map, which suits methods without
            // parameters. Anything else, such as a list, is refused.
            if (arguments.isValid() && !arguments.isNull() && arguments.typeId() != QMetaType::QVariantMap)
                badArguments(QString::fromLatin1("arguments must be a map"));
            co_return handler(method, arguments.toMap());
        });
}

QList<InMemoryPlatform::Call> InMemoryPlatform::callsOn(const QString &channel) const
{
    QList<Call> matching;
    for (const Call &call : m_calls) {
        if (call.channel == channel)
            matching.append(call);
    }
    return matching;
}

// Failures are searched in the order they were added and the first match is thrown. To change the
// code for the same channel and method, call clearFailures() first.
void InMemoryPlatform::failCalls(const QString &channel, const QString &method, const QString &code,
                                 const QString &message)
{
    m_failures.append(Failure{channel, method, code, message});
}

QString InMemoryPlatform::directory(const QString &kind) const
{
    return QDir(m_directories.path()).filePath(kind);
}

// Goes out as an event and not as a method call, so it does not show up in calls().
void InMemoryPlatform::emitDeepLink(const QString &link)
{
    m_registry.sendEvent(kavri::channels::DeepLinks, link);
}

QVariant InMemoryPlatform::preferencesCall(const QString &method, const QVariantMap &args)
{
    if (method == QLatin1String("getAll"))
        return m_preferences;
    if (method == QLatin1String("setString")) {
        // Key and value are both checked before the insert, so a rejected call leaves the store as
        // it was. The other setters work the same way.
        const QString k = key(args);
        m_preferences.insert(k, text(args, "value"));
        return true;
    }
    if (method == QLatin1String("setBool")) {
        const QString k = key(args);
        m_preferences.insert(k, flag(args, "value"));
        return true;
    }
    if (method == QLatin1String("setDouble")) {
        const QString k = key(args);
        // number() has already converted the value, so a whole number such as 2 is stored, and
        // later returned by getAll, as the double 2.0.
        m_preferences.insert(k, number(args, "value"));
        return true;
    }
    if (method == QLatin1String("remove")) {
        m_preferences.remove(key(args));
        return true;
    }
    unknownMethod(method);
}

QVariant InMemoryPlatform::secureCall(const QString &method, const QVariantMap &args)
{
    // All three methods need the key, so it is read once, ahead of the method name.
    const QString k = key(args);
    if (method == QLatin1String("read"))
        return m_secrets.contains(k) ? QVariant(m_secrets.value(k)) : QVariant();
    if (method == QLatin1String("write")) {
        m_secrets.insert(k, text(args, "value"));
        return {};
    }
    if (method == QLatin1String("delete")) {
        m_secrets.remove(k);
        return {};
    }
    unknownMethod(method);
}

QVariant InMemoryPlatform::locationCall(const QString &method, const QVariantMap &args)
{
    if (method == QLatin1String("isServiceEnabled"))
        return m_location.serviceEnabled;
    if (method == QLatin1String("checkPermission"))
        return m_location.permission;
    if (method == QLatin1String("requestPermission")) {
        ++m_location.permissionRequests;
        // Only "denied" can change; "deniedForever" and granted values stay as they are. With
        // "denied" and an after-request value of "whileInUse", the request answers "whileInUse"
        // and later checks see it too, because the new value is stored.
        if (m_location.permission == QLatin1String("denied") && m_location.permissionAfterRequest)
            m_location.permission = *m_location.permissionAfterRequest;
        return m_location.permission;
    }
    if (method == QLatin1String("getCurrentPosition")) {
        if (args.contains(QStringLiteral("accuracy")) && text(args, "accuracy") != QLatin1String("medium"))
            badArguments(QStringLiteral("accuracy must be medium"));
        if (args.contains(QStringLiteral("timeoutMs"))) {
            const qint64 timeout = integer(args, "timeoutMs");
            if (timeout <= 0)
                badArguments(QStringLiteral("timeoutMs must be positive"));
            // Recorded ahead of the service and permission checks, so the timeout can be read even
            // when the call then fails. Nothing here waits for it.
            m_location.requestedTimeouts.append(timeout);
        }
        // The order of these checks decides which error is reported: with the service off and
        // permission denied, the caller gets "service-disabled".
        if (!m_location.serviceEnabled)
            throw ChannelError(QStringLiteral("service-disabled"), QStringLiteral("Location services are turned off."));
        if (m_location.permission == QLatin1String("deniedForever"))
            throw ChannelError(QStringLiteral("permission-denied-forever"),
                               QStringLiteral("Location permission is permanently denied — enable it in settings."));
        if (m_location.permission == QLatin1String("denied"))
            throw ChannelError(QStringLiteral("permission-denied"), QStringLiteral("Location permission was denied."));
        // Both coordinates are needed; one alone counts as no position.
        if (!m_location.latitude || !m_location.longitude)
            throw ChannelError(QStringLiteral("position-unavailable"), QStringLiteral("The current position is not available."));
        QVariantMap position{{QStringLiteral("latitude"), *m_location.latitude},
                             {QStringLiteral("longitude"), *m_location.longitude},
                             {QStringLiteral("timestamp"), m_location.timestamp}};
        // The key is present even without a value, holding null, so the shape of the answer stays
        // the same.
        position.insert(QStringLiteral("accuracy"), m_location.accuracy ? QVariant(*m_location.accuracy) : QVariant());
        return position;
    }
    if (method == QLatin1String("distanceBetween")) {
        // Haversine distance on a sphere, in the unit of R. From (0, 0) to (0, 1) degrees, h is
        // the squared sine of half a degree, the arcsine gives back half a degree in radians, and
        // the result is about 111319.5.
        constexpr double R = 6378137.0;
        const double toRadians = std::numbers::pi / 180.0;
        const double lat1 = number(args, "startLatitude") * toRadians;
        const double lon1 = number(args, "startLongitude") * toRadians;
        const double lat2 = number(args, "endLatitude") * toRadians;
        const double lon2 = number(args, "endLongitude") * toRadians;
        const double h = std::pow(std::sin((lat2 - lat1) / 2), 2)
                         + std::cos(lat1) * std::cos(lat2) * std::pow(std::sin((lon2 - lon1) / 2), 2);
        // Rounding can push the root slightly above 1 for points on opposite sides of the sphere,
        // where asin would give NaN; the cap prevents that.
        return 2 * R * std::asin(std::min(1.0, std::sqrt(h)));
    }
    unknownMethod(method);
}

QVariant InMemoryPlatform::filePanelsCall(const QString &method, const QVariantMap &args)
{
    if (method != QLatin1String("pickImages"))
        unknownMethod(method);
    const bool multiple = flag(args, "multiple");
    // Noted before the cancel check, so a cancelled panel is recorded as shown. Cancelling and
    // having no files prepared both answer null, not an empty list.
    m_filePanels.requests.append(multiple);
    if (m_filePanels.cancel || m_filePanels.files.isEmpty())
        return {};
    QVariantList files;
    for (const PickedFile &file : std::as_const(m_filePanels.files)) {
        files.append(QVariantMap{{QStringLiteral("path"), file.path},
                                 {QStringLiteral("name"), file.name},
                                 {QStringLiteral("bytes"), file.bytes}});
        // A single pick takes the first prepared file: with three files and multiple false, the
        // list has one entry.
        if (!multiple)
            break;
    }
    return files;
}

QVariant InMemoryPlatform::urlCall(const QString &method, const QVariantMap &args)
{
    // Strict parsing rejects a malformed address instead of repairing it, so it counts as not
    // openable and answers false rather than raising an error.
    const QUrl url(text(args, "url"), QUrl::StrictMode);
    const bool openable = url.isValid() && m_urls.openableSchemes.contains(url.scheme().toLower());
    if (method == QLatin1String("canLaunch"))
        return openable;
    if (method == QLatin1String("launch")) {
        if (!openable || !m_urls.launchSucceeds)
            return false;
        // Reached only by a successful launch. The address is kept in percent-encoded form, so
        // compare it with encoded text.
        m_urls.launched.append(url.toString(QUrl::FullyEncoded));
        return true;
    }
    unknownMethod(method);
}

QVariant InMemoryPlatform::sharingCall(const QString &method, const QVariantMap &args)
{
    if (method != QLatin1String("share"))
        unknownMethod(method);
    SharedText shared{text(args, "text"), std::nullopt};
    // A null subject is treated like an absent one; any other value has to be a text.
    if (args.contains(QStringLiteral("subject")) && !args.value(QStringLiteral("subject")).isNull())
        shared.subject = text(args, "subject");
    m_shared.append(shared);
    return QVariantMap{{QStringLiteral("sharedVia"), QStringLiteral("clipboard")}};
}

QVariant InMemoryPlatform::packageInfoCall(const QString &method, const QVariantMap &)
{
    if (method != QLatin1String("getAll"))
        unknownMethod(method);
    return QVariantMap{{QStringLiteral("version"), m_version}, {QStringLiteral("buildNumber"), m_buildNumber}};
}

QVariant InMemoryPlatform::directoriesCall(const QString &method, const QVariantMap &args)
{
    if (method != QLatin1String("getDirectory"))
        unknownMethod(method);
    const QString kind = text(args, "kind");
    if (!DirectoryKinds.contains(kind))
        badArguments(QStringLiteral("unknown directory kind ") + kind);
    return directory(kind);
}

QVariant InMemoryPlatform::sqliteCall(const QString &method, const QVariantMap &args)
{
    if (method == QLatin1String("open")) {
        const QString path = text(args, "path");
        if (QDir::isRelativePath(path))
            badArguments(QStringLiteral("the database path must be absolute"));
        m_sqlite.openedPaths.append(path);
        // The handle is the number of paths opened so far: the first open gives 1, the second 2.
        // Closing does not shorten the list, so a closed handle is not given out again, and
        // opening the same path twice gives two handles.
        const int handle = int(m_sqlite.openedPaths.size());
        m_sqlite.openHandles.insert(handle);
        return QVariantMap{{QStringLiteral("handle"), handle}};
    }
    // The name is checked before the handle, so an unknown method is reported as such even when no
    // handle was passed.
    if (method != QLatin1String("execute") && method != QLatin1String("query") && method != QLatin1String("close"))
        unknownMethod(method);
    const int handle = int(integer(args, "handle"));
    // Closing removes the handle, so a second close, or a statement after it, ends here.
    if (!m_sqlite.openHandles.contains(handle))
        badArguments(QStringLiteral("no open database with handle %1").arg(handle));
    if (method == QLatin1String("close")) {
        m_sqlite.openHandles.remove(handle);
        return {};
    }
    const QString sql = text(args, "sql");
    const QVariant arguments = args.value(QStringLiteral("arguments"));
    if (arguments.isValid() && !arguments.isNull() && arguments.typeId() != QMetaType::QVariantList)
        badArguments(QStringLiteral("arguments must be a list"));
    // Only statements whose arguments passed the checks are recorded, with null or missing
    // arguments stored as an empty list. This happens before the query answer is worked out, so
    // queryAnswer already finds its own statement in the list.
    m_sqlite.statements.append(Sqlite::Statement{method, handle, sql, arguments.toList()});
    if (method == QLatin1String("query"))
        return m_sqlite.queryAnswer ? m_sqlite.queryAnswer(sql, arguments.toList()) : QVariantList();
    // The SQL is not examined, so each execute uses up an id, whatever the statement does: the
    // first answers 1, the next 2.
    return QVariantMap{{QStringLiteral("rowsAffected"), m_sqlite.rowsAffected},
                       {QStringLiteral("lastInsertId"), m_sqlite.nextInsertId++}};
}

} // namespace kavri::test

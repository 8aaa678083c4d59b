/*
 * Turns one tap on the settings page into a coroutine that asks the user, calls the backend or the
 * stores, and reports the result over that page. AccountActions::run starts a routine and turns
 * further taps away until it has ended, while drive waits for it. A routine works through a
 * PageRef and checks it again after a wait before touching the container, router or message bars;
 * account deletion drops that check once the backend has deleted the account. Small wrapper
 * coroutines turn exceptions into text, so the routines branch on plain values. Wording, links and
 * the reading of the referral answer sit in static functions that need no page.
 */
#include "features/settings/account_actions.h"

#include "core/backend/backend_client.h"
#include "core/config/deployment_settings.h"
#include "core/logging.h"
#include "features/auth/providers/auth_providers.h"
#include "core/providers/backend_client_provider.h"
#include "core/providers/platform_providers.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/ui/app_context.h"
#include "core/ui/message_bars.h"
#include "core/ui/modals.h"

#include <QQuickItem>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace kavri::settings {

// Bundles the backend client, settings and secure store in one value. A routine reads it once per
// run and passes that value to each AccountSwitcher call it makes, so one run does not mix two
// sets of stores.
const state::Provider<AccountSwitcher::Stores> accountSwitcherStoresProvider{
    QStringLiteral("accountSwitcherStoresProvider"), [](state::Ref &ref) {
        return AccountSwitcher::Stores{ref.watch(backendClientProvider), ref.watch(sharedPreferencesProvider),
                                       platform::SecureStore()};
    }};

namespace {

// Texts and places are made here, outside the coroutines (g++ 12 cannot take QStringLiteral inside
// them).
QString switcherSheet() { return QStringLiteral("features/settings/widgets/AccountSwitcherSheet.qml"); }
// Shared by sign-out and account deletion; the property maps from signOutQuestion and
// deleteQuestion make the difference between the two.
QString confirmDialog() { return QStringLiteral("features/settings/widgets/AccountConfirmDialog.qml"); }
QString referralSheet() { return QStringLiteral("features/settings/widgets/ReferralSheet.qml"); }
QString helpSheet() { return QStringLiteral("features/settings/widgets/HelpSheet.qml"); }
QString aboutDialogView() { return QStringLiteral("features/settings/widgets/AboutDialog.qml"); }

// Where a completed switch leads. Sign-out and deletion lead to the splash screen instead, and a
// refused switch to one of the two sign-in locations.
QString homeLocation() { return QStringLiteral("/home"); }
QString splashLocation() { return QStringLiteral("/splash"); }
QString loginLocation() { return QStringLiteral("/login"); }
// The sign-in page for a further account; plain "/login" leads home while a session is live.
QString addAccountLocation() { return QStringLiteral("/login?addAccount=1"); }

// The word the switcher sheet answers with for a further account. It must match the sheet's QML,
// since any other answer is read as a row number.
QString addAnswer() { return QStringLiteral("add"); }
QString switcherFailure() { return QStringLiteral("Could not load the accounts on this device: "); }
QString switchFailure() { return QStringLiteral("Could not switch accounts: "); }
QString signOutFailure() { return QStringLiteral("Could not sign out: "); }
QString deleteFailure() { return QStringLiteral("Could not delete account: "); }
QString shareFailure() { return QStringLiteral("Could not share: "); }
QString copiedText() { return QStringLiteral("Copied — paste it anywhere."); }
// Procedure names go to the backend exactly as written here, with an empty JSON object as
// arguments, so renaming one means renaming it on the backend too.
QString deleteProcedure() { return QStringLiteral("kavri_delete_my_account"); }
QString referralProcedure() { return QStringLiteral("kavri_my_referrals"); }

// The keys are the property names of the confirm dialog's QML, so a key renamed here has to be
// renamed there as well.
QVariantMap signOutQuestion()
{
    return {{QStringLiteral("title"), QStringLiteral("Sign out?")},
            {QStringLiteral("message"), QStringLiteral("You can always sign back in with your account.")},
            {QStringLiteral("confirmLabel"), QStringLiteral("Sign out")},
            {QStringLiteral("danger"), false}};
}

// Uses the same four keys as signOutQuestion; "danger" is true here because this step cannot be
// taken back by signing in again.
QVariantMap deleteQuestion()
{
    return {{QStringLiteral("title"), QStringLiteral("Delete account?")},
            {QStringLiteral("message"),
             QStringLiteral("This permanently removes your profile, listings, messages and saved items. This may be "
                            "irreversible. Some records may be retained where required by law (see Terms). Deletion "
                            "can take up to 30 days to fully process.")},
            {QStringLiteral("confirmLabel"), QStringLiteral("Delete forever")},
            {QStringLiteral("danger"), true}};
}

// The settings page the routine runs over, and the program around it.
struct PageRef
{
    // A null item gives a null context rather than a lookup on nothing, so shown() is false and
    // the routine ends at its first check.
    explicit PageRef(QQuickItem *item) : page(item), context(item ? ui::AppContext::of(item) : nullptr) {}

    // The page is still there (nothing further happens once it has gone).
    bool shown() const { return page && context; }
    // This and the two helpers below dereference the context without a test, so call them only
    // after shown() has returned true with no wait in between.
    state::ProviderContainer &container() const { return context->container(); }
    void go(const QString &location) const { context->router()->go(location); }
    void show(ui::MessageBar bar) const { context->messages()->show(std::move(bar)); }

    // Both are guarded pointers: they turn null when the object is destroyed during a wait, which
    // is what shown() relies on.
    QPointer<QQuickItem> page;
    QPointer<ui::AppContext> context;
};

// A QCoro task made by `start`, awaited; its failure as text (empty on success). Kept apart from
// the routines so no catch wraps their page checks.
QCoro::Task<QString> attempt(std::function<QCoro::Task<void>()> start)
{
    // `start` is a parameter of this coroutine, so it lives in the frame until the work has ended.
    // That matters for callers that pass a lambda which is itself a coroutine: its captures belong
    // to the closure, and they would dangle if the closure went away at the first wait.
    try {
        QCoro::Task<void> running = start();
        co_await std::move(running);
    } catch (...) {
        // A caller takes an empty string for success, so the failure has to arrive as a text that
        // is not empty.
        co_return currentFailureText();
    }
    co_return QString();
}

// How a procedure call ended. `value` is set when the call returned, even if the answer was a JSON
// null, so callers test whether it is set and not what it contains; otherwise `failure` holds the
// text.
struct Outcome
{
    std::optional<backend::Json> value;
    QString failure;
};

// Waits for one procedure and folds an exception into the Outcome. The name is taken by value
// because the frame has to keep it across the wait.
QCoro::Task<Outcome> callProcedure(backend::BackendClient *client, QString name)
{
    Outcome outcome;
    try {
        QCoro::Task<backend::Json> call = client->rpc(name, backend::Json::object());
        outcome.value = co_await std::move(call);
    } catch (...) {
        outcome.failure = currentFailureText();
    }
    co_return outcome;
}

QCoro::Task<std::optional<QList<AccountSwitcher::Entry>>> rememberCurrent(AccountSwitcher::Stores stores,
                                                                          QString *failure)
{
    // The text goes out through a pointer into the caller's own frame. This works because the
    // caller awaits this task before its local string ends; do not start it without waiting for
    // it.
    try {
        QCoro::Task<QList<AccountSwitcher::Entry>> remembering = AccountSwitcher::rememberCurrent(std::move(stores));
        co_return co_await std::move(remembering);
    } catch (...) {
        *failure = currentFailureText();
    }
    // Reached after a failure only. An empty list would mean that the call worked and found no
    // accounts, so the failure needs a result of its own.
    co_return std::nullopt;
}

// Three endings share this type: a failure text when a store threw, a refusal when the switcher
// declined, and neither when the switch went through. The caller tests the failure first, because
// `refused` is also unset after an exception.
struct SwitchOutcome
{
    // The switcher's own refusal (the account's session is gone).
    std::optional<QString> refused;
    // A store that failed (the keychain did not answer, ...): nothing changed.
    QString failure;
};

QCoro::Task<SwitchOutcome> switchAccount(AccountSwitcher::Entry entry, AccountSwitcher::Stores stores)
{
    SwitchOutcome outcome;
    // Keeps apart the two ways a switch can go wrong: a returned text is a refusal with its own
    // message for the user, an exception becomes the failure text.
    try {
        QCoro::Task<std::optional<QString>> switching = AccountSwitcher::switchTo(std::move(entry), std::move(stores));
        outcome.refused = co_await std::move(switching);
    } catch (...) {
        // Only the stores can fail here; the session stays as it was.
        outcome.failure = currentFailureText();
    }
    co_return outcome;
}

QVariantList switcherRows(const QList<AccountSwitcher::Entry> &entries, const QString &currentId)
{
    QVariantList rows;
    // Rows are appended in the order of the entries and none is skipped. The sheet answers with a
    // row number, and runAccountSwitcher uses it directly as an index into the same list, so
    // sorting or filtering here would switch to the wrong account.
    for (const AccountSwitcher::Entry &entry : entries) {
        const QString email = entry.value(QStringLiteral("email")).toString();
        rows.append(QVariantMap{{QStringLiteral("email"), email},
                                {QStringLiteral("letter"), AccountActionTexts::avatarLetter(email)},
                                {QStringLiteral("current"), entry.value(QStringLiteral("id")).toString() == currentId}});
    }
    return rows;
}

QString currentUserId(backend::BackendClient *client)
{
    const auto user = client->currentUser();
    // An empty id stands for "nobody signed in". Account deletion relies on that to skip the
    // forgetting step.
    return user ? user->id() : QString();
}

// Places a modal's answer; none when the sheet was dismissed or the page went.
QCoro::Task<std::optional<QVariant>> ask(const PageRef &where, QString view, QVariantMap properties)
{
    // `where` is a reference into the calling routine's frame, which stays alive because the
    // routine awaits this task. The page was checked by the caller just before.
    QCoro::Task<std::optional<QVariant>> asking = ui::showModal(where.page.data(), view, std::move(properties));
    co_return co_await std::move(asking);
}

QString encodedQueryValue(const QString &value)
{
    // QUrlQuery keeps "+" as it is, which web forms read as a blank: the value goes in encoded.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

// ---- texts ----------------------------------------------------------------------------------

QString AccountActionTexts::avatarLetter(const QString &email)
{
    return email.isEmpty() ? QStringLiteral("U") : email.left(1).toUpper();
}

std::optional<ReferralInfo> AccountActionTexts::readReferral(const backend::Json &answer)
{
    // The answer is checked step by step before any value is taken out, because nlohmann/json
    // throws on a conversion from the wrong type and this function has no catch.
    if (!answer.is_object())
        return std::nullopt;
    const auto code = answer.find("code");
    // An empty code counts as none: it would lead to an invitation link that names nobody.
    if (code == answer.end() || !code->is_string() || code->get<std::string>().empty())
        return std::nullopt;
    ReferralInfo info;
    info.code = QString::fromStdString(code->get<std::string>());
    // A missing or null count reads as "0", and the number 12 becomes "12". A count sent as the
    // string "12" is not accepted and makes the whole answer unreadable, even with a good code.
    const auto joined = answer.find("joined");
    if (joined == answer.end() || joined->is_null())
        info.joined = QStringLiteral("0");
    else if (joined->is_number())
        info.joined = QString::fromUtf8(backend::dumpJson(*joined));
    else
        return std::nullopt;
    return info;
}

QString AccountActionTexts::referralLine(const ReferralInfo &info)
{
    return QStringLiteral("Your code: ") + info.code + QStringLiteral(" · ") + info.joined
           + QStringLiteral(" joined so far");
}

QUrl AccountActionTexts::referralLink(const QString &code, const QUrl &site)
{
    // Starts from a copy of the site's address, so its scheme, host and port carry over while
    // path, query and fragment are set below.
    QUrl link = site;
    QString path = site.path();
    // Strips every trailing slash so that the join has exactly one: "/shop//" becomes "/shop" and
    // then "/shop/login", and a bare "/" becomes empty and then "/login".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    link.setPath(path + QStringLiteral("/login"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ref"), encodedQueryValue(code));
    // Replaces whatever query the site address had, so "ref" is the one item left in the link.
    link.setQuery(query);
    link.setFragment(QString());
    return link;
}

QString AccountActionTexts::referralShareText(const QString &code, const QUrl &site)
{
    // The fully encoded form keeps the escapes made for the code: "A+B" travels as "A%2BB" and is
    // not turned back into a plus sign in the shared text.
    return QStringLiteral("Join me on KAVRI — buy & sell anything! ")
           + referralLink(code, site).toString(QUrl::FullyEncoded);
}

QString AccountActionTexts::referralUnavailable()
{
    return QStringLiteral("Referral program is being set up — try again soon.");
}

QUrl AccountActionTexts::supportMailLink(const QString &address)
{
    QUrl link;
    link.setScheme(QStringLiteral("mailto"));
    // In a mailto link the address is the path, with no host part. Percent-encoding the subject
    // gives "%20" for its blanks, where a plus sign could show up literally in the mail program.
    link.setPath(address);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), encodedQueryValue(QStringLiteral("KAVRI Support Request")));
    link.setQuery(query);
    return link;
}

QString AccountActionTexts::supportFallback(const QString &address)
{
    return QStringLiteral("Email us at ") + address;
}

QVariantList AccountActionTexts::helpItems()
{
    // Reads the literals as UTF-8, since one of the answers contains a long dash that Latin-1
    // would break into several characters.
    const auto item = [](const char *question, const char *answer) {
        return QVariantMap{{QStringLiteral("question"), QString::fromUtf8(question)},
                           {QStringLiteral("answer"), QString::fromUtf8(answer)}};
    };
    return {item("How do I post a listing?",
                 "Tap the Sell tab, choose what you want to list, add photos and details, then publish."),
            item("How do I get verified?",
                 "Complete your profile and build a track record of reviews — verification badges are awarded "
                 "automatically."),
            item("Is it safe to pay through KAVRI?",
                 "Yes. Use the in-app checkout so your payment is protected. Avoid paying outside the app.")};
}

QString AccountActionTexts::aboutVersion(const QString &version)
{
    return version.isEmpty() ? QStringLiteral("1.0.0") : version;
}

QString AccountActionTexts::aboutDescription()
{
    return QStringLiteral("KAVRI is a multi-vendor marketplace superapp for buying and selling products, services, "
                          "properties and more — wherever you are in the United States.");
}

QList<UsedComponent> AccountActionTexts::usedComponents()
{
    // The about dialog lists these in the given order, so a library or font that is added to the
    // program needs its entry with its licence here.
    return {
        {QStringLiteral("Qt 6 (Core, GUI, Network, QML, Quick, Quick Controls, WebSockets, Concurrent, Widgets, "
                        "Positioning, SQL)"),
         QStringLiteral("GNU LGPL v3")},
        {QStringLiteral("QCoro"), QStringLiteral("MIT License")},
        {QStringLiteral("QtKeychain"), QStringLiteral("BSD 3-Clause License")},
        {QStringLiteral("nlohmann/json"), QStringLiteral("MIT License")},
        {QStringLiteral("simdjson"), QStringLiteral("Apache License 2.0")},
        {QStringLiteral("SQLite"), QStringLiteral("Public domain")},
        {QStringLiteral("Inter typeface"), QStringLiteral("SIL Open Font License 1.1")},
        {QStringLiteral("Noto fonts"), QStringLiteral("SIL Open Font License 1.1")},
        {QStringLiteral("Material Icons font"), QStringLiteral("Apache License 2.0")},
    };
}

// ---- routines -------------------------------------------------------------------------------

QCoro::Task<void> runAccountSwitcher(QQuickItem *item)
{
    const PageRef where(item);
    if (!where.shown())
        co_return;
    const AccountSwitcher::Stores stores = where.container().read(accountSwitcherStoresProvider);
    QString failure;
    // Done before the sheet opens, so that the account in use is part of the list it shows.
    QCoro::Task<std::optional<QList<AccountSwitcher::Entry>>> remembering = rememberCurrent(stores, &failure);
    const std::optional<QList<AccountSwitcher::Entry>> remembered = co_await std::move(remembering);
    if (!where.shown())
        co_return;
    if (!remembered) {
        where.show(ui::MessageBar::failure(switcherFailure() + failure));
        co_return;
    }
    const QList<AccountSwitcher::Entry> entries = *remembered;
    const QString currentId = currentUserId(stores.client);

    QVariantMap properties;
    properties.insert(QStringLiteral("accounts"), switcherRows(entries, currentId));
    // Tells the sheet that no further account fits. The check uses "at least", so a stored list
    // longer than the limit also counts as full.
    properties.insert(QStringLiteral("full"), entries.size() >= AccountSwitcher::MaxAccounts);
    QCoro::Task<std::optional<QVariant>> asking = ask(where, switcherSheet(), properties);
    const std::optional<QVariant> answer = co_await std::move(asking);
    if (!answer || !where.shown())
        co_return;

    // The word is tested before the number, because "add" does not convert to an integer and would
    // otherwise end the routine silently.
    if (answer->toString() == addAnswer()) {
        // Remembered again right before leaving, with the newest token.
        QCoro::Task<std::optional<QList<AccountSwitcher::Entry>>> again = rememberCurrent(stores, &failure);
        // The result is dropped on purpose: a failure to remember the account again does not keep
        // the user from the sign-in page.
        co_await std::move(again);
        if (where.shown())
            where.go(addAccountLocation());
        co_return;
    }
    bool isIndex = false;
    const int index = answer->toInt(&isIndex);
    // Guards the list access below. With three entries 0 to 2 pass, while -1, 3 or a text that is
    // no number ends the routine without a message.
    if (!isIndex || index < 0 || index >= entries.size())
        co_return;
    const AccountSwitcher::Entry chosen = entries[index];
    // The current account's row only closes the sheet.
    if (chosen.value(QStringLiteral("id")).toString() == currentId)
        co_return;
    QCoro::Task<SwitchOutcome> switching = switchAccount(chosen, stores);
    const SwitchOutcome switched = co_await std::move(switching);
    if (!where.shown())
        co_return;
    // Failure comes before refusal: after an exception `refused` is empty, which the next test
    // would take for a completed switch and lead home.
    if (!switched.failure.isEmpty()) {
        where.show(ui::MessageBar::failure(switchFailure() + switched.failure));
        co_return;
    }
    const std::optional<QString> refused = switched.refused;
    if (!refused) {
        where.go(homeLocation());
        co_return;
    }
    where.show(ui::MessageBar::plain(*refused));
    // The session the switch left in place (if any) would send plain "/login" home.
    where.go(stores.client->currentSession() ? addAccountLocation() : loginLocation());
}

QCoro::Task<void> runSignOut(QQuickItem *item)
{
    const PageRef where(item);
    if (!where.shown())
        co_return;
    QCoro::Task<std::optional<QVariant>> asking = ask(where, confirmDialog(), signOutQuestion());
    const std::optional<QVariant> answer = co_await std::move(asking);
    // Any answer counts as a yes, as its value is not looked at. The dialog must therefore answer
    // on the confirm button alone and stay without an answer when dismissed.
    if (!answer || !where.shown())
        co_return;
    AuthNotifier *notifier = &where.container().read(authProvider.notifier);
    backend::BackendClient *client = where.container().read(backendClientProvider);
    std::function<QCoro::Task<void>()> signOut = [notifier] { return notifier->signOut(); };
    QCoro::Task<QString> signingOut = attempt(std::move(signOut));
    const QString failure = co_await std::move(signingOut);
    if (!where.shown())
        co_return;
    // Not an early return: the session is tested afterwards in either case. A failed service call
    // with the session gone shows the bar and goes to the splash screen; with the session still
    // there the user sees the bar and stays.
    if (!failure.isEmpty())
        where.show(ui::MessageBar::failure(signOutFailure() + failure));
    // Sign-out ends the session on this device first, so a failure of the service call still
    // leaves the device signed out.
    if (!client->currentSession())
        where.go(splashLocation());
}

QCoro::Task<void> runDeleteAccount(QQuickItem *item)
{
    const PageRef where(item);
    if (!where.shown())
        co_return;
    QCoro::Task<std::optional<QVariant>> asking = ask(where, confirmDialog(), deleteQuestion());
    const std::optional<QVariant> answer = co_await std::move(asking);
    if (!answer || !where.shown())
        co_return;
    // Everything the later steps need is fetched here, while the page is known to be shown. After
    // the sign-out the PageRef may no longer lead to the container.
    state::ProviderContainer &container = where.container();
    backend::BackendClient *client = container.read(backendClientProvider);
    const AccountSwitcher::Stores stores = container.read(accountSwitcherStoresProvider);
    AuthNotifier *notifier = &container.read(authProvider.notifier);
    // Noted before the sign-out, after which the client may have no current user left to ask.
    const QString deletedId = currentUserId(client);
    // Taken now: the context outlives the page, which the sign-out below takes away.
    const QPointer<ui::AppContext> context = where.context;

    QCoro::Task<Outcome> deleting = callProcedure(client, deleteProcedure());
    const Outcome deleted = co_await std::move(deleting);
    // Without an answer the account is treated as still existing: no sign-out and no forgetting,
    // just a message if the page is still there.
    if (!deleted.value) {
        if (where.shown())
            where.show(ui::MessageBar::failure(deleteFailure() + deleted.failure));
        co_return;
    }
    // The account is gone: whatever the sign-out and the stores do, the device leaves it.
    std::function<QCoro::Task<void>()> signOut = [notifier] { return notifier->signOut(); };
    // From here on a vanished page no longer ends the routine. Stopping halfway would leave a
    // deleted account signed in or still listed on this device.
    QCoro::Task<QString> signingOut = attempt(std::move(signOut));
    const QString signOutProblem = co_await std::move(signingOut);
    if (!signOutProblem.isEmpty())
        qCInfo(lcFeatures) << "sign-out after deleting the account failed:" << signOutProblem;
    // Runs after the sign-out whether or not that worked. Without an id there is no remembered
    // entry to look for.
    if (!deletedId.isEmpty()) {
        std::function<QCoro::Task<void>()> forget = [stores, deletedId] { return AccountSwitcher::forget(deletedId, stores); };
        QCoro::Task<QString> forgetting = attempt(std::move(forget));
        const QString forgetProblem = co_await std::move(forgetting);
        if (!forgetProblem.isEmpty())
            qCWarning(lcFeatures) << "the deleted account could not be forgotten:" << forgetProblem;
    }
    // The sign-out's redirect may have taken the page already; the splash screen is where it leads.
    if (context)
        context->router()->go(splashLocation());
}

QCoro::Task<void> runShareReferral(QQuickItem *item)
{
    const PageRef where(item);
    if (!where.shown())
        co_return;
    backend::BackendClient *client = where.container().read(backendClientProvider);
    QCoro::Task<Outcome> calling = callProcedure(client, referralProcedure());
    const Outcome outcome = co_await std::move(calling);
    if (!where.shown())
        co_return;
    // Two cases end up empty here: the call failed, or its answer had no usable code. Both show
    // the same notice, and the log gets an entry for the first.
    const std::optional<ReferralInfo> info =
        outcome.value ? AccountActionTexts::readReferral(*outcome.value) : std::nullopt;
    if (!info) {
        if (!outcome.failure.isEmpty())
            qCInfo(lcFeatures) << "referral not read:" << outcome.failure;
        where.show(ui::MessageBar::plain(AccountActionTexts::referralUnavailable()).withDuration(4000));
        co_return;
    }
    QVariantMap properties;
    properties.insert(QStringLiteral("line"), AccountActionTexts::referralLine(*info));
    QCoro::Task<std::optional<QVariant>> asking = ask(where, referralSheet(), properties);
    const std::optional<QVariant> answer = co_await std::move(asking);
    if (!answer || !where.shown())
        co_return;

    const auto sheet = where.container().read(shareSheetProvider);
    const QString text = AccountActionTexts::referralShareText(info->code, config::DeploymentSettings::webSiteUrl());
    // Shared between this frame and the closure because the task returns nothing itself. The start
    // value applies until sharing has finished, and it makes no message appear.
    auto via = std::make_shared<platform::SharedVia>(platform::SharedVia::ShareSheet);
    // A coroutine lambda with captures, so it depends on attempt holding the closure until the
    // sharing is done; calling it as a temporary would leave the captures dangling.
    std::function<QCoro::Task<void>()> share = [sheet, text, via]() -> QCoro::Task<void> {
        QCoro::Task<platform::SharedVia> sharing = sheet->share(text);
        *via = co_await std::move(sharing);
    };
    QCoro::Task<QString> sharing = attempt(std::move(share));
    const QString failure = co_await std::move(sharing);
    if (!where.shown())
        co_return;
    // A finished share sheet needs no message, as the user saw it. A copy to the clipboard happens
    // out of sight, so that case is announced.
    if (!failure.isEmpty())
        where.show(ui::MessageBar::failure(shareFailure() + failure));
    else if (*via == platform::SharedVia::Clipboard)
        where.show(ui::MessageBar::plain(copiedText()));
}

QCoro::Task<void> runContactSupport(QQuickItem *item)
{
    const PageRef where(item);
    if (!where.shown())
        co_return;
    const QString address = config::DeploymentSettings::supportEmail();
    const QUrl link = AccountActionTexts::supportMailLink(address);
    const auto launcher = where.container().read(urlLauncherProvider);
    // Stays false when no program takes the link, when the launch reports false and when either
    // call throws, so one test covers all three.
    auto opened = std::make_shared<bool>(false);
    std::function<QCoro::Task<void>()> open = [launcher, link, opened]() -> QCoro::Task<void> {
        QCoro::Task<bool> checking = launcher->canLaunch(link);
        if (!co_await std::move(checking))
            co_return;
        QCoro::Task<bool> launching = launcher->launch(link);
        *opened = co_await std::move(launching);
    };
    QCoro::Task<QString> opening = attempt(std::move(open));
    const QString failure = co_await std::move(opening);
    if (!failure.isEmpty())
        qCInfo(lcFeatures) << "mail link not opened:" << failure;
    // The page is checked here, after the log entry, so a failure is recorded even when nobody is
    // left to see the bar.
    if (!*opened && where.shown())
        where.show(ui::MessageBar::plain(AccountActionTexts::supportFallback(address)));
}

QCoro::Task<void> runHelp(QQuickItem *item)
{
    const PageRef where(item);
    if (!where.shown())
        co_return;
    QVariantMap properties;
    properties.insert(QStringLiteral("items"), AccountActionTexts::helpItems());
    QCoro::Task<std::optional<QVariant>> showing = ask(where, helpSheet(), properties);
    // The answer is not used, but the wait is needed: it keeps the routine, and with it the
    // running flag, alive until the sheet closes.
    co_await std::move(showing);
}

QCoro::Task<void> runAbout(QQuickItem *item, QString version)
{
    const PageRef where(item);
    if (!where.shown())
        co_return;
    QVariantList components;
    for (const UsedComponent &component : AccountActionTexts::usedComponents())
        components.append(QVariantMap{{QStringLiteral("name"), component.name},
                                      {QStringLiteral("licence"), component.licence}});
    QVariantMap properties;
    properties.insert(QStringLiteral("version"), AccountActionTexts::aboutVersion(version));
    properties.insert(QStringLiteral("legalNotice"), config::DeploymentSettings::legalNotice());
    properties.insert(QStringLiteral("description"), AccountActionTexts::aboutDescription());
    properties.insert(QStringLiteral("components"), components);
    QCoro::Task<std::optional<QVariant>> showing = ask(where, aboutDialogView(), properties);
    // Waits for the dialog to close so that a second tap cannot stack another one on top.
    co_await std::move(showing);
}

// ---- the QML element ------------------------------------------------------------------------

namespace {

// Runs a routine on by itself, then calls `done`; the routines never throw, this only keeps a
// surprise in the log.
QCoro::Task<void> drive(QCoro::Task<void> task, std::function<void()> done)
{
    // The task is a parameter and so stays in this frame until it ends. `done` comes after the try
    // block, because a routine that threw would otherwise leave the running flag set and block
    // every later tap.
    try {
        co_await std::move(task);
    } catch (...) {
        qCWarning(lcFeatures) << "account action failed:" << currentFailureText();
    }
    done();
}

} // namespace

AccountActions::AccountActions(QObject *parent)
    : QObject(parent)
{
}

void AccountActions::setPage(QQuickItem *page)
{
    if (m_page == page)
        return;
    m_page = page;
    Q_EMIT pageChanged();
}

QString AccountActions::supportEmail() const
{
    return config::DeploymentSettings::supportEmail();
}

void AccountActions::run(std::function<QCoro::Task<void>(QQuickItem *page)> routine)
{
    if (m_running)
        return;
    // Set before the routine is called: QCoro tasks start running at once, and a routine that
    // finds no page ends inside that call. Setting the flag afterwards would overwrite the reset
    // made by `done`.
    m_running = true;
    // The element can be destroyed while a sheet or a call is pending, so the callback holds a
    // guarded pointer instead of `this`.
    QPointer<AccountActions> self(this);
    std::function<void()> done = [self] {
        if (self)
            self->m_running = false;
    };
    QCoro::Task<void> started = routine(m_page);
    // The local task object is dropped at the end of this function, but a QCoro coroutine goes on
    // running without it.
    auto running = drive(std::move(started), std::move(done));
}

void AccountActions::showAccountSwitcher()
{
    run(runAccountSwitcher);
}

void AccountActions::confirmSignOut()
{
    run(runSignOut);
}

void AccountActions::confirmDeleteAccount()
{
    run(runDeleteAccount);
}

void AccountActions::shareReferral()
{
    run(runShareReferral);
}

void AccountActions::contactSupport()
{
    run(runContactSupport);
}

void AccountActions::openHelp()
{
    run(runHelp);
}

void AccountActions::aboutDialog(const QString &version)
{
    // This lambda is not a coroutine; it hands its copy of the version to runAbout, which takes it
    // by value. The capture therefore need not outlive the call.
    run([version](QQuickItem *page) { return runAbout(page, version); });
}

} // namespace kavri::settings

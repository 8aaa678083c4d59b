// The settings page against the local backend, inside the whole program view. David (read only)
// sees his name and e-mail and no Admin section; the demo administrator sees it. Switching the
// language to Arabic translates the title and the section titles and lays the page out right to
// left; a theme picked is stored on the device. Nothing here writes to the backend.

#include "core/i18n/locale_provider.h"
#include "features/auth/providers/auth_providers.h"
#include "core/providers/settings_providers.h"
#include "data/models/profile.h"
#include "features/admin/providers/admin_providers.h"
#include "features/profile/providers/my_profile_provider.h"
#include "features/settings/screens/settings_screen_state.h"
#include "support/local_app_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace kavri;
using kavri::test::LocalAppFixture;
using kavri::test::runTask;

namespace {

struct Settings
{
    LocalAppFixture f{QSize(440, 2400)};
    QQuickItem *app = nullptr;

    ~Settings()
    {
        // The device's language and theme as the other programs expect them.
        runTask(f.container.read(i18n::localeProvider.notifier).set(QStringLiteral("en")));
        runTask(f.container.read(themeModeProvider.notifier).set(ThemeMode::light));
    }

    void signIn(const QString &email, const QString &password)
    {
        if (!runTask(f.container.read(authProvider.notifier).signInWithPassword(email, password)))
            qFatal("a demo user could not sign in");
        f.container.setUserKey(f.currentUserId());
    }
    bool open()
    {
        f.router.go(QStringLiteral("/home"));
        f.router.push(QStringLiteral("/settings"));
        if (!app)
            app = f.view.load(QStringLiteral("KavriApp.qml"));
        return app && QTest::qWaitFor([&] { return shown(QStringLiteral("settingsHeader")); }, 10000);
    }
    bool shown(const QString &name) const
    {
        QQuickItem *item = f.view.find(name);
        return item && item->isVisible();
    }
    // Waits for the administrator flag to settle, then a moment for the page to follow it.
    bool adminSettled()
    {
        const bool settled = QTest::qWaitFor(
            [&] {
                const auto flag = f.container.read(admin::isAdminProvider);
                return !flag.isLoading() && flag.hasValue();
            },
            10000);
        f.view.settle(100);
        return settled;
    }
    bool pick(const QString &row, const QString &option)
    {
        if (!f.view.click(QStringLiteral("row-") + row))
            return false;
        if (!QTest::qWaitFor([&] { return shown(QStringLiteral("pickerPanel")); }, 3000))
            return false;
        f.view.settle(350);
        return f.view.click(QStringLiteral("pickerOption-") + option);
    }
    QPointF scenePos(const QString &name) const
    {
        QQuickItem *item = f.view.find(name);
        return item ? item->mapToScene(QPointF(0, 0)) : QPointF();
    }
};

} // namespace

class TestSettingsE2e : public QObject
{
    Q_OBJECT
private slots:
    // David: his profile's name and his e-mail in the header, no Admin section.
    void davidsHeaderWithoutAdmin()
    {
        Settings s;
        s.signIn(QStringLiteral("david@kavri.local"), QStringLiteral("david-demo-2026"));
        const backend::Json rows = runTask(s.f.client->from(QStringLiteral("profiles")).select(QStringLiteral("*"))
                                               .eq(QStringLiteral("id"), s.f.currentUserId()).execute());
        QCOMPARE(rows.size(), std::size_t(1));
        const QString name = data::Profile::fromJson(rows[0]).displayName();
        QVERIFY(!name.isEmpty());
        QVERIFY(s.open());
        QTRY_COMPARE_WITH_TIMEOUT(s.f.view.textOf(QStringLiteral("headerName")), name, 10000);
        QCOMPARE(s.f.view.textOf(QStringLiteral("headerSubtitle")), QStringLiteral("david@kavri.local"));
        QVERIFY(s.shown(QStringLiteral("signOutButton")));
        QVERIFY(s.adminSettled());
        QVERIFY(!s.f.container.read(admin::isAdminProvider).value());
        QVERIFY(!s.shown(QStringLiteral("section-admin")));
    }

    // The demo administrator gets the Admin section, which leads to the intelligence dashboard.
    void adminSeesAdminSection()
    {
        Settings s;
        s.signIn(QStringLiteral("admin@kavri.local"), QStringLiteral("kavri-admin-2026"));
        QVERIFY(s.open());
        QTRY_VERIFY_WITH_TIMEOUT(s.shown(QStringLiteral("section-admin")), 10000);
        QCOMPARE(s.f.view.textOf(QStringLiteral("sectionTitle-admin")), QStringLiteral("ADMIN"));
        QVERIFY(s.f.view.click(QStringLiteral("row-intelligence")));
        QTRY_COMPARE(s.f.router.location(), QStringLiteral("/admin/intelligence"));
    }

    // Arabic through the picker: the title and section titles are translated, the other rows stay
    // English, and the page is laid out right to left (the avatar at the right of the name). English
    // again puts everything back.
    void arabicRightToLeft()
    {
        Settings s;
        s.signIn(QStringLiteral("david@kavri.local"), QStringLiteral("david-demo-2026"));
        QVERIFY(s.open());
        QVERIFY(s.scenePos(QStringLiteral("headerLetter")).x() < s.scenePos(QStringLiteral("headerName")).x()
                || s.scenePos(QStringLiteral("headerPhoto")).x() < s.scenePos(QStringLiteral("headerName")).x());
        QVERIFY(s.pick(QStringLiteral("language"), QStringLiteral("ar")));
        const QString title = i18n::translate(QStringLiteral("ar"), QStringLiteral("settings.title"));
        QTRY_COMPARE(s.f.view.textOf(QStringLiteral("appBarTitle")), title);
        QCOMPARE(s.f.view.textOf(QStringLiteral("sectionTitle-preferences")),
                 i18n::translate(QStringLiteral("ar"), QStringLiteral("settings.preferences")).toUpper());
        QCOMPARE(s.f.view.textOf(QStringLiteral("rowTitle-myBookings")), QStringLiteral("My bookings"));
        QVERIFY(s.f.context.rightToLeft());
        s.f.view.settle(300);
        QQuickItem *name = s.f.view.find(QStringLiteral("headerName"));
        QVERIFY(name);
        const qreal nameX = s.scenePos(QStringLiteral("headerName")).x();
        QQuickItem *avatarText = s.f.view.find(QStringLiteral("headerLetter"));
        QQuickItem *avatarPhoto = s.f.view.find(QStringLiteral("headerPhoto"));
        QQuickItem *avatar = avatarText ? avatarText : avatarPhoto;
        QVERIFY(avatar);
        QVERIFY(avatar->mapToScene(QPointF(0, 0)).x() > nameX);
        QTRY_COMPARE(s.f.store->getString(QStringLiteral("app_locale")).value_or(QString()), QStringLiteral("ar"));

        QVERIFY(s.pick(QStringLiteral("language"), QStringLiteral("en")));
        QTRY_COMPARE(s.f.view.textOf(QStringLiteral("appBarTitle")), QStringLiteral("Settings"));
        QVERIFY(!s.f.context.rightToLeft());
    }

    // Dark through the picker is stored and shown; light again likewise.
    void themeStored()
    {
        Settings s;
        s.signIn(QStringLiteral("david@kavri.local"), QStringLiteral("david-demo-2026"));
        QVERIFY(s.open());
        QVERIFY(s.pick(QStringLiteral("appearance"), QStringLiteral("dark")));
        QTRY_VERIFY(s.f.context.dark());
        QTRY_COMPARE(s.f.view.textOf(QStringLiteral("rowSubtitle-appearance")), QStringLiteral("Dark"));
        QTRY_COMPARE(s.f.platform.preferences().value(QStringLiteral("theme_mode")).toString(), QStringLiteral("dark"));
        QVERIFY(s.pick(QStringLiteral("appearance"), QStringLiteral("light")));
        QTRY_VERIFY(!s.f.context.dark());
        QTRY_COMPARE(s.f.platform.preferences().value(QStringLiteral("theme_mode")).toString(), QStringLiteral("light"));
    }
};

QTEST_MAIN(TestSettingsE2e)
#include "tst_settings_e2e.moc"

/*
 * Tests which links the plugin agrees to open and in what form it passes them on. Two lambdas
 * stand in for the desktop: one says whether a scheme has a handler, the other receives the link
 * to open, and both record what they were given. A call travels by method name through the
 * registry to the plugin, which may refuse the link itself or turn to a lambda. The tests
 * therefore compare the answer with the records, to see who made the decision.
 */
#include "channel_names.h"
#include "plugin_registry.h"
#include "plugins/url_opening_plugin.h"
#include "support/async.h"

#include <QTest>

using namespace kavri::engine;
using kavri::host::UrlOpeningPlugin;
using kavri::test::runTask;

namespace {
// The lambdas capture `this`, so a Run must not be moved. The two records are declared before the
// plugin and so outlive it on destruction.
struct Run
{
    // The desktop knows a handler for the schemes in `handled` and opens links unless `opens` is false.
    explicit Run(QStringList handled = {"https", "http", "mailto", "tel", "sms"}, bool opens = true)
        : plugin(
            [this, handled](QString scheme) -> QCoro::Task<bool> {
                askedSchemes.append(scheme);
                co_return handled.contains(scheme);
            },
            [this, opens](const QUrl &url) {
                // Recorded before the answer, so the list holds attempts, including those reported
                // as failed.
                opened.append(url);
                return opens;
            })
    {
        plugin.registerWith(registry.registrarForPlugin(QStringLiteral("UrlOpeningPlugin")));
    }
    QVariant call(const QString &method, const QString &url)
    {
        return runTask(registry.invoke(kavri::channels::UrlLauncher, method, QVariantMap{{"url", url}}));
    }
    QStringList askedSchemes;
    QList<QUrl> opened;
    PluginRegistry registry;
    UrlOpeningPlugin plugin;
};
} // namespace

class TestUrlOpeningPlugin : public QObject
{
    Q_OBJECT
private slots:
    void canLaunchAndLaunch_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("openable");
        QTest::newRow("web") << "https://kavri.app/login?ref=ABC" << true;
        QTest::newRow("whatsapp share") << "https://wa.me/?text=Shoes%20on%20KAVRI" << true;
        QTest::newRow("phone") << "tel:+256700000000" << true;
        QTest::newRow("mail") << "mailto:support@kavri.app?subject=KAVRI%20Support%20Request" << true;
        // The handler list has only lower-case names, so the scheme must be lowered before the
        // desktop is asked.
        QTest::newRow("scheme in capitals") << "HTTPS://kavri.app" << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("own scheme") << "kavriapp://login-callback" << false;
        QTest::newRow("other program's scheme") << "steam://run/1" << false;
        // An allowed scheme is not enough: a web link needs a host, and a phone link needs a
        // number.
        QTest::newRow("web without host") << "https://" << false;
        QTest::newRow("phone without number") << "tel:" << false;
        QTest::newRow("no scheme") << "kavri.app" << false;
        QTest::newRow("empty") << "" << false;
    }
    void canLaunchAndLaunch()
    {
        QFETCH(QString, url);
        QFETCH(bool, openable);
        Run run;
        QCOMPARE(run.call(QStringLiteral("canLaunch"), url), QVariant(openable));
        // The desktop would not know most of these schemes either, so a plain false proves little.
        // The empty record shows that the plugin refused the link without asking.
        if (!openable)
            QVERIFY(run.askedSchemes.isEmpty());
        // Refusing a link is an ordinary false answer, not an error.
        QCOMPARE(run.call(QStringLiteral("launch"), url), QVariant(openable));
        QCOMPARE(run.opened.size(), openable ? 1 : 0);
        if (openable)
            QCOMPARE(run.opened[0], QUrl(url));
    }

    // A mail link from another user's text must not make the mail program attach local files.
    void mailLinksKeepOnlyMessageFields_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("opened");
        QTest::newRow("attach") << "mailto:a@b.c?attach=/etc/passwd" << "mailto:a@b.c";
        // Field names are matched without regard to case, and the fields around a removed one keep
        // their order and encoding.
        QTest::newRow("attach among fields, in capitals")
            << "mailto:a@b.c?subject=Hi&ATTACH=%2Fhome%2Fu%2F.ssh%2Fid_rsa&body=x"
            << "mailto:a@b.c?subject=Hi&body=x";
        // %61 is the letter a, so the name has to be decoded before it is compared; otherwise this
        // attach field would slip through.
        QTest::newRow("encoded field name") << "mailto:a@b.c?%61ttach=/x&cc=d@e.f" << "mailto:a@b.c?cc=d@e.f";
        // Names outside the accepted set are dropped, not just attach: here bcc, attachment and
        // X-Extra go, while To and Subject stay with their capitals.
        QTest::newRow("other fields") << "mailto:a@b.c?To=x@y.z&Subject=S&bcc=z&attachment=/x&X-Extra=1"
                                      << "mailto:a@b.c?To=x@y.z&Subject=S";
        // %26 and %3D are an encoded & and =. If the query were decoded before being split, the
        // subject would fall apart and a new attach field would appear.
        QTest::newRow("attach inside a value stays text") << "mailto:a@b.c?subject=a%26attach%3D%2Fetc%2Fpasswd"
                                                         << "mailto:a@b.c?subject=a%26attach%3D%2Fetc%2Fpasswd";
        QTest::newRow("web query untouched") << "https://kavri.app/x?attach=1" << "https://kavri.app/x?attach=1";
    }
    void mailLinksKeepOnlyMessageFields()
    {
        QFETCH(QString, url);
        QFETCH(QString, opened);
        Run run;
        QCOMPARE(run.call(QStringLiteral("launch"), url), QVariant(true));
        QCOMPARE(run.opened.size(), 1);
        // The fully encoded form is compared so that a %26 turned into a real & shows up as a
        // difference.
        QCOMPARE(run.opened[0].toString(QUrl::FullyEncoded), opened);
    }

    void schemeWithoutHandlerCannotLaunch()
    {
        Run run({QStringLiteral("https")});
        // The plugin accepts this link, as the table above shows for the same number, so the false
        // comes from the desktop. The scheme is passed without its colon.
        QCOMPARE(run.call(QStringLiteral("canLaunch"), QStringLiteral("tel:+256700000000")), QVariant(false));
        QCOMPARE(run.askedSchemes, QStringList{QStringLiteral("tel")});
    }

    void launchReportsWhenNothingOpened()
    {
        // No scheme has a handler and opening fails, yet one attempt is recorded: launch does not
        // give up because of the handler query, and its answer is the opener's result.
        Run run({}, false);
        QCOMPARE(run.call(QStringLiteral("launch"), QStringLiteral("https://kavri.app")), QVariant(false));
        QCOMPARE(run.opened.size(), 1);
    }

    void refusedCalls()
    {
        Run run;
        // A missing url and a url that is a number are both bad arguments; the third entry has a
        // valid url, so only its method name is at fault.
        for (const auto &[method, args, code] :
             {std::tuple{QStringLiteral("launch"), QVariantMap{}, ErrorCode::BadArguments},
              std::tuple{QStringLiteral("canLaunch"), QVariantMap{{"url", 5}}, ErrorCode::BadArguments},
              std::tuple{QStringLiteral("closeWebView"), QVariantMap{{"url", "https://x"}}, ErrorCode::NotImplemented}}) {
            try {
                runTask(run.registry.invoke(kavri::channels::UrlLauncher, method, args));
                QFAIL(qPrintable(method + QStringLiteral(" succeeded")));
            } catch (const ChannelError &error) {
                QCOMPARE(error.code(), code);
            }
        }
        QVERIFY(run.opened.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUrlOpeningPlugin)
#include "tst_url_opening_plugin.moc"

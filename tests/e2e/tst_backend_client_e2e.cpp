// The backend client against the local backend: the requests the rest of the program builds on,
// sent for real and answered by a real database with its row rules.

#include "core/backend/backend_client.h"
#include "support/async.h"
#include "support/local_backend.h"

#include <QTest>
#include <QUuid>

using namespace kavri::backend;
using kavri::test::runTask;

namespace {

// Runs three separate scenarios, with a new Client in each, so none leans on the session of
// another. runTask drives a call to its end and hands back the result or throws, which lets the
// steps stand in plain order with refusals caught as exceptions. Scenarios that sign in first make
// an account of their own; the demo product is expected to exist already and is read by one
// scenario and targeted by a forbidden update in another. Writes are checked by reading the row or
// file back.
const QString DemoProduct = QStringLiteral("a0000000-0000-4000-8000-000000000001");

// A client of the local backend that records its auth events from the start.
struct Client : kavri::test::LocalBackendClient
{
    // Filled by the callback in order of arrival, so back() is the latest event. Declared before
    // sub and therefore destroyed after it.
    std::vector<AuthChangeEvent> events;
    Subscription sub;

    Client()
    {
        // Subscribed before start(), so that an event sent while the client starts is recorded
        // too. The callback holds this, so a Client must stay where it was built.
        sub = client->onAuthStateChange([this](const AuthEvent &e) { events.push_back(e.event); });
        runTask(client->start());
    }
};

QString uniqueEmail()
{
    return QStringLiteral("e2e-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
}

} // namespace

class TestBackendClientEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void signUpSignInRefreshAndSignOut()
    {
        Client c;
        const QString email = uniqueEmail();
        const AuthOutcome signedUp = runTask(c.client->auth().signUp(email, "secret-pass-1", {{"first_name", "Ada"}}));
        QVERIFY(signedUp.session.has_value()); // confirmation is off on the local backend
        QCOMPARE(signedUp.session->user().email(), email);
        // Signing out first means the session checked below can only come from the password
        // sign-in.
        runTask(c.client->auth().signOut());
        QVERIFY(!c.client->currentSession());

        const AuthOutcome signedIn = runTask(c.client->auth().signInWithPassword(email, "secret-pass-1"));
        QVERIFY(signedIn.session.has_value());
        // Kept for the refusal further down. Call it R1: the first refresh gives R2, the second
        // R3. R2 is then the parent of the active token, and R1 lies two rotations back.
        const QString firstRefresh = signedIn.session->refreshToken();
        const AuthSession renewed = runTask(c.client->auth().refreshSession());
        QVERIFY(renewed.refreshToken() != firstRefresh); // refresh tokens rotate
        QCOMPARE(renewed.user().id(), signedIn.session->user().id());
        QVERIFY(c.events.back() == AuthChangeEvent::tokenRefreshed);

        // A refresh token two rotations back no longer opens a session (only the parent of the active
        // token gets that session again, for a client that lost the answer of its last refresh).
        runTask(c.client->auth().refreshSession());
        // A second client makes the attempt, so the session held by c is not involved, and a
        // session appearing here could only come from R1.
        Client other;
        try {
            runTask(other.client->auth().setSession(firstRefresh));
            QFAIL("a used refresh token must be refused");
        } catch (const AuthException &e) {
            // value_or(0) turns an error without a status into a failed comparison, 0 against 400.
            QCOMPARE(e.status().value_or(0), 400);
        }
        QVERIFY(!other.client->currentSession());

        try {
            runTask(c.client->auth().signInWithPassword(email, "wrong-password"));
            QFAIL("a wrong password must fail");
        } catch (const AuthException &e) {
            QVERIFY2(e.message().contains("Invalid login credentials"), qPrintable(e.message()));
        }
    }

    void readsWithEmbedsAsAnyone()
    {
        Client c; // signed out: the publishable key alone
        // "seller:profiles(...)" returns the embedded profile under the key "seller". A product
        // has many images but one seller, hence an array for the first embed and an object for the
        // second. single() gives the row itself, not a list of one.
        const Json product = runTask(c.client->from("products")
                                         .select("*, product_images(image_url, sort_order), seller:profiles(first_name, "
                                                 "last_name, profile_photo, verification_level, rating, trust_badge)")
                                         .eq("id", DemoProduct)
                                         .single());
        QCOMPARE(QString::fromStdString(product["id"].get<std::string>()), DemoProduct);
        QVERIFY(product["product_images"].is_array());
        QVERIFY(!product["product_images"].empty());
        QVERIFY(product["seller"].is_object());
        QVERIFY(product["seller"]["first_name"].is_string());
        QVERIFY(product["view_count"].is_number_integer());

        // maybeSingle() answers no match with a JSON null instead of an exception.
        const Json none = runTask(c.client->from("products").select("id").eq("id", "no-such-product").maybeSingle());
        QVERIFY(none.is_null());
        const qint64 approved = runTask(c.client->from("products").select("id").eq("status", "approved").count());
        QVERIFY(approved > 0);
    }

    void writesCallsAProcedureAndUploadsAsTheSignedInUser()
    {
        Client c;
        const AuthOutcome outcome = runTask(c.client->auth().signUp(uniqueEmail(), "secret-pass-2"));
        QVERIFY(outcome.session.has_value());
        // Used twice: as the seller_id of the new row and as the first folder of the picture's
        // path.
        const QString uid = outcome.session->user().id();

        // No id is sent, so the select after the insert is what brings back the one the database
        // gave the row, along with the starting view count.
        const Json created = runTask(c.client->from("products")
                                         .insert(Json{{"seller_id", uid}, {"title", "Desk lamp (e2e)"}, {"price", 45000},
                                                      {"currency", "UGX"}, {"status", "approved"}})
                                         .select("id, title, view_count")
                                         .single());
        const QString productId = QString::fromStdString(created["id"].get<std::string>());
        QCOMPARE(QString::fromStdString(created["title"].get<std::string>()), QStringLiteral("Desk lamp (e2e)"));

        runTask(c.client->rpc("increment_product_views", Json{{"product_id", productId}}));
        const Json afterView = runTask(c.client->from("products").select("view_count").eq("id", productId).single());
        // Compared with the count the insert returned, so the check holds whatever value a new row
        // starts from.
        QCOMPARE(afterView["view_count"].get<int>(), created["view_count"].get<int>() + 1);

        runTask(c.client->from("products").update(Json{{"title", "Desk lamp, brass"}}).eq("id", productId).execute());
        const Json renamed = runTask(c.client->from("products").select("title").eq("id", productId).single());
        QCOMPARE(QString::fromStdString(renamed["title"].get<std::string>()), QStringLiteral("Desk lamp, brass"));

        // Another user's listing stays as it is: the row rules leave it out of the update.
        runTask(c.client->from("products").update(Json{{"title", "Taken over"}}).eq("id", DemoProduct).execute());
        // An update that matches no permitted row ends without an error, so reading the title back
        // is the only way to tell that nothing changed.
        const Json demo = runTask(c.client->from("products").select("title").eq("id", DemoProduct).single());
        QVERIFY(demo["title"].get<std::string>() != "Taken over");

        // 10 bytes from the hex text and 512 of filler, 522 in all; the download must return
        // exactly these.
        const QByteArray picture = QByteArray::fromHex("ffd8ffe000104a464946") + QByteArray(512, 'x');
        const QString path = uid + "/" + productId + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".jpg";
        runTask(c.client->storage().from("product-images").upload(path, picture, FileOptions{QStringLiteral("3600"), QStringLiteral("image/jpeg"), false}));
        const QString publicUrl = c.client->storage().from("product-images").getPublicUrl(path);
        // Sent through the transport with nothing but the URL set, so the picture has to be
        // readable without the client's session.
        HttpRequest download;
        download.url = QUrl(publicUrl);
        const HttpResponse answer = runTask(c.transport->send(download));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body, picture);
        // The folder carries the new product's id, so the one upload above is all it can hold.
        const Json listed = runTask(c.client->storage().from("product-images").list(uid + "/" + productId));
        QCOMPARE(int(listed.size()), 1);
        runTask(c.client->storage().from("product-images").remove({path}));
        // Asserts just that the file is no longer served; which refusal status comes back is left
        // open.
        QCOMPARE(runTask(c.transport->send(download)).status == 200, false);

        runTask(c.client->from("products").deleteRows().eq("id", productId).execute());
        QVERIFY(runTask(c.client->from("products").select("id").eq("id", productId).maybeSingle()).is_null());
    }
};

// No window is opened here, so the main without a GUI application is enough.
QTEST_GUILESS_MAIN(TestBackendClientEndToEnd)
#include "tst_backend_client_e2e.moc"

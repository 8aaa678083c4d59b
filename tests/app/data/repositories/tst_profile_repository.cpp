// ProfileRepository over a fake backend: the profile read and its fallback, making the user's own
// profile, and storing the chosen offerings.

#include "core/backend/backend_error.h"
#include "data/repositories/profile_repository.h"
#include "support/async.h"
#include "support/fake_backend.h"

#include <QTest>

using namespace kavri::data;
using kavri::backend::BackendError;
using kavri::backend::HttpRequest;
using kavri::backend::Json;
using kavri::backend::TransportError;
using kavri::test::FakeBackend;
using kavri::test::queryItems;
using kavri::test::runTask;

namespace {
using Items = QList<QPair<QString, QString>>;

// The three column lists run from widest to narrowest. This one is kFullSelect with the eight
// contact columns added at the end, and kBasicSelect leaves out cover_photo and seller_offerings
// as well. The tests compare the whole string, so a column added, dropped or moved in the
// repository must change here too.
const QString kContactsSelect = QStringLiteral(
    "id,user_id,first_name,last_name,profile_photo,cover_photo,bio,country,city,address,latitude,longitude,"
    "rating,review_count,verification_level,seller_offerings,created_at,updated_at,contact_phone,whatsapp,"
    "website,instagram,facebook,tiktok,youtube,twitter");
const QString kFullSelect = QStringLiteral(
    "id,user_id,first_name,last_name,profile_photo,cover_photo,bio,country,city,address,latitude,longitude,"
    "rating,review_count,verification_level,seller_offerings,created_at,updated_at");
const QString kBasicSelect = QStringLiteral(
    "id,user_id,first_name,last_name,profile_photo,bio,country,city,address,latitude,longitude,rating,"
    "review_count,verification_level,created_at,updated_at");

// Builds the complete expected query of a profile read, in order. For "u1" that is the select list
// and then id=eq.u1. As the tests compare whole lists, an extra item such as a limit would fail
// them.
Items selectItems(const QString &select, const QString &id)
{
    return {{QStringLiteral("select"), select}, {QStringLiteral("id"), QStringLiteral("eq.") + id}};
}

// Keeps the scheme, host and path but drops the query, which the tests check apart from it through
// queryItems.
QString pathOf(const HttpRequest &r)
{
    return r.url.toString(QUrl::RemoveQuery);
}

// PostgREST's answer for a column the table does not have.
Json missingColumn()
{
    // 42703 is PostgreSQL's code for an undefined column. The tests use this same body for a
    // refusal of either of the wider reads.
    return Json{{"code", "42703"}, {"details", nullptr}, {"hint", nullptr},
                {"message", "column profiles.cover_photo does not exist"}};
}

// A stored profile where id and user_id are equal, as in the row that getOrCreateProfile inserts.
// It has no last name, so the display name is just "Amina", and no contact keys, so those read as
// none.
Json row(const QString &id)
{
    return Json{{"id", id}, {"user_id", id}, {"first_name", "Amina"}, {"city", "Kampala"},
                {"seller_offerings", Json::array({"products"})}};
}
} // namespace

// Each test builds its own fake backend and repository, queues the answers in the order the
// requests will use them, runs the task to its end, and then checks the requests that were sent.
class TestProfileRepository : public QObject
{
    Q_OBJECT
private slots:
    void getProfileReadsOneRow()
    {
        // No user is given here, so reading a profile needs no signed-in user.
        FakeBackend backend;
        ProfileRepository repo(backend.client());
        backend.fake().respondJson(200, Json::array({row("u1")}));
        const std::optional<Profile> found = runTask(repo.getProfile(QStringLiteral("u1")));
        QVERIFY(found);
        QCOMPARE(found->displayName(), "Amina");
        QCOMPARE(found->sellerOfferings(), QStringList{"products"});

        // The first read succeeded, so neither of the narrower column lists is tried.
        QCOMPARE(backend.fake().requestCount(), 1);
        const HttpRequest &r = backend.fake().lastRequest();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(pathOf(r), FakeBackend::restTable("profiles"));
        QCOMPARE(queryItems(r.url), selectItems(kContactsSelect, "u1"));

        // A successful answer with no rows means there is no such profile. The result is an empty
        // optional, not an exception.
        backend.fake().respondJson(200, Json::array());
        QVERIFY(!runTask(repo.getProfile(QStringLiteral("u2"))));
    }

    void getProfileFallsBackToTheBasicColumns()
    {
        FakeBackend backend(QStringLiteral("u1"));
        ProfileRepository repo(backend.client());
        // Answers are used one per request. The two refusals use up the contacts read and the full
        // read, which leaves the row for the basic read.
        backend.fake().respondJson(400, missingColumn());
        backend.fake().respondJson(400, missingColumn());
        // With only a last name stored, the display name is that name alone.
        backend.fake().respondJson(200, Json::array({Json{{"id", "u1"}, {"last_name", "Nakato"}}}));
        const std::optional<Profile> found = runTask(repo.getProfile(QStringLiteral("u1")));
        QCOMPARE(found->displayName(), "Nakato");
        QVERIFY(!found->coverPhoto());
        QCOMPARE(backend.fake().requestCount(), 3);
        // The order of the attempts matters as much as their number: each one asks for fewer
        // columns than the one before.
        QCOMPARE(queryItems(backend.fake().requests()[0].url), selectItems(kContactsSelect, "u1"));
        QCOMPARE(queryItems(backend.fake().requests()[1].url), selectItems(kFullSelect, "u1"));
        QCOMPARE(queryItems(backend.fake().requests()[2].url), selectItems(kBasicSelect, "u1"));
    }

    // A table without the shop's contact columns is read with the others; the contacts are none.
    void getProfileWithoutTheContactColumns()
    {
        FakeBackend backend(QStringLiteral("u1"));
        ProfileRepository repo(backend.client());
        // One refusal moves the read on by one step only. The second answer is good, so the basic
        // columns are never asked for and seller_offerings is still read.
        backend.fake().respondJson(400, missingColumn());
        backend.fake().respondJson(200, Json::array({row("u1")}));
        const std::optional<Profile> found = runTask(repo.getProfile(QStringLiteral("u1")));
        QCOMPARE(found->sellerOfferings(), QStringList{"products"});
        QVERIFY(!found->instagram());
        QCOMPARE(backend.fake().requestCount(), 2);
        QCOMPARE(queryItems(backend.fake().requests()[1].url), selectItems(kFullSelect, "u1"));
    }

    void getProfileFailures()
    {
        FakeBackend backend;
        ProfileRepository repo(backend.client());

        // Any failure of a read, even no network, leads to the next; the last one's failure is the call's.
        backend.fake().failNext();
        backend.fake().failNext();
        // The first two attempts fail without an answer and this one gets an error from the
        // server, so the type and message show which of the three failures reached the caller.
        backend.fake().respondJson(500, Json{{"code", "XX000"}, {"message", "boom"}});
        const BackendError e = kavri::test::failureOf<BackendError>(repo.getProfile(QStringLiteral("u1")));
        QCOMPARE(e.message(), "boom");
        QCOMPARE(backend.fake().requestCount(), 3);

        // A row of the wrong kinds fails the read instead of falling back.
        backend.fake().clear();
        // The review count must be a whole number, so 2.5 makes the row unreadable although the
        // request itself succeeded.
        backend.fake().respondJson(200, Json::array({Json{{"id", "u1"}, {"review_count", 2.5}}}));
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, runTask(repo.getProfile(QStringLiteral("u1"))));
        // The count starts again from zero after clear(), so 1 means that no narrower read
        // followed.
        QCOMPARE(backend.fake().requestCount(), 1);
    }

    void getOrCreateProfileReturnsAnExistingProfile()
    {
        FakeBackend backend(QStringLiteral("u1"));
        ProfileRepository repo(backend.client());
        backend.fake().respondJson(200, Json::array({row("u1")}));
        QCOMPARE(runTask(repo.getOrCreateProfile(QStringLiteral("u1"))).city(), QStringLiteral("Kampala"));
        QCOMPARE(backend.fake().requestCount(), 1); // nothing is inserted
    }

    void getOrCreateProfileInsertsAndReadsAgain()
    {
        FakeBackend backend(QStringLiteral("u1"));
        ProfileRepository repo(backend.client());
        // The steps are read, insert, read again. The empty list here is what leads to the insert.
        backend.fake().respondJson(200, Json::array());
        // The insert's answer has no body, so the profile returned can only come from the read
        // that follows.
        backend.fake().respond({201, {}, {}});
        backend.fake().respondJson(200, Json::array({row("u1")}));
        const Profile p = runTask(repo.getOrCreateProfile(QStringLiteral("u1")));
        QCOMPARE(p.displayName(), "Amina");

        const auto &requests = backend.fake().requests();
        QCOMPARE(requests.size(), 3);
        const HttpRequest &insert = requests[1];
        QCOMPARE(insert.method, QByteArray("POST"));
        QCOMPARE(pathOf(insert), FakeBackend::restTable("profiles"));
        QVERIFY(queryItems(insert.url).isEmpty());
        QCOMPARE(insert.header("Prefer"), QByteArray("return=minimal")); // nothing asked back
        // The body is compared byte for byte, so key order counts. Only the two ids are sent;
        // every other column is left to the table.
        QCOMPARE(insert.body, QByteArray(R"({"id":"u1","user_id":"u1"})"));
        QCOMPARE(requests[2].method, QByteArray("GET"));
        // The second read starts again from the widest column list.
        QCOMPARE(queryItems(requests[2].url), selectItems(kContactsSelect, "u1"));
    }

    void getOrCreateProfileGivesABareProfileWhenNothingIsStored()
    {
        FakeBackend backend(QStringLiteral("u1"));
        ProfileRepository repo(backend.client());
        backend.fake().respondJson(200, Json::array());
        // 42501 is PostgreSQL's code for insufficient privilege. The refused insert does not end
        // the call; the second read still runs and decides the result.
        backend.fake().respondJson(403, Json{{"code", "42501"}, {"message", "new row violates row-level security policy"}});
        backend.fake().respondJson(200, Json::array());
        const Profile bare = runTask(repo.getOrCreateProfile(QStringLiteral("u1")));
        QCOMPARE(bare.id(), "u1");
        QCOMPARE(bare.userId(), "u1");
        // With no first or last name the display name is a fixed text, while the name fields
        // themselves stay none, as checked below.
        QCOMPARE(bare.displayName(), "KAVRI User");
        QCOMPARE(bare.location(), "");
        QCOMPARE(bare.rating(), 0.0);
        QCOMPARE(bare.reviewCount(), 0);
        QCOMPARE(bare.verificationLevel(), 0);
        QVERIFY(bare.sellerOfferings().isEmpty());
        QVERIFY(!bare.firstName() && !bare.bio() && !bare.city() && !bare.profilePhoto());
        QCOMPARE(backend.fake().requestCount(), 3); // nothing more is stored for it
    }

    void getOrCreateProfileReadFailures()
    {
        // The first read failing (every attempt) ends the call before any insert.
        {
            FakeBackend backend(QStringLiteral("u1"));
            ProfileRepository repo(backend.client());
            // Three failures are needed because one profile read makes up to three attempts. The
            // call fails only when the last of them does.
            backend.fake().failNext();
            backend.fake().failNext();
            backend.fake().failNext();
            QVERIFY_THROWS_EXCEPTION(TransportError, runTask(repo.getOrCreateProfile(QStringLiteral("u1"))));
            QCOMPARE(backend.fake().requestCount(), 3);
            // The count alone would not tell an insert from a read, so the method of each request
            // is checked too.
            for (const HttpRequest &r : backend.fake().requests())
                QCOMPARE(r.method, QByteArray("GET"));
        }
        // The read after the insert failing reaches the caller, not the bare profile.
        {
            FakeBackend backend(QStringLiteral("u1"));
            ProfileRepository repo(backend.client());
            // A successful but empty first read is needed to get past it to the insert.
            backend.fake().respondJson(200, Json::array());
            backend.fake().failNext();                       // insert: ignored
            backend.fake().respondJson(400, missingColumn()); // second read, with the contacts
            backend.fake().respondJson(400, missingColumn()); // second read, full columns
            backend.fake().failNext();                       // second read, basic columns
            // The two refusals with status 400 would be a BackendError. TransportError shows that
            // the last attempt's failure is the one passed on.
            QVERIFY_THROWS_EXCEPTION(TransportError, runTask(repo.getOrCreateProfile(QStringLiteral("u1"))));
            // Five requests: one for the first read, one for the insert and three for the second
            // read.
            QCOMPARE(backend.fake().requestCount(), 5);
            QCOMPARE(queryItems(backend.fake().lastRequest().url), selectItems(kBasicSelect, "u1"));
        }
    }

    void setOfferings()
    {
        FakeBackend backend(QStringLiteral("u1"));
        ProfileRepository repo(backend.client());
        backend.fake().respond({204, {}, {}});
        runTask(repo.setOfferings(QStringLiteral("u1"), {QStringLiteral("products"), QStringLiteral("wholesale")}));
        const HttpRequest &r = backend.fake().lastRequest();
        QCOMPARE(r.method, QByteArray("PATCH"));
        QCOMPARE(pathOf(r), FakeBackend::restTable("profiles"));
        // The id filter keeps the change to one row; PostgREST applies a PATCH without a filter to
        // every row it may update.
        QCOMPARE(queryItems(r.url), (Items{{"id", "eq.u1"}}));
        QCOMPARE(r.header("Prefer"), QByteArray("return=minimal"));
        // The chosen list replaces the stored one as a whole, in the order given.
        QCOMPARE(r.body, QByteArray(R"({"seller_offerings":["products","wholesale"]})"));

        // No choice is an empty list, not null.
        backend.fake().respond({204, {}, {}});
        runTask(repo.setOfferings(QStringLiteral("u1"), {}));
        QCOMPARE(backend.fake().lastRequest().body, QByteArray(R"({"seller_offerings":[]})"));

        // Failures never reach the caller.
        backend.fake().failNext();
        // runTask would pass an exception on and fail the test, so these plain calls are
        // themselves the check, once for a lost connection and once for a refusal.
        runTask(repo.setOfferings(QStringLiteral("u1"), {QStringLiteral("services")}));
        backend.fake().respondJson(403, Json{{"code", "42501"}, {"message", "permission denied"}});
        runTask(repo.setOfferings(QStringLiteral("u1"), {QStringLiteral("services")}));
        // Two stored choices and two failures make four requests, so a failed change is not tried
        // again.
        QCOMPARE(backend.fake().requestCount(), 4);
    }
};

// Runs the tests without a GUI. The moc include below is needed because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestProfileRepository)
#include "tst_profile_repository.moc"

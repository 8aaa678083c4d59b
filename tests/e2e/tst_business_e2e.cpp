// Business pages against the local backend: a new user creates a page with photo, hours and days
// through the real form; the form's rules and a guest's attempt; a demo owner edits a page in the
// edit sheet (hours untouched); deleting a page removes it from the directory.

#include "core/backend/backend_client.h"
#include "features/businesses/providers/business_providers.h"
#include "features/businesses/screens/create_business_screen_state.h"
#include "features/businesses/widgets/business_edit_sheet.h"
#include "support/local_app_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QQuickItem>
#include <QTest>
#include <QUuid>

using namespace kavri;
using kavri::backend::Json;
using kavri::businesses::CreateBusinessScreenState;
using kavri::test::LocalAppFixture;
using kavri::test::runTask;

namespace {

// The edit test signs in to a demo account and expects this row to exist already; if it is absent,
// businessRow() gives null and the is_object() check stops that test.
const QString kAminaBusiness = QStringLiteral("d0000000-0000-4000-8000-000000000001");
// The named item sits inside an outer one because findChild() searches descendants and never
// matches the object it is called on.
const QByteArray pageQml = "import QtQuick\nItem { Item { objectName: \"page\"; width: 400; height: 1400 } }\n";

// Encodes a plain 64 by 64 image in memory, so the upload carries real JPEG data without needing a
// picture file.
QByteArray jpegBytes()
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(0x7C, 0x3A, 0xED));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

void signUpNewUser(LocalAppFixture &f)
{
    const QString email = QStringLiteral("biz-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    runTask(f.client->auth().signUp(email, QStringLiteral("secret-pass-7")));
    // A failed QVERIFY would return from this helper and let the test carry on, so the failure is
    // thrown instead.
    if (!f.client->currentSession())
        throw std::runtime_error("sign-up did not end signed in");
}

void signIn(LocalAppFixture &f, const QString &email, const QString &password)
{
    runTask(f.client->auth().signInWithPassword(email, password));
    if (!f.client->currentSession())
        throw std::runtime_error("sign-in failed");
}

// Reads the given comma-separated columns of one business straight from the table, bypassing the
// screens and providers under test. The result is JSON null when no row matches, which the
// deletion test relies on.
Json businessRow(LocalAppFixture &f, const QString &id, const QString &columns)
{
    backend::QueryBuilder query = f.client->from(QStringLiteral("businesses"));
    query.select(columns).eq(QStringLiteral("id"), Json(id));
    return runTask(query.maybeSingle());
}

// Collects the ids from the feed provider rather than from the table, so it checks what the app's
// own directory data holds.
QStringList directoryIds(LocalAppFixture &f)
{
    QStringList ids;
    for (const data::Business &business : runTask(f.container.readFuture(businesses::businessesFeedProvider)))
        ids.append(business.id());
    return ids;
}

// Holds one open edit sheet and its answer. The result stays empty while the sheet is open; the
// tests below expect true after a save and false after a deletion.
struct EditSheet
{
    // The coroutine keeps a raw pointer to the struct and writes through it when the sheet closes,
    // so the struct must stay at the same address until then. The id is taken by value, which puts
    // a copy in the coroutine frame that outlives the caller's argument.
    static QCoro::Task<void> run(EditSheet *sheet, QQuickItem *page, QString id)
    {
        sheet->result = co_await shared::showBusinessEditSheet(page, id);
    }
    std::optional<bool> result;
    QCoro::Task<void> task;
};

// Loads the bare page, starts the sheet on it and waits up to 10 s for the save button as the sign
// that the form is ready. Returns null if the page, the button or the sheet's view is not found,
// so callers must check the pointer before using it.
shared::BusinessEditor *openSheet(LocalAppFixture &f, EditSheet &sheet, const QString &id)
{
    QQuickItem *root = f.view.loadText(pageQml);
    QQuickItem *page = root ? root->findChild<QQuickItem *>(QStringLiteral("page")) : nullptr;
    if (!page)
        return nullptr;
    sheet.task = EditSheet::run(&sheet, page, id);
    if (!QTest::qWaitFor([&] { return f.view.find(QStringLiteral("saveBusinessButton")) != nullptr; }, 10000))
        return nullptr;
    f.view.settle(300);
    // The editor is reached through the view's property; value() gives null if the property is
    // missing or holds another type.
    QObject *view = page->findChild<QObject *>(QStringLiteral("businessEditSheet"));
    return view ? view->property("editor").value<shared::BusinessEditor *>() : nullptr;
}

} // namespace

class TestBusinessE2e : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every test slot. guestMode outlives a single test, so resetting it
    // here keeps the guest attempt from leaking into later tests, even if that test stopped early
    // at a failed check.
    void init() { guestMode = false; }

    void aNewUserCreatesAPageWithPhotoHoursAndDays()
    {
        LocalAppFixture f(QSize(400, 1000));
        signUpNewUser(f);
        const QString me = f.currentUserId();
        // The picker must be in place before the photo button is clicked; it works on this
        // fixture's registry, to which the test file below is offered.
        f.container.read(businesses::businessPhotoPickerProvider.notifier)
            .setState(std::make_shared<platform::ImagePicker>(&f.registry));
        f.platform.filePanels().files = {{QStringLiteral("/tmp/cake.jpg"), QStringLiteral("cake.jpg"), jpegBytes()}};

        QQuickItem *root = f.view.load(QStringLiteral("features/businesses/screens/CreateBusinessScreen.qml"),
                                       {{QStringLiteral("isShop"), false}});
        QVERIFY(root);
        auto *state = root->findChild<CreateBusinessScreenState *>();
        QVERIFY(state);
        // The spaces around the name, description and city are deliberate: the stored row is later
        // compared with the trimmed text.
        QVERIFY(f.view.type(QStringLiteral("field_name"), QStringLiteral("  Kato Bakery ")));
        state->setField(QStringLiteral("description"), QStringLiteral(" Fresh bread and cakes every morning "));
        state->setField(QStringLiteral("city"), QStringLiteral(" Kampala "));
        state->setField(QStringLiteral("instagram"), QStringLiteral("@katobakery"));
        state->extras()->setBusinessType(QStringLiteral("Bakery"));
        // The category is derived from the chosen type, here Bakery to Food & Dining, and the same
        // value is expected in the row.
        QCOMPARE(f.view.textOf(QStringLiteral("categoryLine")), QStringLiteral("KAVRI category: Food & Dining"));
        QVERIFY(f.view.click(QStringLiteral("photoButton")));
        QVERIFY(QTest::qWaitFor([&] { return state->extras()->photoPicked(); }));
        state->extras()->setOpenTime(QStringLiteral("08:30"));
        state->extras()->setCloseTime(QStringLiteral("17:00"));
        // This click switches Saturday off. Sunday is never touched yet is also expected closed,
        // so the form starts with Monday to Saturday open.
        QVERIFY(f.view.click(QStringLiteral("dayChip_sat")));
        // Waiting for idle and then discarding the log means the list taken after submitting holds
        // just the requests of the submission.
        QVERIFY(f.counter->waitIdle());
        f.counter->take();

        QVERIFY(f.view.click(QStringLiteral("createAppBarButton")));
        QVERIFY(QTest::qWaitFor([&] { return f.router.location() == QLatin1String("/home"); }, 15000));
        QCOMPARE(f.context.messages()->current().text, QStringLiteral("Business page created!"));
        QVERIFY(f.counter->waitIdle());
        const QStringList sent = f.counter->take();
        // Checking the size first guards the indexing below, since a failed QCOMPARE leaves the
        // test at once.
        QCOMPARE(sent.size(), 5);
        QCOMPARE(sent[0], QStringLiteral("POST businesses?select=*"));
        const QString prefix = QStringLiteral("POST storage/v1/object/product-images/") + me + QStringLiteral("/biz-");
        QVERIFY2(sent[1].startsWith(prefix) && sent[1].endsWith(QLatin1String(".jpg")), qPrintable(sent[1]));
        // The file name starts with the new page's id, which itself contains four dashes. Sections
        // 0 to 4 rejoin its five groups and drop what follows the next dash.
        const QString id = sent[1].mid(prefix.size()).section(QLatin1Char('-'), 0, 4);
        // The order matters: the row exists before the upload that uses its id, and the page is
        // patched after the photo is stored.
        QCOMPARE(sent.mid(2), (QStringList{"POST business_images", "PATCH businesses?id=eq." + id,
                                           "PATCH businesses?id=eq." + id}));

        const Json row = businessRow(f, id,
                                     QStringLiteral("owner_id,business_name,description,city,phone,instagram,"
                                                    "business_type,category,opening_hours,delivery_areas,logo_url,"
                                                    "cover_image_url"));
        QCOMPARE(row["owner_id"].get<QString>(), me);
        QCOMPARE(row["business_name"].get<QString>(), QStringLiteral("Kato Bakery"));
        QCOMPARE(row["description"].get<QString>(), QStringLiteral("Fresh bread and cakes every morning"));
        QCOMPARE(row["city"].get<QString>(), QStringLiteral("Kampala"));
        QCOMPARE(row["instagram"].get<QString>(), QStringLiteral("@katobakery"));
        // Fields left blank must reach the table as null, not as empty strings.
        QVERIFY(row["phone"].is_null());
        QVERIFY(row["delivery_areas"].is_null());
        QCOMPARE(row["business_type"].get<QString>(), QStringLiteral("Bakery"));
        QCOMPARE(row["category"].get<QString>(), QStringLiteral("Food & Dining"));
        const Json open = Json{{"open", "08:30"}, {"close", "17:00"}};
        const Json &hours = row["opening_hours"];
        // Closed days are stored as explicit nulls instead of being left out: five open days plus
        // two nulls make seven keys.
        QCOMPARE(hours.size(), size_t(7));
        for (const char *day : {"mon", "tue", "wed", "thu", "fri"})
            QVERIFY2(hours[day] == open, day);
        QVERIFY(hours["sat"].is_null() && hours["sun"].is_null());

        // Cutting off the method and bucket leaves the path inside the bucket, in the form user
        // id, slash, file name.
        const QString object = sent[1].mid(QStringLiteral("POST storage/v1/object/product-images/").size());
        const QString url = f.client->storage().from(QStringLiteral("product-images")).getPublicUrl(object);
        // The single photo serves as both logo and cover, and its address is also expected in the
        // one image row.
        QCOMPARE(row["logo_url"].get<QString>(), url);
        QCOMPARE(row["cover_image_url"].get<QString>(), url);
        const Json stored = runTask(f.client->storage().from(QStringLiteral("product-images")).list(me));
        bool found = false;
        // Listing the user's folder gives names without the folder, so the comparison uses the
        // part after the slash.
        for (const Json &entry : stored)
            found = found || entry["name"].get<QString>() == object.section(QLatin1Char('/'), 1);
        QVERIFY(found);
        backend::QueryBuilder images = f.client->from(QStringLiteral("business_images"));
        images.select(QStringLiteral("image_url")).eq(QStringLiteral("business_id"), Json(id));
        const Json imageRows = runTask(images.execute());
        QCOMPARE(imageRows.size(), size_t(1));
        QCOMPARE(imageRows[0]["image_url"].get<QString>(), url);
    }

    void rulesAndAGuestSendNoRow()
    {
        LocalAppFixture f;
        QQuickItem *root = f.view.load(QStringLiteral("features/businesses/screens/CreateBusinessScreen.qml"),
                                       {{QStringLiteral("isShop"), true}});
        QVERIFY(root);
        auto *state = root->findChild<CreateBusinessScreenState *>();
        QVERIFY(f.counter->waitIdle());
        f.counter->take();

        QVERIFY(f.view.click(QStringLiteral("createAppBarButton")));
        QVERIFY(QTest::qWaitFor([&] { return f.context.messages()->shown(); }));
        QCOMPARE(f.context.messages()->current().text,
                 QStringLiteral("Enter your business name (at least 2 characters)."));

        // Guest mode starts after the name rule has been checked; the fields below are then valid,
        // so the attempt gets past the rules and fails on authentication.
        guestMode = true;
        state->setField(QStringLiteral("name"), QStringLiteral("Mama Rose"));
        state->setField(QStringLiteral("description"), QStringLiteral("Dresses for every occasion"));
        state->extras()->setBusinessType(QStringLiteral("Clothing Store"));
        // Without hiding the first message, the next wait would succeed at once on the old text.
        f.context.messages()->hide();
        QVERIFY(f.view.click(QStringLiteral("createAppBarButton")));
        QVERIFY(QTest::qWaitFor([&] { return f.context.messages()->shown(); }));
        QVERIFY(f.context.messages()->current().text.contains(QStringLiteral("Not authenticated")));
        QVERIFY(f.counter->waitIdle());
        // The log was last emptied before the first click, so an empty list covers both attempts.
        QCOMPARE(f.counter->take(), QStringList());
    }

    void aDemoOwnerEditsPhoneAndAddressWithoutTouchingHours()
    {
        LocalAppFixture f(QSize(400, 1400));
        signIn(f, QStringLiteral("amina@kavri.local"), QStringLiteral("amina-demo-2026"));
        // This snapshot serves both the comparison of the hours and the restore at the end.
        const QString columns = QStringLiteral("phone,address,opening_hours,business_type");
        const Json before = businessRow(f, kAminaBusiness, columns);
        QVERIFY(before.is_object());

        EditSheet sheet;
        shared::BusinessEditor *editor = openSheet(f, sheet, kAminaBusiness);
        QVERIFY(editor);
        QCOMPARE(editor->extras()->businessType(), before["business_type"].get<QString>());
        f.counter->take();
        // The field is emptied first so that the typed number does not join the stored one.
        editor->setField(QStringLiteral("phone"), QString());
        QVERIFY(f.view.type(QStringLiteral("edit_phone"), QStringLiteral("+256 701 234 567")));
        editor->setField(QStringLiteral("address"), QString());
        QVERIFY(f.view.click(QStringLiteral("saveBusinessButton")));
        QVERIFY(QTest::qWaitFor([&] { return sheet.result.has_value(); }, 10000));
        QCOMPARE(*sheet.result, true);
        QCOMPARE(f.context.messages()->current().text, QStringLiteral("Business updated ✓"));
        QVERIFY(f.counter->waitIdle());
        // Just the first two requests are compared; any that follow the save are left open.
        QCOMPARE(f.counter->take().mid(0, 2), (QStringList{"PATCH businesses?id=eq." + kAminaBusiness + "&select=id",
                                                           "PATCH businesses?id=eq." + kAminaBusiness + "&select=id"}));

        const Json after = businessRow(f, kAminaBusiness, columns);
        QCOMPARE(after["phone"].get<QString>(), QStringLiteral("+256 701 234 567"));
        QVERIFY(after["address"].is_null());
        QVERIFY(after["opening_hours"] == before["opening_hours"]);

        // The demo page as it was, for whoever reads it next.
        backend::QueryBuilder restore = f.client->from(QStringLiteral("businesses"));
        // Writes back the two columns this test changed; a value that was null before goes back as
        // null.
        restore.update(Json{{"phone", before["phone"]}, {"address", before["address"]}})
            .eq(QStringLiteral("id"), Json(kAminaBusiness));
        runTask(restore.execute());
    }

    void deletingAPageRemovesItFromTheDirectory()
    {
        LocalAppFixture f(QSize(400, 1400));
        signUpNewUser(f);
        data::BusinessDraft draft;
        draft.businessName = QStringLiteral("Short-lived Studio");
        draft.description = QStringLiteral("Here today, gone tomorrow");
        const QString id = runTask(f.container.read(businesses::businessesRepoProvider)->createBusiness(draft));
        // The page must be listed first, otherwise its absence at the end would prove nothing.
        QVERIFY(directoryIds(f).contains(id));

        EditSheet sheet;
        QVERIFY(openSheet(f, sheet, id));
        // Two rounds of the same dialog: lowercase "delete" must be refused, while " DELETE " is
        // accepted, so case counts but surrounding spaces do not.
        for (const QString &typed : QStringList{QStringLiteral("delete"), QStringLiteral(" DELETE ")}) {
            QVERIFY(f.view.click(QStringLiteral("deleteBusinessButton")));
            QVERIFY(QTest::qWaitFor([&] { return f.view.find(QStringLiteral("deleteConfirmField")) != nullptr; }));
            f.view.settle(300);
            QVERIFY(f.view.type(QStringLiteral("deleteConfirmField"), typed));
            QVERIFY(f.view.click(QStringLiteral("deleteConfirmButton")));
            QVERIFY(QTest::qWaitFor([&] { return f.view.find(QStringLiteral("deleteConfirmField")) == nullptr; }));
            // The dialog closes in both rounds, so its closing says nothing about the outcome.
            // After the refused word the row must still exist and the sheet must still be open.
            if (typed == QLatin1String("delete")) {
                QVERIFY(f.counter->waitIdle());
                QVERIFY(businessRow(f, id, QStringLiteral("id")).is_object());
                QVERIFY(!sheet.result.has_value());
            }
        }
        QVERIFY(QTest::qWaitFor([&] { return sheet.result.has_value(); }, 10000));
        QCOMPARE(*sheet.result, false);
        QCOMPARE(f.router.location(), QStringLiteral("/businesses"));
        QCOMPARE(f.context.messages()->current().text, QStringLiteral("Business deleted — your account is untouched."));
        QVERIFY(businessRow(f, id, QStringLiteral("id")).is_null());
        QVERIFY(!directoryIds(f).contains(id));
    }
};

QTEST_MAIN(TestBusinessE2e)
#include "tst_business_e2e.moc"

// The posting screen offscreen over a scripted backend: the digits-only price field (typed and
// pasted), when the send controls work, the five-photo cap, thumbnails that stay with their photos
// and the "Cover" label, the category chips, a post's outcome (bar, reset, home) also with the
// screen gone, the failure texts, and what a closed form keeps.

#include "core/state/state.h"
#include "features/listings/providers/post_listing_provider.h"
#include "features/listings/screens/post_listing_screen_state.h"
#include "features/listings/widgets/photo_thumb_image.h"
#include "support/app_fixture.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QTest>

using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::listings::PhotoThumbImage;
using kavri::listings::postFailureMessage;
using kavri::listings::postListingProvider;
using kavri::listings::PostListingScreenState;
using kavri::listings::PostListingState;
using kavri::test::AppFixture;
using kavri::test::InMemoryPlatform;

namespace {

// Handed to the view by open(), both for the first showing and for putting the screen up again
// after it was closed.
const QString kScreen = QStringLiteral("features/listings/screens/PostListingScreen.qml");

// A small JPEG of one colour.
QByteArray jpeg(QColor colour, QSize size = QSize(64, 48))
{
    // RGB32 has no alpha channel, which suits JPEG, a format that cannot store one. The buffer
    // below writes straight into `bytes`, so `bytes` is declared first and outlives it.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// One posting screen with its app around it. The form lives in the container inside `f`, not in
// the screen, so a test can delete `root`, call open() again and find the same form. The backend
// handler captures `this`, so a Screen has to stay where it was built and must not be copied or
// moved.
struct Screen
{
    // Passing std::nullopt as the user gives a guest. The route is set to /create/product before
    // the screen is loaded, so a test can tell from the router whether the screen went home or
    // stayed.
    explicit Screen(std::optional<QString> user = QStringLiteral("u1")) : f(std::move(user), QSize(700, 1600))
    {
        f.backend.fake().setHandler([this](const HttpRequest &r) { return answer(r); });
        f.router.go(QStringLiteral("/create/product"));
    }

    // Matches on the path alone, so query parameters play no part. "/products" is compared as an
    // ending, which keeps the later POST to /rest/v1/product_images out of that branch; it falls
    // to the last line and gets an empty 201. The two failure flags are read here, at answer time,
    // so a test sets them before the request goes out.
    HttpResponse answer(const HttpRequest &request)
    {
        const QString path = request.url.path();
        if (path.endsWith(QLatin1String("/categories")))
            return categoriesFail ? HttpResponse{500, {}, R"({"message":"down"})"}
                                  : HttpResponse{200, {}, R"([{"id":1,"name":"Electronics"},{"id":3,"name":"Food & Agriculture"}])"};
        if (path.startsWith(QLatin1String("/storage/")))
            return HttpResponse{200, {}, R"({"Id":"o","Key":"k"})"};
        // The 403 carries a PostgREST-style error body. Its "permission denied" text is what
        // failedPost() later looks for in the message bar.
        if (path.endsWith(QLatin1String("/products")) && request.method == "POST")
            return productsFail ? HttpResponse{403, {}, R"({"code":"42501","message":"permission denied","details":null,"hint":null})"}
                                : HttpResponse{201, {}, R"({"id":"p9","title":"Bike"})"};
        return HttpResponse{request.method == "POST" ? 201 : 204, {}, {}};
    }

    bool open()
    {
        // `root` is a QPointer, so it is null before the first load and after a test has deleted
        // the screen itself; deleting null does nothing. On a second call this takes the old
        // screen down while the form stays in the container.
        delete root.data();
        root = f.view.load(kScreen);
        if (!root)
            return false;
        // The state object is found among the screen's children and goes away with it. The pointer
        // is therefore fetched anew at each opening and must not be used once `root` has been
        // deleted.
        state = root->findChild<PostListingScreenState *>();
        return state != nullptr && waitLaidOut();
    }

    // Files the picker hands back, each a small picture on disk.
    void offerFiles(int count, int firstColour = 0)
    {
        // `firstColour` shifts both the names and the colours, so two batches can be told apart.
        // offerFiles(4, 3) makes photo3.jpg to photo6.jpg in yellow, cyan, magenta and, as 6 % 6
        // is 0, red.
        static const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
        // Drops the previous offer, so the next panel hands back just this batch.
        f.platform.filePanels().files.clear();
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("photo%1.jpg").arg(firstColour + i);
            const QByteArray bytes = jpeg(colours.at((firstColour + i) % colours.size()));
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot write a photo");
            file.write(bytes);
            f.platform.filePanels().files.append(InMemoryPlatform::PickedFile{file.fileName(), name, bytes});
        }
    }

    // Rows and flows place their items when the next frame is drawn; a click before that lands on
    // items piled up at the start. True once the thumbnails and the category chips are in place.
    bool laidOut() const
    {
        // Each thumbnail follows the one before it toward the end edge (leftward in a mirrored row).
        const bool mirrored = f.context.rightToLeft();
        // Starts at 1 because each thumbnail is compared with its predecessor, so a row of none or
        // one passes at once. The loop ends at the first index without a thumbnail. Equal
        // positions count as not placed, since items that still wait for layout share the same x.
        for (int i = 1; thumb(i) != nullptr; ++i) {
            if (mirrored ? thumb(i)->x() >= thumb(i - 1)->x() : thumb(i)->x() <= thumb(i - 1)->x())
                return false;
        }
        QQuickItem *second = f.view.find(QStringLiteral("categoryChip_Food & Agriculture"));
        QQuickItem *used = f.view.find(QStringLiteral("conditionChip_Used"));
        QQuickItem *send = f.view.find(QStringLiteral("sendButton"));
        // A missing category chip is accepted, because the categories may still be loading or may
        // have failed. The condition chip and the send button have to be there. "Used" and "Food &
        // Agriculture" are not first in their flows, so an x of 0 means they were not placed yet.
        return (second == nullptr || second->x() > 0) && used && used->x() > 0 && send && send->y() > 0;
    }
    bool waitLaidOut() { return QTest::qWaitFor([this] { return laidOut(); }, 2000); }

    // Picks through the add tile and waits for the photos to arrive and be placed.
    bool pick(int expectedCount)
    {
        // `expectedCount` is the total in the form after the pick, not the number added: with
        // three photos in place and four files offered, the call is pick(5). The wait ends the
        // moment the count matches, so a test that wants to rule out a further photo has to settle
        // and count again.
        if (!f.view.click(QStringLiteral("addPhotoTile")))
            return false;
        return QTest::qWaitFor([&] { return state->photoCount() == expectedCount; }, 2000) && waitLaidOut();
    }

    // Returns a copy of the form as it is now, so call it again after each change. It reads the
    // container and not the screen, and so it still works once the screen is gone.
    PostListingState form() { return f.container.read(postListingProvider); }
    bool shown(const QString &objectName) const
    {
        // isVisible() and isEnabled() on a Quick item also take its parents into account, so a
        // hidden or disabled container counts too. An item that is not found is reported as
        // neither shown nor enabled.
        QQuickItem *item = f.view.find(objectName);
        return item && item->isVisible();
    }
    bool enabled(const QString &objectName) const
    {
        QQuickItem *item = f.view.find(objectName);
        return item && item->isEnabled();
    }
    QString message() { return f.context.messages()->current().text; }
    // The thumbnail the photo row shows at `index`.
    QQuickItem *thumb(int index) const
    {
        // itemAt() is a method of the QML Repeater, so it is called by name through the
        // meta-object system. `item` stays null when the repeater is not found or has nothing at
        // that index, and laidOut() relies on that to end its loop.
        QQuickItem *repeater = f.view.find(QStringLiteral("photoThumbs"));
        QQuickItem *item = nullptr;
        if (repeater)
            QMetaObject::invokeMethod(repeater, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
        return item;
    }
    PhotoThumbImage *thumbImage(int index) const
    {
        QQuickItem *item = thumb(index);
        return item ? item->findChild<PhotoThumbImage *>() : nullptr;
    }
    bool coverShown(int index) const
    {
        // The label is looked up inside one thumbnail because the object name repeats along the
        // row; a search of the whole view could not say which photo it belongs to.
        QQuickItem *item = thumb(index);
        QQuickItem *label = item ? item->findChild<QQuickItem *>(QStringLiteral("coverLabel")) : nullptr;
        return label && label->isVisible();
    }

    // A form that may be sent, filled through the screen.
    bool fillValid()
    {
        // Needs the category chips on screen, so callers first wait for "Electronics" to show. The
        // steps are chained with &&, so the first one that fails ends the filling and makes the
        // caller's QVERIFY fail there.
        offerFiles(1);
        return pick(1) && waitLaidOut() && f.view.click(QStringLiteral("categoryChip_Electronics"))
               && f.view.type(QStringLiteral("titleFieldInput"), QStringLiteral("Bike"))
               && f.view.type(QStringLiteral("priceFieldInput"), QStringLiteral("1500"));
    }

    // Declared before `f`, so it is destroyed after it: the photo files stay on disk for as long
    // as the app fixture lives.
    QTemporaryDir dir;
    AppFixture f;
    // Becomes null by itself when the screen is deleted, which lets open() delete it without
    // asking whether a test already did.
    QPointer<QQuickItem> root;
    PostListingScreenState *state = nullptr;
    bool categoriesFail = false;
    bool productsFail = false;
};

} // namespace

// Tests that need the screen build their own Screen, so no form, message or recorded request
// carries over from one to the next. Functions ending in _data supply rows, and the test of the
// same name runs once for each row.
class TestPostListingScreen : public QObject
{
    Q_OBJECT
private slots:
    void initialView()
    {
        Screen s;
        QVERIFY(s.open());
        QCOMPARE(s.f.view.textOf(QStringLiteral("appBarTitle")), QStringLiteral("Post a Listing"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("postButtonLabel")), QStringLiteral("Post"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("sendLabel")), QStringLiteral("Post for Free"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("freeNote")), QStringLiteral("100% free · No commission"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("photoCounter")), QStringLiteral("0/5"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("currencyText")), QStringLiteral("USD"));
        // The chips come from a backend answer and may arrive after open() returns, hence the
        // retrying check. The conditions need no answer and are checked directly.
        QTRY_VERIFY(s.shown(QStringLiteral("categoryChip_Food & Agriculture")));
        QVERIFY(s.shown(QStringLiteral("conditionChip_Refurbished")));
        QVERIFY(s.f.view.find(QStringLiteral("conditionChip_Used"))->property("selected").toBool());
        QVERIFY(!s.enabled(QStringLiteral("postButton")));
        QVERIFY(!s.enabled(QStringLiteral("sendButton")));
    }

    // Letters, points and blanks never enter the price; pasted text keeps its digits.
    void priceTakesDigitsOnly()
    {
        Screen s;
        QVERIFY(s.open());
        // Typed as key presses: of the seven characters "12a.5 -" the field keeps 1, 2 and 5. The
        // field and the form are both compared, since one could be filtered and the other not.
        QVERIFY(s.f.view.type(QStringLiteral("priceFieldInput"), QStringLiteral("12a.5 -")));
        QCOMPARE(s.f.view.textOf(QStringLiteral("priceFieldInput")), QStringLiteral("125"));
        QCOMPARE(s.form().price(), QStringLiteral("125"));

        QQuickItem *field = s.f.view.find(QStringLiteral("priceFieldInput"));
        // The field is emptied first, because a paste goes in at the cursor and would otherwise
        // join the typed 125. clear() and paste() are the text field's own QML methods, so the
        // pasted text takes the same way in as a user's.
        QMetaObject::invokeMethod(field, "clear");
        QGuiApplication::clipboard()->setText(QStringLiteral("1,500"));
        QMetaObject::invokeMethod(field, "paste");
        s.f.view.settle();
        QCOMPARE(s.f.view.textOf(QStringLiteral("priceFieldInput")), QStringLiteral("1500"));
        QCOMPARE(s.form().price(), QStringLiteral("1500"));

        // The stock field takes any text.
        QVERIFY(s.f.view.type(QStringLiteral("stockFieldInput"), QStringLiteral("about 5")));
        QCOMPARE(s.form().stock(), QStringLiteral("about 5"));
    }

    void digitsAndMessages_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("digits");
        QTest::newRow("group separator") << "1,500" << "1500";
        // The filter drops characters and does not read a number: with sign and point gone,
        // "-12.50" becomes "1250".
        QTest::newRow("point and sign") << "-12.50" << "1250";
        QTest::newRow("blanks and letters") << " 4 k 2" << "42";
        // These characters are digits to Unicode, and QChar::isDigit() would accept them. The
        // filter has to compare with '0' to '9' to give an empty result here.
        QTest::newRow("Arabic-Indic digits are not ASCII digits") << "١٢" << "";
    }
    void digitsAndMessages()
    {
        QFETCH(QString, input);
        QFETCH(QString, digits);
        QCOMPARE(kavri::listings::digitsOnly(input), digits);
    }

    void failureMessages()
    {
        // Three cases: the exact text "Not authenticated" turns into a request to log in, another
        // error is appended unchanged to "Could not post listing: ", and no error text at all
        // gives "please try again" after that same beginning.
        QCOMPARE(postFailureMessage(QStringLiteral("Not authenticated")), QStringLiteral("Please log in to post a listing."));
        QCOMPARE(postFailureMessage(QStringLiteral("PostgrestException(message: denied)")),
                 QStringLiteral("Could not post listing: PostgrestException(message: denied)"));
        QCOMPARE(postFailureMessage(std::nullopt), QStringLiteral("Could not post listing: please try again"));
    }

    // Both send controls work only while the form is valid and not sending; "Post" is in the accent
    // colour exactly while the form is valid.
    void sendControlsFollowValidity()
    {
        Screen s;
        QVERIFY(s.open());
        QTRY_VERIFY(s.shown(QStringLiteral("categoryChip_Electronics")));
        // Taken while the form is still empty and compared with the accent colour further down.
        // Without that comparison a label that is always in the accent colour would pass.
        const QColor muted = s.f.view.find(QStringLiteral("postButtonLabel"))->property("color").value<QColor>();
        s.offerFiles(1);
        QVERIFY(s.pick(1));
        QVERIFY(s.f.view.click(QStringLiteral("categoryChip_Electronics")));
        QVERIFY(s.f.view.find(QStringLiteral("categoryChip_Electronics"))->property("selected").toBool());
        // With a photo, a category and a price of 0 in place, the title is what still holds the
        // form back. " ab " is not enough; the "c" typed next is added to it, giving " ab c", and
        // the form becomes valid. So a price of zero does not stop a post.
        QVERIFY(s.f.view.type(QStringLiteral("priceFieldInput"), QStringLiteral("0")));
        QVERIFY(s.f.view.type(QStringLiteral("titleFieldInput"), QStringLiteral(" ab ")));
        QVERIFY(!s.enabled(QStringLiteral("postButton")));
        QVERIFY(!s.enabled(QStringLiteral("sendButton")));
        QVERIFY(s.f.view.type(QStringLiteral("titleFieldInput"), QStringLiteral("c")));
        QVERIFY(s.enabled(QStringLiteral("postButton")));
        QVERIFY(s.enabled(QStringLiteral("sendButton")));
        QCOMPARE(s.f.view.find(QStringLiteral("postButtonLabel"))->property("color").value<QColor>(),
                 QColor(0xFF7C3AED));
        QVERIFY(muted != QColor(0xFF7C3AED));

        // While sending: both off, the spinner in place of the label.
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 100; });
        // The delay just set keeps the post's requests open for 100 ms each, so the checks that
        // follow see the sending state. They are plain checks without retries, because waiting
        // could let the post finish first.
        QVERIFY(s.f.view.click(QStringLiteral("sendButton")));
        QVERIFY(s.state->submitting());
        QVERIFY(!s.enabled(QStringLiteral("postButton")));
        QVERIFY(!s.enabled(QStringLiteral("sendButton")));
        QVERIFY(s.shown(QStringLiteral("sendSpinner")));
        QVERIFY(!s.shown(QStringLiteral("sendLabel")));
        QTRY_COMPARE(s.f.router.location(), QStringLiteral("/home"));
    }

    // At most five: with three, four chosen files add the first two; a full row opens no panel.
    void fivePhotoCap()
    {
        Screen s;
        QVERIFY(s.open());
        s.offerFiles(3);
        QVERIFY(s.pick(3));
        QCOMPARE(s.f.view.textOf(QStringLiteral("photoCounter")), QStringLiteral("3/5"));
        s.offerFiles(4, 3);
        QVERIFY(s.pick(5));
        // pick() returned as soon as the count was five. This pause gives a sixth photo time to
        // turn up before the size is checked: of photo3 to photo6, just the first two may be
        // there.
        s.f.view.settle(50);
        QCOMPARE(s.form().images().size(), 5);
        QCOMPARE(s.form().images().at(3).name, QStringLiteral("photo3.jpg"));
        QCOMPARE(s.form().images().at(4).name, QStringLiteral("photo4.jpg"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("photoCounter")), QStringLiteral("5/5"));
        // The add tile stays at the strip's start edge (the right in a mirrored layout).
        const auto box = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        // An item's x is relative to its parent, so the strip and the tile are both mapped to the
        // scene before their edges are compared.
        const QRectF strip = box(s.f.view.find(QStringLiteral("photoRow")));
        const QRectF tile = box(s.f.view.find(QStringLiteral("addPhotoTile")));
        QCOMPARE(s.f.context.rightToLeft() ? strip.right() - tile.right() : tile.left() - strip.left(), 0.0);
        // The fake panel records one entry per opening, two so far. After the click on the full
        // row the list must still have two.
        QCOMPARE(s.f.platform.filePanels().requests, (QList<bool>{true, true}));
        QVERIFY(s.f.view.click(QStringLiteral("addPhotoTile")));
        s.f.view.settle(50);
        QCOMPARE(s.f.platform.filePanels().requests.size(), 2);

        // A cancelled panel and a failing picker add nothing and say nothing.
        s.f.view.click(QStringLiteral("removePhotoButton"));
        // Taking one photo out makes room again. With five in place the tile would open no panel,
        // and the cancelled and failing calls below would never be reached.
        QTRY_COMPARE(s.state->photoCount(), 4);
        s.f.platform.filePanels().cancel = true;
        QVERIFY(s.f.view.click(QStringLiteral("addPhotoTile")));
        s.f.platform.failCalls(QStringLiteral("kavri/file_panels"), QStringLiteral("pickImages"), "failed", "no panel");
        QVERIFY(s.f.view.click(QStringLiteral("addPhotoTile")));
        s.f.view.settle(50);
        QCOMPARE(s.state->photoCount(), 4);
        QVERIFY(s.message().isEmpty());
    }

    // Thumbnails show their own photos, decoded small; removing the first moves the others and the
    // "Cover" label along.
    void thumbnailsStayWithTheirPhotos()
    {
        Screen s;
        QVERIFY(s.open());
        s.offerFiles(3);
        QVERIFY(s.pick(3));
        // The thumbnail's key is the photo's serial as text. Unlike the index, the serial stays
        // with the photo when an earlier one is removed.
        const QString first = QString::number(s.form().images().at(0).serial);
        const QString second = QString::number(s.form().images().at(1).serial);
        QTRY_VERIFY(s.thumbImage(0) && s.thumbImage(0)->ready());
        QTRY_VERIFY(s.thumbImage(1)->ready() && s.thumbImage(2)->ready());
        QCOMPARE(s.thumbImage(0)->shownKey(), first);
        QCOMPARE(s.thumbImage(1)->shownKey(), second);
        QVERIFY(s.thumbImage(0)->decodedSize().width() <= 120);
        // The item itself is remembered, not just its key. A row that rebuilt its thumbnails after
        // the removal would show the right photo in a new item, and the later comparison would
        // catch it.
        PhotoThumbImage *secondItem = s.thumbImage(1);
        QVERIFY(s.coverShown(0));
        QVERIFY(!s.coverShown(1));
        QVERIFY(!s.coverShown(2));

        // Searched inside the first thumbnail, as the photos' remove buttons have the same object
        // name.
        QQuickItem *button = s.thumb(0)->findChild<QQuickItem *>(QStringLiteral("removePhotoButton"));
        QVERIFY(s.f.view.clickAt(button));
        QTRY_COMPARE(s.state->photoCount(), 2);
        // The second photo's thumbnail itself moved to the front, still showing its picture.
        QTRY_COMPARE(s.thumbImage(0), secondItem);
        // Uses the remembered pointer only after it was found to be the item now at index 0, and
        // so is still alive. The cover label goes by position: it now shows on what was the second
        // photo.
        QCOMPARE(secondItem->shownKey(), second);
        QVERIFY(s.coverShown(0));
        QVERIFY(!s.coverShown(1));
        QCOMPARE(s.f.view.textOf(QStringLiteral("photoCounter")), QStringLiteral("2/5"));
    }

    // Bytes that are no picture keep the grey box; the photo still counts.
    void undecodablePhotoStaysGrey()
    {
        Screen s;
        QVERIFY(s.open());
        s.f.platform.filePanels().files = {InMemoryPlatform::PickedFile{"/nowhere/x.jpg", "x.jpg", "not a picture"}};
        QVERIFY(s.pick(1));
        // There is no event to wait for, since the picture should never become ready. The pause
        // gives decoding its chance; checked straight after the pick, a good photo could look the
        // same.
        s.f.view.settle(100);
        QVERIFY(s.thumbImage(0));
        QVERIFY(!s.thumbImage(0)->ready());
        QCOMPARE(s.f.view.textOf(QStringLiteral("photoCounter")), QStringLiteral("1/5"));
    }

    void categoriesThatFailShowNothing()
    {
        Screen s;
        s.categoriesFail = true;
        QVERIFY(s.open());
        // Waits for the load to end first, because the list is empty and the chips are missing
        // while it runs as well. open() succeeds here because laidOut() accepts a missing category
        // chip.
        QTRY_VERIFY(!s.state->categoriesLoading());
        QVERIFY(s.state->categories().isEmpty());
        QVERIFY(!s.shown(QStringLiteral("categoryLoading")));
        QVERIFY(!s.f.view.find(QStringLiteral("categoryChip_Electronics")));
    }

    // Success: the green bar, the form reset, the fields emptied, home.
    void successfulPost()
    {
        Screen s;
        QVERIFY(s.open());
        QTRY_VERIFY(s.shown(QStringLiteral("categoryChip_Electronics")));
        QVERIFY(s.fillValid());
        QVERIFY(s.f.view.click(QStringLiteral("postButton")));
        // Once the router says /home, the bar, the reset form and the emptied fields are checked
        // without retries, so they have to be done by then. Going home does not unload the screen
        // in this fixture, which is why its fields can still be read.
        QTRY_COMPARE(s.f.router.location(), QStringLiteral("/home"));
        QCOMPARE(s.message(), QStringLiteral("Listing posted successfully!"));
        QCOMPARE(s.f.context.messages()->current().radius, 12);
        QVERIFY(s.form().images().isEmpty());
        QVERIFY(!s.form().categoryId());
        QVERIFY(s.form().title().isEmpty());
        QCOMPARE(s.f.view.textOf(QStringLiteral("titleFieldInput")), QString());
        QCOMPARE(s.f.view.textOf(QStringLiteral("priceFieldInput")), QString());
        QCOMPARE(s.f.view.textOf(QStringLiteral("photoCounter")), QStringLiteral("0/5"));
    }

    void failedPost_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("message");
        QTest::newRow("not signed in") << false << "Please log in to post a listing.";
        QTest::newRow("refused") << true << "Could not post listing: ";
    }
    void failedPost()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, message);
        Screen s(signedIn ? std::optional<QString>(QStringLiteral("u1")) : std::nullopt);
        // Set for both rows. The guest still gets the log-in text and not the 403's, so the
        // missing sign-in has to win over the refused insert.
        s.productsFail = true;
        QVERIFY(s.open());
        QTRY_VERIFY(s.shown(QStringLiteral("categoryChip_Electronics")));
        QVERIFY(s.fillValid());
        const QString location = s.f.router.location();
        QVERIFY(s.f.view.click(QStringLiteral("sendButton")));
        QTRY_VERIFY(!s.message().isEmpty());
        QVERIFY2(s.message().startsWith(message), qPrintable(s.message()));
        if (signedIn)
            QVERIFY(s.message().contains(QStringLiteral("permission denied")));
        QCOMPARE(s.f.context.messages()->current().background, QColor(0xFFEF4444));
        // Everything stays.
        QCOMPARE(s.f.router.location(), location);
        QCOMPARE(s.form().images().size(), 1);
        QCOMPARE(s.f.view.textOf(QStringLiteral("titleFieldInput")), QStringLiteral("Bike"));
        // The form is still valid and no longer sending, so the user can try again without filling
        // anything in.
        QVERIFY(s.enabled(QStringLiteral("sendButton")));
    }

    // Leaving while the post runs: the listing is still posted and the form reset, but nothing is
    // shown and nobody is moved.
    void postFinishingAfterTheScreenWent()
    {
        Screen s;
        QVERIFY(s.open());
        QTRY_VERIFY(s.shown(QStringLiteral("categoryChip_Electronics")));
        QVERIFY(s.fillValid());
        // Set after the form is filled, so that just the post's own requests are slowed and the
        // screen can be removed while they run.
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 60; });
        QVERIFY(s.f.view.click(QStringLiteral("sendButton")));
        QVERIFY(s.form().isSubmitting());
        // From here on `state` points to a deleted object, so the rest of the test uses the form,
        // the router, the messages and the recorded requests. An empty page takes the screen's
        // place in the view.
        delete s.root.data();
        QVERIFY(s.f.view.loadText("import QtQuick\nItem {}"));
        QTRY_VERIFY(!s.form().isSubmitting());
        s.f.view.settle(50);
        QVERIFY(s.form().images().isEmpty());
        QVERIFY(s.form().title().isEmpty());
        QVERIFY(s.message().isEmpty());
        QCOMPARE(s.f.router.location(), QStringLiteral("/create/product"));
        // The photo rows are written last, so finding that request at the end shows that the post
        // ran through and did not stop when the screen went.
        QCOMPARE(s.f.backend.fake().requests().last().url.path(), QStringLiteral("/rest/v1/product_images"));
    }

    // The cross goes home and keeps the form; opening it again shows all of it, the texts included,
    // and a post sends what the fields show.
    void closedFormShowsWhatItKeeps()
    {
        Screen s;
        QVERIFY(s.open());
        QTRY_VERIFY(s.shown(QStringLiteral("categoryChip_Electronics")));
        QVERIFY(s.fillValid());
        QVERIFY(s.f.view.type(QStringLiteral("descriptionFieldArea"), QStringLiteral("Red, barely ridden")));
        QVERIFY(s.f.view.type(QStringLiteral("locationFieldInput"), QStringLiteral("Ntinda")));
        QVERIFY(s.f.view.type(QStringLiteral("stockFieldInput"), QStringLiteral("3")));
        QVERIFY(s.f.view.click(QStringLiteral("conditionChip_New")));
        s.state->setCurrency(QStringLiteral("EUR"));
        QVERIFY(s.f.view.click(QStringLiteral("closeButton")));
        QCOMPARE(s.f.router.location(), QStringLiteral("/home"));

        // Deletes the closed screen and loads a new one over the same container. What shows now
        // can only have come from the kept form.
        QVERIFY(s.open());
        // The categories are there already: the chips show at once.
        QVERIFY(s.shown(QStringLiteral("categoryChip_Electronics")));
        QCOMPARE(s.f.view.textOf(QStringLiteral("photoCounter")), QStringLiteral("1/5"));
        QVERIFY(s.f.view.find(QStringLiteral("categoryChip_Electronics"))->property("selected").toBool());
        QVERIFY(s.f.view.find(QStringLiteral("conditionChip_New"))->property("selected").toBool());
        QCOMPARE(s.f.view.textOf(QStringLiteral("currencyText")), QStringLiteral("EUR"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("titleFieldInput")), QStringLiteral("Bike"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("descriptionFieldArea")), QStringLiteral("Red, barely ridden"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("priceFieldInput")), QStringLiteral("1500"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("locationFieldInput")), QStringLiteral("Ntinda"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("stockFieldInput")), QStringLiteral("3"));
        QVERIFY(s.enabled(QStringLiteral("sendButton")));

        // Typing goes on from what shows.
        QVERIFY(s.f.view.type(QStringLiteral("titleFieldInput"), QStringLiteral(" X")));
        QCOMPARE(s.form().title(), QStringLiteral("Bike X"));
        QVERIFY(s.f.view.click(QStringLiteral("sendButton")));
        QTRY_COMPARE(s.message(), QStringLiteral("Listing posted successfully!"));
        // The loop keeps the last matching body. Checking the method as well as the ending leaves
        // out reads of the same table.
        QByteArray posted;
        for (const HttpRequest &r : s.f.backend.fake().requests()) {
            if (r.method == "POST" && r.url.path().endsWith(QLatin1String("/products")))
                posted = kavri::test::sentBody(r);
        }
        const auto row = kavri::backend::Json::parse(posted.toStdString());
        QCOMPARE(row["title"].get<QString>(), QStringLiteral("Bike X"));
        QCOMPARE(row["description"].get<QString>(), QStringLiteral("Red, barely ridden"));
        // The field holds the text "1500", while the request carries it as a number.
        QCOMPARE(row["price"].get<double>(), 1500.0);
        QCOMPARE(row["location"].get<QString>(), QStringLiteral("Ntinda"));
        QCOMPARE(row["currency"].get<QString>(), QStringLiteral("EUR"));
    }

    // Another account's form is empty, and so are the fields shown.
    void anotherAccountEmptiesTheFields()
    {
        Screen s;
        QVERIFY(s.open());
        QVERIFY(s.f.view.type(QStringLiteral("titleFieldInput"), QStringLiteral("Bike")));
        QVERIFY(s.f.view.type(QStringLiteral("priceFieldInput"), QStringLiteral("1500")));
        // Switches the container to another user while the screen stays up, so the fields have to
        // follow the form to its empty state and not just read it once when they are made.
        s.f.container.setUserKey(QStringLiteral("u2"));
        QTRY_COMPARE(s.f.view.textOf(QStringLiteral("titleFieldInput")), QString());
        QCOMPARE(s.f.view.textOf(QStringLiteral("priceFieldInput")), QString());
    }
};

QTEST_MAIN(TestPostListingScreen)
#include "tst_post_listing_screen.moc"

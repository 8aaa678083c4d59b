// The cash-on-delivery order button: who sees it, the price read again as the sheet opens, the
// sheet's answer turned into one order row (quantity rules, total, trimmed texts, a blank note as
// null), the checks made after the sheet has closed, the green strip after success, failures that
// keep the button, dismissal, a guest's tap, no message once the button has gone, and a sign-in
// while it is shown.

#include "features/listings/widgets/cod_order_button_state.h"
#include "support/app_fixture.h"
#include "support/auth_answers.h"
#include "support/counting_transport.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::listings::CodOrderButtonState;
using kavri::test::AppFixture;
using kavri::test::CountingTransport;
using kavri::test::FakeBackend;
using kavri::test::jsonResponse;
using kavri::test::sentBody;

namespace {

// Whole request lines, compared by string equality. kRead includes the query, so the selected
// columns and the id filter are checked along with the table; p1 is the product id that load()
// writes into the page.
const QString kInsert = QStringLiteral("POST product_orders");
const QString kRead = QStringLiteral("GET products?select=price,currency&id=eq.p1");

// Gives a request as its method and its address relative to the fake's base URL, the form kRead
// and kInsert are written in.
QString line(const HttpRequest &request)
{
    return CountingTransport::requestLine(request.method, request.url, QUrl(FakeBackend::baseUrl()));
}

// How the insert ends: Backend is an error answer from the server, Transport an exception in place
// of an answer. The price read and the sign-in are handled before this is looked at, so they
// succeed or fail independently of it.
enum class Failure { None, Backend, Transport };

// A page holding one order button, a fake backend and the steps a buyer takes. The usual order is
// load(), openSheet(), fill(), place() and then waitForMessage(). The settings at the end are read
// when a request is answered, so a test may change them between two orders on the same page.
struct OrderFixture : AppFixture
{
    // The default user is the buyer; std::nullopt gives a program with nobody signed in.
    explicit OrderFixture(std::optional<QString> user = QStringLiteral("user-1")) : AppFixture(std::move(user))
    {
        // The handler keeps a pointer to this fixture, so the fixture has to stay where it was
        // built while requests can still arrive.
        backend.fake().setHandler([this](const HttpRequest &r) { return answer(r); });
        // Answers are held back a little, so there is a real gap between a request and its result.
        // noMessageOnceTheButtonHasGone deletes the button inside that gap.
        backend.fake().setDelay([](const HttpRequest &) { return 30; });
    }

    // Plays the server. The sign-in and the price read are picked out first; whatever else arrives
    // is treated as the insert, so an unexpected request is not rejected here but shows up when a
    // test compares the whole of sent().
    HttpResponse answer(const HttpRequest &request)
    {
        // Whatever credentials are sent, the session belongs to user-2. followsTheSignedInUser
        // makes user-2 the seller to match.
        if (request.url.path() == QLatin1String("/auth/v1/token"))
            return jsonResponse(200, kavri::test::sessionAnswerFor(QStringLiteral("user-2")));
        if (request.method == "GET" && request.url.path() == QLatin1String("/rest/v1/products")) {
            // Comes before the row is built, so readFails wins if gone is set as well.
            if (readFails)
                throw kavri::backend::TransportError("connection refused");
            // A listing that is gone is a normal 200 with an empty array, as a filter that matches
            // no row gives, and not an error. Otherwise the array holds one object with
            // currentPrice, which may differ from the price in the page.
            return jsonResponse(200, gone ? Json::array() : Json::array({{{"price", currentPrice}, {"currency", "UGX"}}}));
        }
        switch (failure) {
        case Failure::Backend:
            // The shape of a PostgREST error: 23514 is PostgreSQL's code for a violated check
            // constraint. All four fields reappear in the text aFailureKeepsTheButton expects,
            // with the two nulls written out as null.
            return jsonResponse(400, Json{{"code", "23514"},
                                          {"message", "new row violates check constraint \"product_orders_quantity_check\""},
                                          {"details", nullptr}, {"hint", nullptr}});
        case Failure::Transport:
            throw kavri::backend::TransportError("connection refused");
        case Failure::None:
            break;
        }
        // Created, with an empty body: the button has to count the order as placed without getting
        // the row back.
        return HttpResponse{201, {}, {}};
    }

    // Builds the page around one listing and returns false if it does not load. The price here is
    // what the page believes; currentPrice is what the backend holds. Both default to 2500, so
    // they differ only where a test makes them.
    bool load(const QString &sellerId = QStringLiteral("seller-1"), double price = 2500)
    {
        // The title carries tags and an ampersand so that the sheet's heading can be checked to
        // show them as written. The price goes in with two decimals, 450 as 450.00, which keeps
        // large amounts out of exponent form.
        const QString qml = QStringLiteral(
                                "import QtQuick\nimport Kavri\nItem {\n  id: page\n  width: 400; height: 800\n"
                                "  CodOrderButton { width: 400; page: page; productId: \"p1\"; sellerId: \"%1\"; price: %2;"
                                " currency: \"UGX\"; title: \"<b>Sofa</b> & chairs\" }\n}\n")
                                .arg(sellerId)
                                .arg(price, 0, 'f', 2);
        root = view.loadText(qml.toUtf8());
        return root != nullptr;
    }
    // The requests so far, in order. Tests compare the whole list, so a repeated or extra request
    // fails them just as a lacking one does.
    QStringList sent()
    {
        QStringList out;
        for (const HttpRequest &r : backend.fake().requests())
            out.append(line(r));
        return out;
    }
    // The body of the first insert only, even if more were sent. The fallback text makes a failed
    // comparison say plainly that no order went out.
    QString insertBody()
    {
        for (const HttpRequest &r : backend.fake().requests()) {
            if (line(r) == kInsert)
                return QString::fromUtf8(sentBody(r));
        }
        return QStringLiteral("(not sent)");
    }
    // Taps the button and waits for the sheet, which comes only after the price read has been
    // answered. The result is taken before settling; the pause then lets the sheet come to rest
    // before its fields are used.
    bool openSheet()
    {
        if (!view.click(QStringLiteral("orderNowButton")))
            return false;
        const bool open = QTest::qWaitFor([this] { return view.find(QStringLiteral("placeOrderButton")) != nullptr; });
        view.settle(300);
        return open;
    }
    // Fills the sheet's fields as typed (the quantity replaces the 1 it starts with).
    bool fill(const QString &quantity, const QString &phone, const QString &address, const QString &note = QString())
    {
        QQuickItem *quantityField = view.find(QStringLiteral("orderQuantityField"));
        if (!quantityField)
            return false;
        // Emptied directly because typing adds to what is there: without this, typing 5 would
        // leave the starting 1 in the field too. The check above guards this call, as view.find()
        // can return null.
        quantityField->setProperty("text", QString());
        // Stops at the first field that cannot be typed into, so a false result means the sheet
        // may be partly filled.
        return view.type(QStringLiteral("orderQuantityField"), quantity)
            && view.type(QStringLiteral("orderPhoneField"), phone)
            && view.type(QStringLiteral("orderAddressField"), address)
            && view.type(QStringLiteral("orderNoteField"), note);
    }
    // Waits until the sheet has gone, which says nothing yet about the order: the required texts
    // are checked and the insert is sent after closing. Follow it with waitForMessage() or a wait
    // on sent().
    bool place()
    {
        return view.click(QStringLiteral("placeOrderButton"))
            && QTest::qWaitFor([this] { return view.find(QStringLiteral("orderPanel")) == nullptr; });
    }
    // Returns at once if a message is already standing, so hide an old one before waiting for the
    // next.
    bool waitForMessage() { return QTest::qWaitFor([this] { return context.messages()->shown(); }, 2000); }
    QString shownText() { return context.messages()->current().text; }
    bool buttonShown() { return view.find(QStringLiteral("orderNowButton")) != nullptr; }
    bool stripShown() { return view.find(QStringLiteral("orderPlacedStrip")) != nullptr; }

    // Concerns the insert alone; readFails is the matching setting for the price read.
    Failure failure = Failure::None;
    // What the listing's row holds when the sheet opens.
    double currentPrice = 2500;
    bool gone = false;
    bool readFails = false;
    QQuickItem *root = nullptr;
};

// The insert body expected, compared as text, so key order and number form count: the quantity is
// a bare whole number, the total has a decimal point. The note is passed as finished JSON, either
// null or a text with its quotes. Phone and address are the trimmed forms of what the tests type.
QString orderBody(const QString &quantity, const QString &total, const QString &note)
{
    return QStringLiteral(R"({"product_id":"p1","seller_id":"seller-1","buyer_id":"user-1","quantity":%1,"total":%2,)"
                          R"("currency":"UGX","phone":"+256700100200","location":"Plot 4, Kampala Road","note":%3})")
        .arg(quantity, total, note);
}

} // namespace

class TestCodOrderButton : public QObject
{
    Q_OBJECT
private slots:
    // guestMode is a global that aGuestIsAskedToSignIn switches on. Qt Test calls init() before
    // each test function and each data row, so the setting cannot leak into the next one.
    void init() { kavri::guestMode = false; }

    // An empty viewer stands for nobody signed in. The last row uses the same id that load() gives
    // the listing's seller by default.
    void whoSeesTheButton_data()
    {
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<bool>("shown");
        QTest::newRow("guest") << "" << true;
        QTest::newRow("another user") << "user-1" << true;
        QTest::newRow("the seller: nothing") << "seller-1" << false;
    }
    void whoSeesTheButton()
    {
        QFETCH(QString, viewer);
        QFETCH(bool, shown);
        OrderFixture f(viewer.isEmpty() ? std::nullopt : std::optional<QString>(viewer));
        QVERIFY(f.load());
        // Time for anything late to appear, so that the absence checked for the seller is not just
        // a page that is still being built.
        f.view.settle(100);
        QCOMPARE(f.buttonShown(), shown);
        QVERIFY(!f.stripShown());
        // The outer item is checked as well as the part that is tapped: for the seller neither may
        // be found.
        QCOMPARE(f.view.find(QStringLiteral("codOrderButton")) != nullptr, shown);
        if (shown)
            QCOMPARE(f.view.textOf(QStringLiteral("orderNowLabel")), QStringLiteral("Order now — Cash on Delivery"));
        // Showing the button costs no request; the price is read on the tap.
        QVERIFY(f.sent().isEmpty());
    }

    // What the sheet answered becomes the row: a quantity that is no whole number of at least 1 orders
    // one, the total is price times quantity as a real number, texts are trimmed, a blank note is null.
    void placesTheOrderRow_data()
    {
        // The page and the backend agree on 2500 here, so 5 gives 12500.0 and " 3 " gives 7500.0.
        // Each unusable quantity falls back to 1 and so to 2500.0: 2.5 is neither rounded nor cut
        // to 2, and -3 does not become 3.
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("body");
        QTest::newRow("5 on 2500") << "5" << "" << orderBody("5", "12500.0", "null");
        QTest::newRow("0 orders one") << "0" << "" << orderBody("1", "2500.0", "null");
        QTest::newRow("-3 orders one") << "-3" << "" << orderBody("1", "2500.0", "null");
        QTest::newRow("empty orders one") << "" << "" << orderBody("1", "2500.0", "null");
        QTest::newRow("2.5 orders one") << "2.5" << "" << orderBody("1", "2500.0", "null");
        QTest::newRow("abc orders one") << "abc" << "" << orderBody("1", "2500.0", "null");
        QTest::newRow("blanks around 3") << " 3 " << "" << orderBody("3", "7500.0", "null");
        QTest::newRow("a trimmed note") << "2" << "  after 5 pm  " << orderBody("2", "5000.0", "\"after 5 pm\"");
        QTest::newRow("a note of blanks is null") << "2" << "   " << orderBody("2", "5000.0", "null");
    }
    void placesTheOrderRow()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, note);
        QFETCH(QString, body);
        OrderFixture f;
        QVERIFY(f.load());
        QVERIFY(f.openSheet());
        // The tags and the ampersand must appear literally, not as formatting.
        QCOMPARE(f.view.textOf(QStringLiteral("orderHeading")), QStringLiteral("Order: <b>Sofa</b> & chairs"));
        QCOMPARE(f.view.textOf(QStringLiteral("orderQuantityField")), QStringLiteral("1"));
        QCOMPARE(f.view.textOf(QStringLiteral("orderPrice")), QStringLiteral("Price: UGX 2,500"));
        // Phone and address are typed with blanks around them, while orderBody() holds them
        // without, so the comparison below also proves the trimming.
        QVERIFY(f.fill(quantity, QStringLiteral(" +256700100200 "), QStringLiteral(" Plot 4, Kampala Road "), note));
        QVERIFY(f.place());
        QVERIFY(f.waitForMessage());
        QCOMPARE(f.shownText(), QStringLiteral("Order placed ✓ — the seller will confirm."));
        // Exactly one read and one insert, in that order.
        QCOMPARE(f.sent(), (QStringList{kRead, kInsert}));
        QCOMPARE(f.insertBody(), body);
        // Success swaps the button for the strip, so the same button offers no second order.
        QVERIFY(f.stripShown());
        QVERIFY(!f.buttonShown());
        QCOMPARE(f.view.textOf(QStringLiteral("orderPlacedText")), QStringLiteral("Order placed ✓ — pay cash on delivery."));
    }

    // Blank phone or address: a message, nothing sent; the button stays, and the next tap starts from
    // an empty sheet.
    void phoneAndAddressAreRequired_data()
    {
        // Each row spoils a single field and leaves the other usable, so the refusal can only come
        // from that one. Blanks count as nothing, the same as an empty field.
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("address");
        QTest::newRow("no phone") << "" << "Plot 4";
        QTest::newRow("phone of blanks") << "   " << "Plot 4";
        QTest::newRow("address of blanks") << "+256700100200" << "  ";
    }
    void phoneAndAddressAreRequired()
    {
        QFETCH(QString, phone);
        QFETCH(QString, address);
        OrderFixture f;
        QVERIFY(f.load());
        QVERIFY(f.openSheet());
        QVERIFY(f.fill(QStringLiteral("2"), phone, address, QStringLiteral("note")));
        QVERIFY(f.place());
        QVERIFY(f.waitForMessage());
        QCOMPARE(f.shownText(), QStringLiteral("Phone number and delivery address are required."));
        // The read made for opening the sheet is the only request; the refusal comes before any
        // insert.
        QCOMPARE(f.sent(), QStringList{kRead});
        QVERIFY(f.buttonShown());

        // Opens the sheet a second time: the 2, the phone or address and the note typed before
        // must not come back, and the quantity starts at 1 again.
        QVERIFY(f.openSheet());
        QCOMPARE(f.view.textOf(QStringLiteral("orderQuantityField")), QStringLiteral("1"));
        QCOMPARE(f.view.textOf(QStringLiteral("orderPhoneField")), QString());
        QCOMPARE(f.view.textOf(QStringLiteral("orderAddressField")), QString());
        QCOMPARE(f.view.textOf(QStringLiteral("orderNoteField")), QString());
    }

    void aFailureKeepsTheButton_data()
    {
        // The enum travels as an int, a type the data table already knows, and is cast back in the
        // test.
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("text");
        // A server error is shown with its message, code, details and hint; a transport failure
        // shows only the exception's own text.
        QTest::newRow("refused") << int(Failure::Backend)
                                 << "Could not place the order: PostgrestException(message: new row violates check "
                                    "constraint \"product_orders_quantity_check\", code: 23514, details: null, hint: null)";
        QTest::newRow("no answer") << int(Failure::Transport) << "Could not place the order: connection refused";
    }
    void aFailureKeepsTheButton()
    {
        QFETCH(int, failure);
        QFETCH(QString, text);
        OrderFixture f;
        f.failure = Failure(failure);
        QVERIFY(f.load());
        QVERIFY(f.openSheet());
        QVERIFY(f.fill(QStringLiteral("1"), QStringLiteral("0700"), QStringLiteral("Kampala")));
        QVERIFY(f.place());
        QVERIFY(f.waitForMessage());
        QCOMPARE(f.shownText(), text);
        QVERIFY(f.buttonShown());
        QVERIFY(!f.stripShown());

        // It can be used again.
        f.failure = Failure::None;
        // Without this the next waitForMessage() would be satisfied by the old failure, and the
        // strip would be looked for before the second insert was answered.
        f.context.messages()->hide();
        QVERIFY(f.openSheet());
        QVERIFY(f.fill(QStringLiteral("1"), QStringLiteral("0700"), QStringLiteral("Kampala")));
        QVERIFY(f.place());
        QVERIFY(f.waitForMessage());
        QVERIFY(f.stripShown());
        // Every opening reads the price anew, so the second try adds a read as well as an insert.
        QCOMPARE(f.sent(), (QStringList{kRead, kInsert, kRead, kInsert}));
    }

    // The seller changed the price after the page loaded: the sheet shows the price the row holds
    // now, the page is told it, and the order is placed at it.
    void ordersAtTheCurrentPrice()
    {
        // The page is loaded at 450 while the row says 399. Two pieces must then cost 798.0; a
        // total of 900.0 would mean the page's old price was used.
        OrderFixture f;
        f.currentPrice = 399;
        QVERIFY(f.load(QStringLiteral("seller-1"), 450));
        // Attached before the tap, since the signal comes while the sheet is being opened. The
        // SIGNAL() string form works on the plain QQuickItem pointer that find() returns, without
        // the button's own type.
        QSignalSpy told(f.view.find(QStringLiteral("codOrderButton")), SIGNAL(currentPriceRead(double,QString)));
        QVERIFY(f.openSheet());
        QCOMPARE(f.view.textOf(QStringLiteral("orderPrice")), QStringLiteral("Price: UGX 399"));
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.at(0).at(0).toDouble(), 399.0);
        QCOMPARE(told.at(0).at(1).toString(), QStringLiteral("UGX"));
        QVERIFY(f.fill(QStringLiteral("2"), QStringLiteral("+256700100200"), QStringLiteral("Plot 4, Kampala Road")));
        QVERIFY(f.place());
        QVERIFY(f.waitForMessage());
        QCOMPARE(f.insertBody(), orderBody("2", "798.0", "null"));
    }

    // No sheet opens when the listing is gone or its price cannot be read; the button stays.
    void noSheetWithoutTheCurrentPrice_data()
    {
        QTest::addColumn<bool>("gone");
        QTest::addColumn<QString>("text");
        QTest::newRow("gone") << true << "This listing is no longer available.";
        QTest::newRow("no answer") << false << "Could not place the order: connection refused";
    }
    void noSheetWithoutTheCurrentPrice()
    {
        QFETCH(bool, gone);
        QFETCH(QString, text);
        OrderFixture f;
        f.gone = gone;
        // One column drives both settings, so each row has exactly one cause: an empty answer or a
        // read that throws.
        f.readFails = !gone;
        QVERIFY(f.load());
        QVERIFY(f.view.click(QStringLiteral("orderNowButton")));
        QVERIFY(f.waitForMessage());
        QCOMPARE(f.shownText(), text);
        // The message is already up; the pause makes sure no sheet follows it.
        f.view.settle(100);
        QVERIFY(!f.view.find(QStringLiteral("orderPanel")));
        QCOMPARE(f.sent(), QStringList{kRead});
        QVERIFY(f.buttonShown());
    }

    void aDismissedSheetOrdersNothing()
    {
        OrderFixture f;
        QVERIFY(f.load());
        QVERIFY(f.openSheet());
        // Filled with texts that would be accepted, so only the dismissal can explain that nothing
        // is ordered.
        QVERIFY(f.fill(QStringLiteral("2"), QStringLiteral("0700"), QStringLiteral("Kampala")));
        QTest::keyClick(f.view.window(), Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return f.view.find(QStringLiteral("orderPanel")) == nullptr; }));
        // Gives a wrongly sent order or a late message time to show before both are ruled out.
        f.view.settle(200);
        QCOMPARE(f.sent(), QStringList{kRead});
        QVERIFY(!f.context.messages()->shown());
        QVERIFY(f.buttonShown());
    }

    void aGuestIsAskedToSignIn()
    {
        OrderFixture f(std::nullopt);
        // Set on top of having no session, and put back by init() before the next test.
        kavri::guestMode = true;
        QVERIFY(f.load());
        QVERIFY(f.view.click(QStringLiteral("orderNowButton")));
        f.view.settle(300);
        QVERIFY(!f.view.find(QStringLiteral("orderPanel")));
        QCOMPARE(f.shownText(), QStringLiteral("Sign in to order."));
        // A model of the neutral style, built only for its background colour, so its text does not
        // matter. The invitation to sign in must not look like a success or an error.
        const auto plain = kavri::ui::MessageBar::plain(QString());
        QCOMPARE(f.context.messages()->current().background, plain.background);
        // The guest is turned away before the price is read, not after.
        QVERIFY(f.sent().isEmpty());
    }

    void noMessageOnceTheButtonHasGone()
    {
        OrderFixture f;
        QVERIFY(f.load());
        QVERIFY(f.openSheet());
        QVERIFY(f.fill(QStringLiteral("1"), QStringLiteral("0700"), QStringLiteral("Kampala")));
        QVERIFY(f.place());
        // From here the insert is on its way but its answer is still held back by the fixture's
        // delay.
        QVERIFY(QTest::qWaitFor([&] { return f.sent().contains(kInsert); }));
        // Removes the button while the order is pending; the answer then arrives with no button
        // left to report it, and the order itself stays sent.
        delete f.view.find(QStringLiteral("codOrderButton"));
        f.view.settle(300);
        QVERIFY(!f.context.messages()->shown());
    }

    // The seller signing in while the button is shown makes it go; the session decides, not the
    // moment the button was made.
    void followsTheSignedInUser()
    {
        // Nobody is signed in and the listing belongs to user-2, the account the fake's sign-in
        // always answers with.
        OrderFixture f(std::nullopt);
        QVERIFY(f.load(QStringLiteral("user-2")));
        f.view.settle(100);
        QVERIFY(f.buttonShown());
        kavri::test::runTask(f.backend.client().auth().signInWithPassword(QStringLiteral("ana@example.com"),
                                                                           QStringLiteral("secret")));
        // The button has to go without the page being loaded again. The strip is checked too,
        // because a vanished button could also mean a placed order.
        QVERIFY(QTest::qWaitFor([&] { return !f.buttonShown(); }));
        QVERIFY(!f.stripShown());
    }

    // Calls the static function directly, with no page. Whole amounts show no decimals, while a
    // fraction is filled to two: 1299.5 becomes 1,299.50.
    void priceLine_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << "UGX" << 2650000.0 << "Price: UGX 2,650,000";
        QTest::newRow("small") << "UGX" << 399.0 << "Price: UGX 399";
        QTest::newRow("a fraction") << "USD" << 1299.5 << "Price: USD 1,299.50";
    }
    void priceLine()
    {
        QFETCH(QString, currency);
        QFETCH(double, price);
        QFETCH(QString, text);
        QCOMPARE(CodOrderButtonState::priceLine(currency, price), text);
    }

    // The limits of the parser: a plus sign is accepted, a comma is no digit separator, so "1,000"
    // falls back to 1, and a number too big for 64 bits also gives 1 instead of the largest value.
    // 3000000000 does not fit in 32 bits, so it shows that the full width is kept.
    void quantityParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("quantity");
        QTest::newRow("+4") << "+4" << qint64(4);
        QTest::newRow("1,000") << "1,000" << qint64(1);
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << qint64(1);
        QTest::newRow("large") << "3000000000" << qint64(3000000000);
    }
    void quantityParsing()
    {
        QFETCH(QString, text);
        QFETCH(qint64, quantity);
        QCOMPARE(CodOrderButtonState::parseQuantity(text), quantity);
    }
};

// Supplies main() with a GUI application. The moc output is included below because the Q_OBJECT
// class is declared in this source file.
QTEST_MAIN(TestCodOrderButton)
#include "tst_cod_order_button.moc"

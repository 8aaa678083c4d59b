// The business edit sheet: what it loads, the writes of each kind of change (main update, extras,
// hours only when changed, photo), a failed save keeping the sheet, dismissal, the typed delete
// confirmation, and a business that cannot be loaded.

#include "core/ui/clock.h"
#include "features/businesses/providers/business_providers.h"
#include "features/businesses/widgets/business_edit_sheet.h"
#include "core/ui/user_text.h"
#include "support/app_fixture.h"
#include "support/pause_meter.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimeZone>

using namespace kavri;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::shared::BusinessEditor;
using kavri::test::AppFixture;
using kavri::test::sentBody;
using kavri::test::sentPath;
using kavri::test::sentQuery;

namespace {

// The fixed time behind every run. Its milliseconds end the stored photo's path, as in
// biz-d1-1700000000123.jpg, so the upload tests can compare the full path.
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);

// The page sits inside an outer item so that a test can delete the page alone while the loaded
// root and its window live on. Its size matches the 400 by 1400 view built by Sheet.
const QByteArray pageQml = "import QtQuick\nItem { Item { objectName: \"page\"; width: 400; height: 1400 } }\n";

// A page as another client may have stored it: per-day hours, a type the table lacks.
Json storedRow(const char *type = "Clothing Store")
{
    // Monday and Saturday carry different times on purpose, since the form has room for one time
    // pair only. The null whatsapp and website cover columns that are shown as empty text but must
    // be written back as null.
    return Json{{"id", "d1"},
                {"owner_id", "owner-1"},
                {"business_name", "Amina Styles"},
                {"description", "Tailored dresses"},
                {"business_type", type},
                {"phone", "+256 700 000 001"},
                {"whatsapp", nullptr},
                {"email", "amina@example.com"},
                {"website", nullptr},
                {"address", "Plot 4, Kampala Road"},
                {"delivery_areas", "Kampala"},
                {"opening_hours", Json::parse(R"({"mon":{"open":"08:30","close":"17:00"},"tue":null,"wed":null,)"
                                              R"("thu":null,"fri":null,"sat":{"open":"10:00","close":"14:00"},"sun":null})")},
                {"logo_url", "https://cdn.example.com/logo.jpg"}};
}

// Gives a request as one comparable text, such as "PATCH /rest/v1/businesses?id=eq.d1&select=id".
// The base address is cut off by its length, so the path must begin with it. The question mark
// appears only when there is a query.
QString line(const HttpRequest &request)
{
    const QString query = sentQuery(request);
    return QString::fromLatin1(request.method) + QLatin1Char(' ')
        + sentPath(request).mid(test::FakeBackend::baseUrl().size()) + (query.isEmpty() ? QString() : "?" + query);
}

// One opened sheet with its fake service. The request handler and the running coroutine both keep
// a pointer to this object, so it must stay at its address: make it a local variable and never
// copy or move it.
struct Sheet
{
    explicit Sheet(Json row = storedRow()) : f(QStringLiteral("owner-1"), QSize(400, 1400), overrides())
    {
        // Lets picking a photo go through the fixture's platform registry, so a test chooses the
        // file by filling filePanels().files before it calls pickPhoto().
        f.container.read(businesses::businessPhotoPickerProvider.notifier)
            .setState(std::make_shared<platform::ImagePicker>(&f.registry));
        // The order of the checks matters. Reads are answered first, so failWrites and hideRow
        // never disturb loading, and failWrites wins over hideRow. The flags are read at each
        // request, so a test can change them while the sheet is open. The row is a captured copy:
        // a write does not alter what later reads return.
        f.backend.fake().setHandler([this, row](const HttpRequest &request) {
            // Any read gets the same row whatever its query asks for. A null row becomes an empty
            // array, which is how a business that does not exist is played.
            if (request.method == "GET")
                return HttpResponse{200, {}, QByteArray::fromStdString(row.is_null() ? "[]" : Json::array({row}).dump())};
            if (failWrites)
                return HttpResponse{500, {}, R"({"message":"disk full","code":"53100"})"};
            // The row rules hide a row the user may not change: the write touches nothing.
            if (request.url.path() == QLatin1String("/rest/v1/businesses"))
                return HttpResponse{200, {}, hideRow ? QByteArray("[]") : QByteArray(R"([{"id":"d1"}])")};
            // The businesses path above is compared whole, so a write to /rest/v1/business_images
            // passes both path checks and gets the plain 204 below.
            if (request.url.path().startsWith(QLatin1String("/storage/v1/object/")))
                return HttpResponse{200, {}, R"({"Key":"product-images/x","Id":"obj-1"})"};
            return HttpResponse{204, {}, {}};
        });
        root = f.view.loadText(pageQml);
        page = root ? root->findChild<QQuickItem *>(QStringLiteral("page")) : nullptr;
    }

    static std::vector<state::Override> overrides()
    {
        return {ui::clockProvider.overrideWithValue(ui::Clock::fixed(kNow))};
    }

    // Takes the sheet as a pointer argument, which is kept in the coroutine frame across the wait.
    // The result stays empty while the sheet is open, so the tests read has_value() as "closed".
    // It becomes true after a save, and false after a dismissal, a delete, a failed load or the
    // loss of the page.
    static QCoro::Task<void> run(Sheet *sheet)
    {
        sheet->result = co_await shared::showBusinessEditSheet(sheet->page, QStringLiteral("d1"));
    }

    // Opens the sheet and waits until it shows; the editor it shows.
    BusinessEditor *open()
    {
        // The coroutine runs until its first wait, then the event loop in qWaitFor carries it on.
        // If the save button does not appear in time the result is null, which is why callers
        // check the editor before using it.
        task = run(this);
        if (!QTest::qWaitFor([&] { return f.view.find(QStringLiteral("saveBusinessButton")) != nullptr; }))
            return nullptr;
        f.view.settle(300);
        // The editor is looked for among the page's descendants first. If it is not there, it is
        // taken from the sheet object's "editor" property.
        return page->findChild<BusinessEditor *>() ? page->findChild<BusinessEditor *>() : findEditor();
    }

    BusinessEditor *findEditor() const
    {
        QObject *sheetObject = page->findChild<QObject *>(QStringLiteral("businessEditSheet"));
        return sheetObject ? sheetObject->property("editor").value<BusinessEditor *>() : nullptr;
    }

    // Lists everything but reads in the order sent, so a test can compare the exact sequence of
    // changes without counting loads. A request is listed once the fake service has recorded it,
    // which says nothing about whether it was answered.
    QStringList writes()
    {
        QStringList all;
        for (const HttpRequest &request : f.backend.fake().requests()) {
            if (request.method != "GET")
                all.append(line(request));
        }
        return all;
    }

    // Members are destroyed in reverse order, so the fixture, declared first, outlives the task
    // and the other members below it.
    AppFixture f;
    QQuickItem *root = nullptr;
    QQuickItem *page = nullptr;
    bool failWrites = false;
    bool hideRow = false;
    std::optional<bool> result;
    QCoro::Task<void> task;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name. Each run builds its own Sheet, so requests, flags and messages do not
// carry over from one row to the next.
class TestBusinessEditSheet : public QObject
{
    Q_OBJECT
private slots:
    void loadsTheRowIntoTheForm()
    {
        Sheet s;
        BusinessEditor *editor = s.open();
        QVERIFY(editor);
        const HttpRequest &load = s.f.backend.fake().requests().first();
        QCOMPARE(line(load), QStringLiteral("GET /rest/v1/businesses?select=id,owner_id,business_name,description,"
                                            "business_type,phone,whatsapp,email,website,address,delivery_areas,"
                                            "opening_hours,logo_url&id=eq.d1"));
        QCOMPARE(editor->field(QStringLiteral("name")), QStringLiteral("Amina Styles"));
        // A null column reaches the form as empty text. The save tests check the way back, where
        // the empty text is written as null.
        QCOMPARE(editor->field(QStringLiteral("whatsapp")), QString());
        QCOMPARE(editor->field(QStringLiteral("delivery")), QStringLiteral("Kampala"));
        QCOMPARE(editor->extras()->businessType(), QStringLiteral("Clothing Store"));
        QCOMPARE(editor->extras()->openDays(), (QStringList{"mon", "sat"}));
        // Only one time pair can be shown. Of Monday's 08:30 to 17:00 and Saturday's 10:00 to
        // 14:00, the form shows Saturday's.
        QCOMPARE(editor->extras()->openTime(), QStringLiteral("10:00"));
        QCOMPARE(editor->extras()->closeTime(), QStringLiteral("14:00"));
        QCOMPARE(editor->photoLabel(), QStringLiteral("Change logo / cover photo"));
    }

    void eachKindOfChangeWritesItsColumns_data()
    {
        // A save sends two updates, and each row gives both bodies in full. They are compared byte
        // by byte, so key order and spacing count, as does a key that is left out.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("typeStored");
        QTest::addColumn<QByteArray>("mainBody");
        QTest::addColumn<QByteArray>("extrasBody");

        // The main update sends all its columns even when none was edited, so this body with the
        // stored values serves every row that leaves those texts alone.
        const QByteArray main = R"({"business_name":"Amina Styles","description":"Tailored dresses","phone":"+256 700 000 001","whatsapp":null,"email":"amina@example.com","website":null,"address":"Plot 4, Kampala Road"})";
        // There is no opening_hours key here: hours that were not changed must stay out of the
        // update, or the single time pair would overwrite the separate hours of each stored day.
        const QByteArray typeAndAreas = R"({"business_type":"Clothing Store","category":"Fashion & Apparel","delivery_areas":"Kampala"})";
        QTest::newRow("a phone number: hours untouched")
            << "phone" << QByteArray("Clothing Store")
            << QByteArray(R"({"business_name":"Amina Styles","description":"Tailored dresses","phone":"+256 711 111 111","whatsapp":null,"email":"amina@example.com","website":null,"address":"Plot 4, Kampala Road"})")
            << typeAndAreas;
        // The fields are filled with two spaces, which are trimmed away. Description, address and
        // delivery areas then become null, while the name is sent as "".
        QTest::newRow("cleared texts become null, a cleared name stays a text")
            << "clear" << QByteArray("Clothing Store")
            << QByteArray(R"({"business_name":"","description":null,"phone":"+256 700 000 001","whatsapp":null,"email":"amina@example.com","website":null,"address":null})")
            << QByteArray(R"({"business_type":"Clothing Store","category":"Fashion & Apparel","delivery_areas":null})");
        // Opening Tuesday changes the week, so all seven days are written with the one pair shown.
        // Monday thereby moves from 08:30 to 17:00 to 10:00 to 14:00, and closed days are written
        // as null.
        QTest::newRow("a day: the whole week with one time pair")
            << "day" << QByteArray("Clothing Store") << main
            << QByteArray(R"({"business_type":"Clothing Store","category":"Fashion & Apparel","delivery_areas":"Kampala","opening_hours":{"mon":{"open":"10:00","close":"14:00"},"tue":{"open":"10:00","close":"14:00"},"wed":null,"thu":null,"fri":null,"sat":{"open":"10:00","close":"14:00"},"sun":null}})");
        // What counts is the difference from the week as loaded, not whether a day was touched.
        // After two toggles the hours are left out again, and Monday keeps its own times in the
        // stored row.
        QTest::newRow("a day toggled back: unchanged") << "day twice" << QByteArray("Clothing Store") << main << typeAndAreas;
        // The category is derived from the type. Without a match it is sent as null, while the
        // type itself goes back as it was stored.
        QTest::newRow("a type the table lacks is kept without category")
            << "nothing" << QByteArray("Space Agency") << main
            << QByteArray(R"({"business_type":"Space Agency","category":null,"delivery_areas":"Kampala"})");
    }

    void eachKindOfChangeWritesItsColumns()
    {
        QFETCH(QString, change);
        QFETCH(QByteArray, typeStored);
        QFETCH(QByteArray, mainBody);
        QFETCH(QByteArray, extrasBody);

        Sheet s(storedRow(typeStored.constData()));
        BusinessEditor *editor = s.open();
        QVERIFY(editor);
        // The spaces around the number must be gone in the expected body.
        if (change == QLatin1String("phone"))
            editor->setField(QStringLiteral("phone"), QStringLiteral(" +256 711 111 111 "));
        if (change == QLatin1String("clear")) {
            for (const char *key : {"name", "description", "address", "delivery"})
                editor->setField(QString::fromLatin1(key), QStringLiteral("  "));
        }
        // Both "day" and "day twice" begin with "day", so both toggle Tuesday here, and only the
        // second toggles it back below.
        if (change.startsWith(QLatin1String("day")))
            editor->extras()->toggleDay(QStringLiteral("tue"));
        if (change == QLatin1String("day twice"))
            editor->extras()->toggleDay(QStringLiteral("tue"));

        QVERIFY(s.f.view.click(QStringLiteral("saveBusinessButton")));
        QVERIFY(QTest::qWaitFor([&] { return s.result.has_value(); }));
        QCOMPARE(*s.result, true);
        // Both updates ask for the id of the row they touched. An empty answer thus reveals a
        // write that changed nothing, which the failed save test relies on.
        QCOMPARE(s.writes(), (QStringList{"PATCH /rest/v1/businesses?id=eq.d1&select=id", "PATCH /rest/v1/businesses?id=eq.d1&select=id"}));
        // Request 0 is the load, 1 the main update and 2 the extras. A further request before the
        // save would shift these positions.
        QCOMPARE(sentBody(s.f.backend.fake().requests()[1]), mainBody);
        QCOMPARE(sentBody(s.f.backend.fake().requests()[2]), extrasBody);
        QCOMPARE(s.f.context.messages()->current().text, QStringLiteral("Business updated ✓"));
    }

    // A megabyte name and description: the sheet opens at once showing their first parts; saving
    // keeps them whole, also after the description was clicked and so took the whole text.
    void longTextsOpenQuicklyAndStayWhole()
    {
        // 1 << 20 is 1,048,576 characters, used for both the name and the description.
        const QString text(1 << 20, QLatin1Char('x'));
        Json row = storedRow();
        row["business_name"] = text.toStdString();
        row["description"] = text.toStdString();
        Sheet s(row);
        // The meter starts before the sheet opens, so the pauses of loading and filling the form
        // are measured too.
        kavri::test::PauseMeter pauses;
        BusinessEditor *editor = s.open();
        QVERIFY(editor);
        QVERIFY2(pauses.longest() < 1500, qPrintable(QString::number(pauses.longest())));
        // The input shows the shortened text while the editor holds the whole one. Saving must
        // therefore take the editor's value and not what the input displays.
        QCOMPARE(s.f.view.textOf(QStringLiteral("edit_name")), ui::user_text::shown(text));
        QCOMPARE(s.f.view.textOf(QStringLiteral("edit_description")), ui::user_text::shown(text));
        QCOMPARE(editor->field(QStringLiteral("description")), text);

        // Only the description is clicked, so the save below covers both states at once: a name
        // still shown shortened and a description that has taken its full text.
        QVERIFY(s.f.view.click(QStringLiteral("edit_description")));
        QTRY_COMPARE(s.f.view.textOf(QStringLiteral("edit_description")).size(), text.size());
        QCOMPARE(editor->field(QStringLiteral("name")), text);
        QCOMPARE(editor->field(QStringLiteral("description")), text);
        QVERIFY(s.f.view.click(QStringLiteral("saveBusinessButton")));
        QVERIFY(QTest::qWaitFor([&] { return s.result.has_value(); }));
        // The body is parsed here and the two texts are compared alone, to show that neither lost
        // a character.
        const Json sent = Json::parse(sentBody(s.f.backend.fake().requests()[1]).toStdString());
        QCOMPARE(QString::fromStdString(sent["business_name"].get<std::string>()), text);
        QCOMPARE(QString::fromStdString(sent["description"].get<std::string>()), text);
    }

    void aPickedPhotoIsStoredAfterTheExtras()
    {
        Sheet s;
        BusinessEditor *editor = s.open();
        QVERIFY(editor);
        s.f.platform.filePanels().files = {{QStringLiteral("/tmp/new.jpg"), QStringLiteral("new.jpg"), "jpeg-bytes"}};
        editor->extras()->pickPhoto();
        // Picking ends later, through the event loop. Saving before the label changes could run
        // without the photo.
        QVERIFY(QTest::qWaitFor([&] { return editor->photoLabel() == QStringLiteral("New photo selected ✓"); }));
        editor->save();
        QVERIFY(QTest::qWaitFor([&] { return s.result.has_value(); }));
        // The order is main update, extras, file upload, image record, then a last update of the
        // business. The file path is built from the owner id, the business id and the fixed
        // clock's milliseconds.
        QCOMPARE(s.writes(), (QStringList{"PATCH /rest/v1/businesses?id=eq.d1&select=id", "PATCH /rest/v1/businesses?id=eq.d1&select=id",
                                          "POST /storage/v1/object/product-images/owner-1/biz-d1-1700000000123.jpg",
                                          "POST /rest/v1/business_images", "PATCH /rest/v1/businesses?id=eq.d1"}));
    }

    void aFailedSaveKeepsTheSheetAndWhatWasTyped()
    {
        Sheet s;
        BusinessEditor *editor = s.open();
        QVERIFY(editor);
        // Loading is finished, and from here each write is answered with a 500 until the flag is
        // cleared.
        s.failWrites = true;
        editor->setField(QStringLiteral("phone"), QStringLiteral("+256 722"));
        editor->save();
        // Busy, and still open, while the main update is on its way.
        QVERIFY(editor->busy());
        QVERIFY(s.f.view.find(QStringLiteral("saveBusinessButton")));
        QVERIFY(QTest::qWaitFor([&] { return s.f.context.messages()->shown(); }));
        QVERIFY(s.f.context.messages()->current().text.startsWith(QStringLiteral("Could not save: ")));
        QVERIFY(s.f.context.messages()->current().text.contains(QStringLiteral("disk full")));
        QVERIFY(!s.result.has_value());
        QVERIFY(!editor->busy());
        QCOMPARE(editor->field(QStringLiteral("phone")), QStringLiteral("+256 722"));
        // The refused main update ends the save: the extras are not sent after it.
        QCOMPARE(s.writes().size(), 1);

        // A write the row rules hide changes nothing, and is no success either.
        s.failWrites = false;
        // The service now answers 200 with an empty array. The status alone looks like success, so
        // the failure has to be found from the absence of a returned row.
        s.hideRow = true;
        // The first failure's message is still up. Without hiding it, the next wait would be met
        // at once and the test would read the old text.
        s.f.context.messages()->hide();
        editor->save();
        QVERIFY(QTest::qWaitFor([&] { return s.f.context.messages()->shown(); }));
        QCOMPARE(s.f.context.messages()->current().text,
                 QStringLiteral("Could not save: this business no longer exists or is not yours to change"));
        QVERIFY(!s.result.has_value());
        QCOMPARE(editor->field(QStringLiteral("phone")), QStringLiteral("+256 722"));

        // Trying again once the service answers closes the sheet.
        s.hideRow = false;
        editor->save();
        QVERIFY(QTest::qWaitFor([&] { return s.result.has_value(); }));
        QCOMPARE(*s.result, true);
    }

    void dismissingSavesNothing()
    {
        Sheet s;
        BusinessEditor *editor = s.open();
        QVERIFY(editor);
        s.f.platform.filePanels().files = {{QStringLiteral("/tmp/new.jpg"), QStringLiteral("new.jpg"), "jpeg-bytes"}};
        // A photo is picked so that there is something to lose: picking alone must upload nothing,
        // and Esc must drop it.
        editor->extras()->pickPhoto();
        QVERIFY(QTest::qWaitFor([&] { return editor->extras()->photoPicked(); }));
        QTest::keyClick(static_cast<QWindow *>(s.f.view.window()), Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return s.result.has_value(); }));
        QCOMPARE(*s.result, false);
        QVERIFY(s.writes().isEmpty());
    }

    // Once "Save changes" has started, Esc, a press above the sheet and a drag leave it open and busy
    // until everything is written; a page that goes meanwhile takes the sheet along, but not the save.
    // Either way the outcome is told and what shows the business loads again.
    void aSaveUnderWayRunsToItsEnd_data()
    {
        // The rows only choose how the save is disturbed. All four expect the same five writes,
        // and only the result differs: false when the page goes, true otherwise.
        QTest::addColumn<QString>("interruption");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("a press outside") << "outside";
        QTest::newRow("a drag down") << "drag";
        QTest::newRow("the page goes") << "page";
    }
    void aSaveUnderWayRunsToItsEnd()
    {
        QFETCH(QString, interruption);
        Sheet s;
        // Loads the detail record before the save, so that the read at the end can show whether
        // the save made it load anew.
        test::runTask(s.f.container.readFuture(businesses::businessDetailProvider(QStringLiteral("d1"))));
        BusinessEditor *editor = s.open();
        QVERIFY(editor);
        s.f.platform.filePanels().files = {{QStringLiteral("/tmp/new.jpg"), QStringLiteral("new.jpg"), "jpeg-bytes"}};
        editor->extras()->pickPhoto();
        QVERIFY(QTest::qWaitFor([&] { return editor->extras()->photoPicked(); }));
        // Longer than the sheet takes to slide away, so a dismissal would land before the save ends.
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 300; });
        // Counted after both the detail record and the sheet have loaded, so the final sum covers
        // the save and the reload only.
        const qsizetype before = s.f.backend.fake().requests().size();
        QVERIFY(s.f.view.click(QStringLiteral("saveBusinessButton")));
        QVERIFY(editor->busy());

        QQuickWindow *window = s.f.view.window();
        if (interruption == QLatin1String("esc")) {
            QTest::keyClick(static_cast<QWindow *>(window), Qt::Key_Escape);
        } else if (interruption == QLatin1String("outside")) {
            // A point 10 pixels from the top of the 1400 pixel high view, which lies above the
            // sheet.
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(200, 10));
        } else if (interruption == QLatin1String("drag")) {
            QQuickItem *panel = s.f.view.find(QStringLiteral("sheetPanel"));
            // Starts 6 pixels below the panel's top edge, at its middle, and moves 12 times by 40
            // pixels: 480 pixels down in all. The moves come in small timed steps so that they
            // arrive as a drag and not as one jump.
            QPoint at = panel->mapToScene(QPointF(panel->width() / 2, 6)).toPoint();
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
            for (int step = 0; step < 12; ++step) {
                at += QPoint(0, 40);
                QTest::mouseMove(window, at, 16);
            }
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
        } else {
            // The page takes the sheet with it, so the editor must not be used after this in the
            // page case. The pointer is cleared because the page is deleted by hand here.
            delete s.page;
            s.page = nullptr;
        }
        s.f.view.settle(50);
        const QStringList all{"PATCH /rest/v1/businesses?id=eq.d1&select=id", "PATCH /rest/v1/businesses?id=eq.d1&select=id",
                              "POST /storage/v1/object/product-images/owner-1/biz-d1-1700000000123.jpg",
                              "POST /rest/v1/business_images", "PATCH /rest/v1/businesses?id=eq.d1"};
        // Here the sheet's result arrives at once as false although the save goes on. In the other
        // cases the result must still be empty at this point and turn true only when the save
        // ends.
        if (interruption == QLatin1String("page")) {
            QVERIFY(QTest::qWaitFor([&] { return s.result.has_value(); }));
            QCOMPARE(*s.result, false);
        } else {
            QVERIFY(!s.result.has_value());
            QVERIFY(s.f.view.find(QStringLiteral("saveBusinessButton")));
            QVERIFY(QTest::qWaitFor([&] { return s.result.has_value(); }, 5000));
            QCOMPARE(*s.result, true);
        }
        // For the lost page the result says nothing about the writes, so they are awaited on their
        // own.
        QVERIFY(QTest::qWaitFor([&] { return s.writes() == all; }, 5000));
        // The last write is listed when it is sent, before its delayed answer, so the message can
        // come later and has to be waited for.
        QTRY_COMPARE(s.f.context.messages()->current().text, QStringLiteral("Business updated ✓"));
        // The page's record loads again.
        test::runTask(s.f.container.readFuture(businesses::businessDetailProvider(QStringLiteral("d1"))));
        // The five writes and exactly one new read. A record that was still held from before would
        // send no read, and the sum would be one short.
        QCOMPARE(s.f.backend.fake().requests().size(), before + all.size() + 1);
        QCOMPARE(s.f.backend.fake().requests().constLast().method, QByteArray("GET"));
    }

    // A page without stored hours opens on the default week, and saving stores that week.
    void theHoursShownAreTheHoursSaved()
    {
        Json row = storedRow();
        row["opening_hours"] = nullptr;
        Sheet s(row);
        BusinessEditor *editor = s.open();
        QVERIFY(editor);
        QCOMPARE(editor->extras()->openDays(), (QStringList{"mon", "tue", "wed", "thu", "fri", "sat"}));
        QCOMPARE(editor->extras()->openTime(), QStringLiteral("09:00"));
        QCOMPARE(editor->extras()->closeTime(), QStringLiteral("18:00"));
        // Nothing was toggled, yet the hours are sent: the stored null differs from the week on
        // display. With stored hours the same untouched save leaves them out.
        editor->save();
        QVERIFY(QTest::qWaitFor([&] { return s.result.has_value(); }));
        const QByteArray day = R"({"open":"09:00","close":"18:00"})";
        QCOMPARE(sentBody(s.f.backend.fake().requests()[2]),
                 QByteArray(R"({"business_type":"Clothing Store","category":"Fashion & Apparel","delivery_areas":"Kampala","opening_hours":{"mon":)")
                     + day + R"(,"tue":)" + day + R"(,"wed":)" + day + R"(,"thu":)" + day + R"(,"fri":)" + day
                     + R"(,"sat":)" + day + R"(,"sun":null}})");
    }

    void deletingNeedsTheTypedWord_data()
    {
        // The typed text is trimmed and then compared exactly, including case, so "  DELETE "
        // passes while "delete" and "DELETE!" do not.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("deletes");
        QTest::newRow("lower case") << "delete" << false;
        QTest::newRow("another character") << "DELETE!" << false;
        QTest::newRow("nothing") << "" << false;
        QTest::newRow("spaces around") << "  DELETE " << true;
    }

    void deletingNeedsTheTypedWord()
    {
        QFETCH(QString, typed);
        QFETCH(bool, deletes);

        Sheet s;
        BusinessEditor *editor = s.open();
        QVERIFY(editor);
        QVERIFY(s.f.view.click(QStringLiteral("deleteBusinessButton")));
        QVERIFY(QTest::qWaitFor([&] { return s.f.view.find(QStringLiteral("deleteConfirmField")) != nullptr; }));
        s.f.view.settle(300);
        QVERIFY(s.f.view.type(QStringLiteral("deleteConfirmField"), typed));
        QVERIFY(s.f.view.click(QStringLiteral("deleteConfirmButton")));
        // The confirmation closes whether or not the word was right. Its closing shows that the
        // click was handled, and the short settling after it leaves time for an unwanted delete to
        // show up among the writes.
        QVERIFY(QTest::qWaitFor([&] { return s.f.view.find(QStringLiteral("deleteConfirmField")) == nullptr; }));
        s.f.view.settle(50);
        if (!deletes) {
            QVERIFY(s.writes().isEmpty());
            QVERIFY(!s.result.has_value());
            QVERIFY(s.f.view.find(QStringLiteral("saveBusinessButton")));
            return;
        }
        QVERIFY(QTest::qWaitFor([&] { return s.result.has_value(); }));
        // The result is false even though the business is gone, since true stands for a save only.
        // The delete shows instead in the request, the move to /businesses and the message.
        QCOMPARE(*s.result, false);
        QCOMPARE(s.writes(), QStringList{"DELETE /rest/v1/businesses?id=eq.d1&select=id"});
        QCOMPARE(s.f.router.location(), QStringLiteral("/businesses"));
        QCOMPARE(s.f.context.messages()->current().text, QStringLiteral("Business deleted — your account is untouched."));
    }

    void aFailedDeleteKeepsTheSheet()
    {
        Sheet s;
        BusinessEditor *editor = s.open();
        QVERIFY(editor);
        // Set after loading, so only the delete is refused. The sheet must then stay open with no
        // result, and the reason goes into the message.
        s.failWrites = true;
        QVERIFY(s.f.view.click(QStringLiteral("deleteBusinessButton")));
        QVERIFY(QTest::qWaitFor([&] { return s.f.view.find(QStringLiteral("deleteConfirmField")) != nullptr; }));
        s.f.view.settle(300);
        QVERIFY(s.f.view.type(QStringLiteral("deleteConfirmField"), QStringLiteral("DELETE")));
        QVERIFY(s.f.view.click(QStringLiteral("deleteConfirmButton")));
        QVERIFY(QTest::qWaitFor([&] { return s.f.context.messages()->shown(); }));
        QVERIFY(s.f.context.messages()->current().text.startsWith(QStringLiteral("Could not delete: ")));
        QVERIFY(!s.result.has_value());
        QVERIFY(s.f.view.find(QStringLiteral("saveBusinessButton")));
    }

    void saveAndDeleteReloadWhatShowsTheBusiness_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("save") << false;
        QTest::newRow("delete") << true;
    }

    void saveAndDeleteReloadWhatShowsTheBusiness()
    {
        QFETCH(bool, remove);
        Sheet s;
        // Reads the feed, the user's own businesses and the detail record one after another, each
        // run to its end.
        const auto readAll = [&] {
            test::runTask(s.f.container.readFuture(businesses::businessesFeedProvider));
            test::runTask(s.f.container.readFuture(businesses::myBusinessesProvider));
            test::runTask(s.f.container.readFuture(businesses::businessDetailProvider(QStringLiteral("d1"))));
        };
        // Counts only reads whose query mentions business_images. The sheet's own load does not
        // select it, so opening the sheet leaves the count alone.
        const auto reads = [&] {
            int count = 0;
            for (const HttpRequest &request : s.f.backend.fake().requests())
                count += request.method == "GET" && sentQuery(request).contains(QLatin1String("business_images")) ? 1 : 0;
            return count;
        };
        readAll();
        QCOMPARE(reads(), 3);
        BusinessEditor *editor = s.open();
        QVERIFY(editor);
        if (remove) {
            QVERIFY(s.f.view.click(QStringLiteral("deleteBusinessButton")));
            QVERIFY(QTest::qWaitFor([&] { return s.f.view.find(QStringLiteral("deleteConfirmField")) != nullptr; }));
            s.f.view.settle(300);
            QVERIFY(s.f.view.type(QStringLiteral("deleteConfirmField"), QStringLiteral("DELETE")));
            QVERIFY(s.f.view.click(QStringLiteral("deleteConfirmButton")));
        } else {
            editor->save();
        }
        QVERIFY(QTest::qWaitFor([&] { return s.result.has_value(); }));
        readAll();
        // Three reads before and three after. If one of the three were still served from its held
        // value, the count would stop at 5.
        QCOMPARE(reads(), 6);
    }

    void aBusinessThatCannotBeLoadedOpensNothing_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::newRow("missing") << true;
        QTest::newRow("request failed") << false;
    }

    void aBusinessThatCannotBeLoadedOpensNothing()
    {
        QFETCH(bool, missing);
        // The two rows fail in different ways: a null row gives a successful but empty answer,
        // while the other gets a 500 for the load.
        Sheet s(missing ? Json(nullptr) : storedRow());
        if (!missing)
            s.f.backend.fake().respond({500, {}, R"({"message":"down","code":"XX000"})"});
        // Starts the coroutine directly, because open() would wait for a save button that must not
        // appear here.
        s.task = Sheet::run(&s);
        QVERIFY(QTest::qWaitFor([&] { return s.result.has_value(); }));
        QCOMPARE(*s.result, false);
        QVERIFY(!s.f.view.find(QStringLiteral("saveBusinessButton")));
        // The caller learns of the failure from the false result alone, with no message shown in
        // either case.
        QVERIFY(!s.f.context.messages()->shown());
    }
};

// Supplies main() with the Qt application the tests need. The moc include below it is required
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestBusinessEditSheet)
#include "tst_business_edit_sheet.moc"

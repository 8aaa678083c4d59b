// Modal sheets and dialogs awaited from C++: the answer comes back to the coroutine that opened
// them, a dismissal is none, a page gone while one is open ends the wait with none, and the
// popup stays on its page.

#include "core/ui/modals.h"
#include "support/app_fixture.h"

#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace kavri;
using kavri::test::AppFixture;

namespace {

// A page narrower than the window, as the app column is on wide windows.
const QByteArray pageQml = "import QtQuick\n"
                           "Item {\n"
                           "    Item {\n"
                           "        objectName: \"page\"\n"
                           "        x: 50\n"
                           "        width: 300\n"
                           "        height: 700\n"
                           "    }\n"
                           "}\n";

// A dialog that answers twice what it was given.
const QByteArray dialogQml = "import QtQuick\n"
                             "import Kavri\n"
                             "ModalDialog {\n"
                             "    id: dialog\n"
                             "    objectName: \"doubler\"\n"
                             "    property int offer: 0\n"
                             "    PrimaryButton {\n"
                             "        objectName: \"take\"\n"
                             "        width: 200\n"
                             "        text: \"Take\"\n"
                             "        onClicked: dialog.answer(dialog.offer * 2)\n"
                             "    }\n"
                             "}\n";

struct Opened
{
    std::optional<std::optional<QVariant>> outcome;
    QCoro::Task<void> task;
};

class ModalsFixture
{
public:
    ModalsFixture()
    {
        QFile file(dir.filePath(QStringLiteral("Doubler.qml")));
        if (file.open(QIODevice::WriteOnly))
            file.write(dialogQml);
        root = f.view.loadText(pageQml);
        page = root ? root->findChild<QQuickItem *>(QStringLiteral("page")) : nullptr;
    }

    // Opens the dialog from a coroutine and waits until it is fully shown.
    bool open(Opened &opened, int offer)
    {
        opened.task = wait(opened, page, QUrl::fromLocalFile(dir.filePath(QStringLiteral("Doubler.qml"))), offer);
        QObject *dialog = page->findChild<QObject *>(QStringLiteral("doubler"));
        return dialog != nullptr && QTest::qWaitFor([&] { return dialog->property("opened").toBool(); });
    }

    AppFixture f{std::nullopt, QSize(400, 700)};
    QTemporaryDir dir;
    QQuickItem *root = nullptr;
    QPointer<QQuickItem> page;

    static QCoro::Task<void> wait(Opened &opened, QQuickItem *page, QUrl url, int offer)
    {
        QVariantMap properties;
        properties.insert(QStringLiteral("offer"), offer);
        opened.outcome = co_await ui::showModal(page, url, properties);
    }
};

} // namespace

class TestModals : public QObject
{
    Q_OBJECT
private slots:
    void answerComesBack()
    {
        ModalsFixture m;
        QVERIFY(m.page);
        Opened opened;
        QVERIFY(m.open(opened, 21));
        QVERIFY(!opened.outcome);
        QVERIFY(m.f.view.click(QStringLiteral("take")));
        QTRY_VERIFY(opened.outcome.has_value());
        QVERIFY(opened.outcome->has_value());
        QCOMPARE(opened.outcome->value().toInt(), 42);
        // Closed and thrown away.
        QTRY_VERIFY(!m.page->findChild<QObject *>(QStringLiteral("doubler")));
    }

    void dismissalsAnswerNone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << QStringLiteral("esc");
        QTest::newRow("tap on the dim") << QStringLiteral("dim");
        QTest::newRow("tap beside the page") << QStringLiteral("beside");
    }
    void dismissalsAnswerNone()
    {
        QFETCH(QString, how);
        ModalsFixture m;
        Opened opened;
        QVERIFY(m.open(opened, 1));
        QQuickWindow *window = m.f.view.window();
        if (how == QLatin1String("esc"))
            QTest::keyClick(window, Qt::Key_Escape);
        else if (how == QLatin1String("dim"))
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(200, 30));
        else
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(20, 650));
        QTRY_VERIFY(opened.outcome.has_value());
        QVERIFY(!opened.outcome->has_value());
    }

    // The dim covers the page it was opened on, not the window.
    void dimCoversThePageOnly()
    {
        ModalsFixture m;
        Opened opened;
        QVERIFY(m.open(opened, 1));
        QQuickItem *scrim = m.f.view.find(QStringLiteral("modalScrim"));
        QVERIFY(scrim);
        QCOMPARE(scrim->mapRectToScene(QRectF(0, 0, scrim->width(), scrim->height())), QRectF(50, 0, 300, 700));
    }

    // The page goes away while the dialog is open: the wait ends with none, and nothing else
    // happens (no warning, no crash).
    void pageGoneEndsTheWait()
    {
        ModalsFixture m;
        Opened opened;
        QVERIFY(m.open(opened, 1));
        delete m.page.data();
        QTRY_VERIFY(opened.outcome.has_value());
        QVERIFY(!opened.outcome->has_value());
        m.f.view.settle(50);
    }

    void viewThatCannotBeBuiltIsNone()
    {
        ModalsFixture m;
        Opened opened;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^showModal: ")));
        opened.task = ModalsFixture::wait(opened, m.page, ui::moduleView(QStringLiteral("shared/widgets/NoSuchSheet.qml")), 0);
        QVERIFY(opened.outcome.has_value());
        QVERIFY(!opened.outcome->has_value());
    }
};

QTEST_MAIN(TestModals)
#include "tst_modals.moc"

/*
 * Feeds small inline QML to ViewHarness and checks its answers by object name: what clicks and
 * typing change, what it refuses to find, and which warnings it collects.
 */
#include "support/view_harness.h"

#include <QQuickItem>
#include <QTest>

using kavri::test::ViewHarness;

// The harness that every view test relies on: it must really click, type and catch QML warnings.
class TestViewHarness : public QObject
{
    Q_OBJECT
private slots:
    void clicksTypesAndReads()
    {
        ViewHarness h;
        QVERIFY(h.loadText(R"(
import QtQuick
import QtQuick.Controls
Item {
    property int clicks: 0
    Column {
        TextField { objectName: "field"; width: 200 }
        Button { objectName: "button"; text: "Tap"; onClicked: clicks++ }
        Label { objectName: "echo"; text: "clicked " + clicks }
        Button { objectName: "hidden"; visible: false }
    }
})"));
        QVERIFY(h.click("button"));
        QVERIFY(h.click("button"));
        // Goes through the binding: two clicks raise the counter from 0 to 2, and the label's text
        // follows.
        QCOMPARE(h.textOf("echo"), QStringLiteral("clicked 2"));
        QVERIFY(h.type("field", "héllo 5"));
        QCOMPARE(h.textOf("field"), QStringLiteral("héllo 5"));
        QVERIFY2(h.find("hidden") == nullptr, "invisible items are not found");
        // An unknown name makes click() return false, so callers must check the result.
        QVERIFY(!h.click("missing"));
    }

    void catchesQmlWarnings()
    {
        ViewHarness h;
        // Loading still succeeds, as the unknown name fails only when the width binding is
        // evaluated; that gives the single warning.
        QVERIFY(h.loadText("import QtQuick\nItem { width: undefinedName * 2 }"));
        const auto warnings = h.takeWarnings();
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().description().contains("undefinedName"));
    }
};

QTEST_MAIN(TestViewHarness)
#include "tst_view_harness.moc"

// Views call the translator they are handed: the texts reach QML in the chosen language.

#include "core/i18n/locale_provider.h"
#include "support/view_harness.h"

#include <QQuickItem>
#include <QTest>

using kavri::i18n::Translator;

class TestTranslatorView : public QObject
{
    Q_OBJECT
private slots:
    void viewsReadTranslatedTexts()
    {
        kavri::test::ViewHarness view;
        QQuickItem *root = view.loadText(
            "import QtQuick\n"
            "Item {\n"
            "    property var translator\n"
            "    Text { objectName: \"tab\"; text: parent.translator.call(\"tab.inbox\") }\n"
            "    Text { objectName: \"near\"; text: parent.translator.call(\"businesses.near\", {place: \"Lyon\"}) }\n"
            "}\n",
            {{"translator", QVariant::fromValue(Translator(QStringLiteral("fr")))}});
        QVERIFY(root);
        QCOMPARE(view.textOf("tab"), "Messages");
        QCOMPARE(view.textOf("near"), QString::fromUtf8("Entreprises près de Lyon"));

        // A new translator (the language changed) rebinds every text.
        root->setProperty("translator", QVariant::fromValue(Translator(QStringLiteral("ar"))));
        QCOMPARE(view.textOf("tab"), QString::fromUtf8("الرسائل"));
    }
};

QTEST_MAIN(TestTranslatorView)
#include "tst_translator_view.moc"

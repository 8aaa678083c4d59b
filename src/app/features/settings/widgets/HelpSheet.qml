pragma ComponentBehavior: Bound

import QtQuick
import Kavri

// The help answers: each of `items` is {question, answer}, shown in order under "Help Center".
// The sheet grows with its answers; taller than the page, it scrolls.
ModalSheet {
    id: sheet
    objectName: "helpSheet"
    panelObjectName: "helpPanel"

    required property var items

    component FaqItem: Column {
        id: faq

        property int number
        property string question
        property string answer

        width: parent ? parent.width : 0
        spacing: 4
        bottomPadding: 16

        KavriText {
            objectName: "helpQuestion" + faq.number
            width: faq.width
            text: faq.question
            wrapMode: Text.Wrap
            font.pixelSize: 15
            font.weight: Font.Bold
        }
        KavriText {
            objectName: "helpAnswer" + faq.number
            width: faq.width
            text: faq.answer
            wrapMode: Text.Wrap
            color: AppContext.theme.mutedText
            font.pixelSize: 14
            lineHeight: 1.4
        }
    }

    KavriText {
        objectName: "helpHeading"
        width: parent.width
        text: "Help Center"
        font.pixelSize: 20
        font.weight: Font.Bold
    }
    Gap { size: 16 }
    Flickable {
        id: list
        objectName: "helpList"
        width: parent.width
        // At most three quarters of the page; the panel adds its own margins.
        height: Math.min(answers.implicitHeight, Math.max(120, sheet.height * 0.75 - 80))
        contentHeight: answers.implicitHeight
        clip: true
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: answers
            width: list.width

            Repeater {
                model: sheet.items

                FaqItem {
                    id: item
                    required property var modelData
                    required property int index

                    objectName: "helpItem" + item.index
                    number: item.index
                    question: item.modelData.question
                    answer: item.modelData.answer
                }
            }
        }
    }
}

import QtQuick
import Kavri

// The small busy indicator: a turning arc in the accent colour (or the colour given).
Item {
    id: spinner
    objectName: "spinner"

    property color color: AppContext.theme.primary
    property real size: 20
    property real stroke: 2

    implicitWidth: spinner.size
    implicitHeight: spinner.size

    Canvas {
        id: arc
        anchors.fill: parent
        property color strokeColor: spinner.color
        onStrokeColorChanged: arc.requestPaint()
        onPaint: {
            const ctx = arc.getContext("2d");
            ctx.reset();
            ctx.strokeStyle = arc.strokeColor;
            ctx.lineWidth = spinner.stroke;
            ctx.lineCap = "round";
            const r = (Math.min(arc.width, arc.height) - spinner.stroke) / 2;
            ctx.beginPath();
            ctx.arc(arc.width / 2, arc.height / 2, r, 0, Math.PI * 1.5);
            ctx.stroke();
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: spinner.visible
        }
    }
}

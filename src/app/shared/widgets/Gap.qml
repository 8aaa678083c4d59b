import QtQuick

// Empty space of a given height between the parts of a column.
Item {
    property int size: 16

    width: 1
    height: size
}

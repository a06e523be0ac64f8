import QtQuick
import QtQuick.Controls
import Mirelo

// One setting: its title in bold over a dimmed description, and a drop-down showing the current
// value beside them in a window from 560 px wide, under them in a narrower one. A choice calls `chosen` with its
// value; the section redraws when the setting publishes it, whoever changed it.
Item {
    id: row

    property string title
    property string description
    // [{ value, label }] (or the names `valueKey` and `labelKey` give), in the order shown.
    property var choices: []
    property string valueKey: "value"
    property string labelKey: "label"
    property var currentValue

    signal chosen(var value)

    readonly property bool wide: Window.width >= 560

    implicitHeight: wide ? Math.max(texts.implicitHeight, box.height)
                         : texts.implicitHeight + 8 + box.height

    Column {
        id: texts

        width: row.wide ? row.width - box.width - 16 : row.width
        anchors.verticalCenter: row.wide ? row.verticalCenter : undefined
        spacing: 4

        Text {
            width: parent.width
            text: row.title
            wrapMode: Text.Wrap
            color: MireloApp.theme.onSurface
            font.pixelSize: 15
            font.weight: Font.Bold
        }
        Text {
            width: parent.width
            text: row.description
            wrapMode: Text.Wrap
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 13
        }
    }

    ComboBox {
        id: box

        objectName: "settingChoice"
        width: Math.min(220, row.width)
        x: row.wide ? row.width - width : 0
        y: row.wide ? (row.height - height) / 2 : texts.implicitHeight + 8
        model: row.choices
        textRole: row.labelKey
        valueRole: row.valueKey
        currentIndex: row.choices.findIndex(choice => choice[row.valueKey] === row.currentValue)
        onActivated: index => row.chosen(row.choices[index][row.valueKey])
    }
}

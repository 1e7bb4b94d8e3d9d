import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Media

// The play glyph as the views show it, read back from the window's pixels.
// The runner runs this file offscreen (software renderer) with the others,
// and again in a real X window drawn through OpenGL (CTest media_qml_xcb,
// Mesa's llvmpipe under Xvfb), where a glyph that only a path fill draws
// leaves its button empty.
TestCase {
    id: testCase
    name: "MediaGlyph"
    width: 420
    height: 640
    visible: true
    when: windowShown

    // A mono 8-bit PCM WAVE clip of `seconds` at `rate` Hz, as bytes.
    function wav(seconds, rate) {
        const n = Math.round(seconds * rate)
        const buffer = new ArrayBuffer(44 + n)
        const v = new DataView(buffer)
        const text = (o, s) => { for (let i = 0; i < s.length; ++i) v.setUint8(o + i, s.charCodeAt(i)) }
        text(0, "RIFF"); v.setUint32(4, 36 + n, true); text(8, "WAVEfmt ")
        v.setUint32(16, 16, true); v.setUint16(20, 1, true); v.setUint16(22, 1, true)
        v.setUint32(24, rate, true); v.setUint32(28, rate, true); v.setUint16(32, 1, true); v.setUint16(34, 8, true)
        text(36, "data"); v.setUint32(40, n, true)
        for (let i = 0; i < n; ++i) v.setUint8(44 + i, 128)
        return buffer
    }

    // Under X the window is drawn through OpenGL; offscreen the runner uses
    // the software renderer. A run on any other renderer would not check
    // what it is meant to.
    function requireRenderer(item) {
        const expected = Qt.platform.pluginName === "xcb" ? GraphicsInfo.OpenGL : GraphicsInfo.Software
        compare(item.GraphicsInfo.api, expected,
                "renderer of the " + Qt.platform.pluginName + " window (" + GraphicsInfo.OpenGL + " is OpenGL, "
                + GraphicsInfo.Software + " software)")
    }

    // The pixel at `x`, `y` of `item` in `image`, a grab of the whole window
    // (grabbing renders the window's current state first).
    function pixelAt(image, item, x, y) {
        const p = item.mapToItem(testCase, x, y)
        return image.pixel(Math.floor(p.x), Math.floor(p.y))
    }

    function sameColor(actual, expected) {
        const e = Qt.color(expected)
        const near = (a, b) => Math.abs(a - b) <= 3 / 255
        return near(actual.r, e.r) && near(actual.g, e.g) && near(actual.b, e.b)
    }

    Component { id: thumbnailComponent; VideoPreviewThumbnailView {} }
    Component { id: viewerComponent; OrivexVideoViewerScreen {} }
    Component { id: audioComponent; AudioAttachmentView {} }

    // Each view with its play glyph in view: the item the glyph is centred
    // on and how far the glyph's middle lies from that item's middle.
    function test_playGlyphInTheViews_data() {
        return [
            { tag: "video tile", color: () => Theme.palette.onSurface3, dx: 0,
              show: () => {
                  const tile = createTemporaryObject(thumbnailComponent, testCase, {
                      videoData: new ArrayBuffer(32), thumbnailSize: Qt.size(265, 180)
                  })
                  return findChild(tile, "orivex_video_thumbnail_badge")
              } },
            { tag: "video viewer", color: () => "white", dx: 0,
              show: () => {
                  const screen = createTemporaryObject(viewerComponent, testCase, {
                      videoData: new ArrayBuffer(64), fileName: "clip.mp4", width: 400, height: 600
                  })
                  tryCompare(screen.model, "loadingState", VideoLoadingState.Ready)
                  const button = findChild(screen, "orivex_video_play_pause")
                  tryVerify(() => button.visible && button.width > 0)
                  return button
              } },
            // The audio tile's triangle sits 1 point right of its button's middle.
            { tag: "audio tile", color: () => Theme.palette.accent1, dx: 1,
              show: () => {
                  const tile = createTemporaryObject(audioComponent, testCase, {
                      fileName: "memo.wav", audioData: wav(2, 1000)
                  })
                  tryCompare(findChild(tile, "orivex_audio_status"), "text", "0:02")
                  return findChild(tile, "orivex_audio_play_button")
              } },
        ]
    }
    function test_playGlyphInTheViews(data) {
        const holder = data.show()
        verify(holder && holder.visible)
        requireRenderer(holder)
        const middle = pixelAt(grabImage(testCase), holder, holder.width / 2 + data.dx, holder.height / 2)
        verify(sameColor(middle, data.color()),
               "the glyph's middle is " + middle + ", the glyph's colour " + Qt.color(data.color()))
    }

    Component {
        id: glyphComponent
        Rectangle {
            property alias glyph: glyphItem
            width: 36
            height: 36
            color: "white"
            MediaGlyph {
                id: glyphItem
                size: 36
                color: "#d01010"
            }
        }
    }

    // Points of a 36-point glyph, as fractions of its size: inside the mark
    // and just outside it.
    function test_glyphShapes_data() {
        return [
            { tag: "play", glyph: MediaGlyph.Play,
              inside: [[0.45, 0.5], [0.3, 0.2], [0.3, 0.8], [0.8, 0.5]],
              outside: [[0.1, 0.5], [0.8, 0.15], [0.8, 0.85], [0.97, 0.5]] },
            { tag: "pause", glyph: MediaGlyph.Pause,
              inside: [[0.26, 0.5], [0.74, 0.5], [0.26, 0.12], [0.74, 0.88]],
              outside: [[0.5, 0.5], [0.05, 0.5], [0.95, 0.5], [0.26, 0.02]] },
        ]
    }
    function test_glyphShapes(data) {
        const box = createTemporaryObject(glyphComponent, testCase, { x: 20, y: 20 })
        box.glyph.glyph = data.glyph
        requireRenderer(box)
        compare(box.glyph.implicitWidth, 36)
        compare(box.glyph.implicitHeight, 36)
        const check = (color) => {
            const image = grabImage(testCase)
            for (const [fx, fy] of data.inside) {
                const p = pixelAt(image, box, fx * 36, fy * 36)
                verify(sameColor(p, color), "(" + fx + ", " + fy + ") is " + p + ", not " + color)
            }
            for (const [fx, fy] of data.outside) {
                const p = pixelAt(image, box, fx * 36, fy * 36)
                verify(sameColor(p, "white"), "(" + fx + ", " + fy + ") is " + p + ", not the white ground")
            }
        }
        check("#d01010")
        // A new colour is painted at once.
        box.glyph.color = "#1020c0"
        check("#1020c0")
    }
}

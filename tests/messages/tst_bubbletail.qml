import QtQuick
import QtTest
import Orivex.Messages

// The tail of a user's bubble inside a clipping list: it shows past the
// bubble's right edge, and nothing of it is painted outside the clip, also
// once the bubble has scrolled out of the visible part.
TestCase {
    id: testCase
    name: "BubbleTail"
    width: 300
    height: 400
    visible: true
    when: windowShown

    // Not used anywhere else on the page, so every pixel of it is the bubble's.
    readonly property color fill: "#12d3a4"

    Component {
        id: pageComponent
        Item {
            property alias viewport: viewport
            property alias bubble: bubble
            anchors.fill: parent
            Rectangle {
                anchors.fill: parent
                color: "white"
            }
            // Stands for the message list: clipped, below a top bar.
            Item {
                id: viewport
                y: 100
                width: parent.width
                height: 200
                clip: true
                ChatBubbleShape {
                    id: bubble
                    x: 60
                    y: 40
                    width: 200
                    height: 44
                    isFromUser: true
                    fillColor: testCase.fill
                }
            }
        }
    }

    function isFill(image, x, y) {
        return Qt.colorEqual(image.pixel(x, y), fill)
    }

    // Bubble-coloured pixels (exact colour) outside `rect` of the window, on
    // a 2-pixel grid (the tail alone is 18 pixels high).
    function strayPixels(image, rect) {
        const found = []
        for (let y = 0; y < image.height; y += 2) {
            for (let x = 0; x < image.width; x += 2) {
                if (x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height)
                    continue
                if (isFill(image, x, y))
                    found.push(x + "," + y)
            }
        }
        return found
    }

    function test_tailShowsInTheFirstFrame() {
        const page = createTemporaryObject(pageComponent, testCase)
        verify(page)
        waitForRendering(page)
        const image = grabImage(page)
        const b = page.bubble.mapToItem(page, 0, 0)
        const right = Math.round(b.x + page.bubble.width)
        const bottom = Math.round(b.y + page.bubble.height)
        // The body's corner alone is round; the tail fills it...
        verify(isFill(image, right - 4, bottom - 2), "no tail in the bottom-right corner")
        // ...and curls out past the right edge, near the bottom only.
        verify(isFill(image, right + 1, bottom - 2), "the tail does not reach past the right edge")
        verify(!isFill(image, right + 1, bottom - 8), "the tail reaches too high past the edge")
        verify(!isFill(image, right + 6, bottom - 2), "the tail reaches too far past the edge")
        // Other corners stay round.
        verify(!isFill(image, right - 1, Math.round(b.y) + 1), "top-right corner not round")
        verify(!isFill(image, Math.round(b.x) + 1, bottom - 1), "bottom-left corner not round")
    }

    // Scrolls the bubble, frame by frame like the list's animation, until it
    // is above the viewport and then beyond it: at no frame is any of it
    // painted over the top bar.
    function test_noTailOutsideTheClip_data() {
        return [
            { tag: "just above the viewport", to: -60 },
            { tag: "partly above", to: -30 },
            { tag: "far above", to: -400 },
            { tag: "below", to: 230 }
        ]
    }

    function test_noTailOutsideTheClip(data) {
        const page = createTemporaryObject(pageComponent, testCase)
        verify(page)
        waitForRendering(page)
        const clipRect = page.viewport.mapToItem(page, 0, 0, page.viewport.width, page.viewport.height)
        const steps = 12
        const from = page.bubble.y
        for (let i = 1; i <= steps; ++i) {
            page.bubble.y = from + (data.to - from) * i / steps
            waitForRendering(page)
            const stray = strayPixels(grabImage(page), clipRect)
            compare(stray.length, 0, "bubble pixels outside the list at y " + page.bubble.y + ": "
                    + stray.slice(0, 5).join(" "))
        }
    }
}

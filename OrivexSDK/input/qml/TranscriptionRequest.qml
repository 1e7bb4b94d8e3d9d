import QtQml

// One request to start dictation, handed out by the input bar's
// transcriptionRequested. A handler that starts dictation sets `accepted`
// while handling the signal and calls finish(error, isAuthError) once the
// start is over (no error: dictation runs). A request nobody accepted ends at
// once as failed. Only the first finish counts; `done` tells it came.
QtObject {
    id: root

    property bool accepted: false
    property bool done: false

    // `error` is empty when dictation started.
    signal finished(string error, bool isAuthError)

    function finish(error, isAuthError) {
        if (root.done)
            return
        root.done = true
        root.finished(error ? String(error) : "", isAuthError === true)
    }
}

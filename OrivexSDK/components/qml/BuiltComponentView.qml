import QtQuick
import Orivex.Components

// A built-in view that builds a model from its component, and follows the
// component while it streams.
//
// A chat row hands the same view every new state of its component. A view
// with a builder handles `stateArrived` (once complete, then for each state
// that differs from the last one) by calling its builder on `component` and
// handing the result to `settle`. Each state is built again from its own
// properties; `settle` carries what the user entered or chose over from the
// model it replaces (ComponentRouting.carryInput), and takes a choice the new
// state no longer offers out of the message's form data. A state that cannot be
// built shows nothing while the component is partial, keeping what an earlier
// state built; only a final state that cannot be built shows the empty view,
// which completes the message's read-back (or nothing at all where the
// builder's failure has no empty view, `failureShowsEmptyView` false).
ComponentViewBase {
    id: base

    // What the builder made of the last state it could build (its model, or
    // another value); null before any state built and after a final state
    // that could not be built.
    readonly property var built: _base.built
    // A final state could not be built.
    readonly property bool builderFailed: _base.failed
    property bool failureShowsEmptyView: true

    // The properties of the state being built. Builders read them here, not
    // from `componentProperties`, whose binding may not have followed a new
    // `component` yet when `stateArrived` is emitted.
    function stateProperties(): var {
        return base.component.properties
    }

    // A state to build: the first once the view is complete, then each one
    // that differs from the last.
    signal stateArrived()

    // The builder's result for the current state: a model (or another value),
    // or null/undefined when the state cannot be built.
    function settle(result: var) {
        const next = result === undefined ? null : result
        if (next !== null) {
            if (_base.built !== null && typeof next === "object") {
                // A choice the new state no longer offers leaves the form data
                // as it leaves the view.
                const dropped = ComponentRouting.carryInput(_base.built, _base.builtComponent, next)
                if (base.formData)
                    dropped.forEach(key => base.formData.removeValue(key))
            }
            _base.built = next
            _base.builtComponent = base.component
            _base.failed = false
        } else if (!base.component.isPartialResult) {
            _base.built = null
            _base.builtComponent = ComponentRouting.noComponent
            _base.failed = true
        }
    }

    onComponentChanged: _base.take()
    Component.onCompleted: {
        _base.completed = true
        _base.take()
    }

    QtObject {
        id: _base
        property bool completed: false
        property var built: null
        // The state `built` was made from.
        property componentItem builtComponent
        // The last state handed to the builder, once there is one.
        property componentItem taken
        property bool hasTaken: false
        property bool failed: false

        function take() {
            if (!completed)
                return
            if (hasTaken && ComponentRouting.sameState(taken, base.component))
                return
            taken = base.component
            hasTaken = true
            base.stateArrived()
        }
    }

    Loader {
        objectName: "failedBuilderEmptyView"
        active: _base.failed && base.failureShowsEmptyView
        sourceComponent: OrivexEmptyView {
            component: base.component
            formData: base.formData
        }
    }
}

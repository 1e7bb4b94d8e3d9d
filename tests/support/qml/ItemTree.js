.pragma library

// Searches of a Qt Quick item tree for the view tests. Each walks depth
// first from `root` (root included): an item's children in their order, then
// its content item when the walk has not met that item yet (the content of a
// popup or a window, which are no children), so delegates and the rows of an
// open popup are found too. Every item is met once.
//
// `match` is an objectName or a function(item) that says whether the item
// is wanted. `enter`, when given, is a function(item): an item it refuses is
// passed over with everything below it (an invisible branch, say).

function accepts(item, match) {
    return typeof match === "function" ? match(item) : item.objectName === match
}

// Calls visit(item) in tree order until it returns true; returns that item
// or null.
function walk(root, enter, visit) {
    const met = new Set()
    const step = item => {
        if (!item || met.has(item))
            return null
        met.add(item)
        if (enter && !enter(item))
            return null
        if (visit(item))
            return item
        const children = item.children
        for (let i = 0; children && i < children.length; ++i) {
            const found = step(children[i])
            if (found)
                return found
        }
        return item.contentItem ? step(item.contentItem) : null
    }
    return step(root)
}

// The first item that `match` accepts, or null.
function first(root, match, enter) {
    return walk(root, enter, item => accepts(item, match))
}

// Every item that `match` accepts, in tree order.
function all(root, match, enter) {
    const found = []
    walk(root, enter, item => {
        if (accepts(item, match))
            found.push(item)
        return false
    })
    return found
}

// The visible items named `name` (an objectName), in tree order.
function visibleNamed(root, name) {
    return all(root, item => item.objectName === name && item.visible)
}

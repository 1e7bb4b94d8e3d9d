#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <exception>
#include <optional>
#include <type_traits>

// Runs a task to its end in a nested event loop and returns its result or
// rethrows its exception. QCoro::waitFor hangs when the task throws, so tests
// use this instead. Aborts the test binary if the task does not finish in time.
namespace TestAwait {

struct State {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
};

template <typename T> QCoro::Task<> runInto(QCoro::Task<T> task, State* state, std::optional<T>* result) {
    try {
        result->emplace(co_await std::move(task));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    state->loop.quit();
}

inline QCoro::Task<> runVoid(QCoro::Task<> task, State* state) {
    try {
        co_await std::move(task);
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    state->loop.quit();
}

inline void wait(State& state, int timeoutMs) {
    if (state.done)
        return;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &state.loop,
                     [] { qFatal("awaited task did not finish in time"); });
    timer.start(timeoutMs);
    state.loop.exec();
}

} // namespace TestAwait

template <typename T> T awaitTask(QCoro::Task<T> task, int timeoutMs = 15000) {
    TestAwait::State state;
    if constexpr (std::is_void_v<T>) {
        TestAwait::runVoid(std::move(task), &state);
        TestAwait::wait(state, timeoutMs);
        if (state.error)
            std::rethrow_exception(state.error);
    } else {
        std::optional<T> result;
        TestAwait::runInto<T>(std::move(task), &state, &result);
        TestAwait::wait(state, timeoutMs);
        if (state.error)
            std::rethrow_exception(state.error);
        return std::move(*result);
    }
}

// Spins the event loop until `predicate` holds or `timeoutMs` passes.
template <typename Predicate> bool spinUntil(Predicate predicate, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!predicate()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

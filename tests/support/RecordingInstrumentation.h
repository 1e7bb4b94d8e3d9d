#pragma once

// Records every event the kit hands to the host's instrumentation hook, in
// order. Header-only: the tests that include it link the core library.

#include "core/OrivexInstrumentation.h"

#include <QList>
#include <QString>

class RecordingInstrumentationHandler : public Orivex::OrivexInstrumentationHandling {
public:
    QList<Orivex::OrivexInstrumentationEvent> events;

    void handleInstrumentationEvent(const Orivex::OrivexInstrumentationEvent& event) override {
        events.append(event);
    }

    // The recorded events with the given event name.
    QList<Orivex::OrivexInstrumentationEvent> named(const QString& name) const {
        QList<Orivex::OrivexInstrumentationEvent> result;
        for (const auto& event : events) {
            if (event.eventInfo.name == name)
                result.append(event);
        }
        return result;
    }
};

#pragma once

#include "core/OrivexInstrumentation.h"

#include <QList>

// Records every event the kit hands to the host's instrumentation hook.
class RecordingInstrumentationHandler : public Orivex::OrivexInstrumentationHandling {
public:
    void handleInstrumentationEvent(const Orivex::OrivexInstrumentationEvent& event) override {
        events.append(event);
    }

    QList<Orivex::OrivexInstrumentationEvent> events;
};

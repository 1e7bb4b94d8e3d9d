#pragma once

#include "foundation/KestrinError.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <memory>

namespace Orivex {

// The host-replaceable image hook: turns an icon or image URL into an image.
// Called on the UI thread; may throw a Kestrin::Error. The kit's default is
// DefaultImageProvider.
class OrivexImageProviding {
public:
    virtual ~OrivexImageProviding() = default;
    virtual QCoro::Task<QImage> fetchImageBy(QString iconUrl) = 0;
};

} // namespace Orivex

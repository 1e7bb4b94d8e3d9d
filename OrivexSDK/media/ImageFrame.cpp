/*
 * Swaps the held picture and signals those who paint it.
 */
#include "ImageFrame.h"

namespace Orivex {

void ImageFrame::setImage(const QImage& image) {
    if (m_image.isNull() && image.isNull())
        return;
    m_image = image;
    Q_EMIT changed();
}

} // namespace Orivex

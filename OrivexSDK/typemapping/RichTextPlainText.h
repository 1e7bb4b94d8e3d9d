#pragma once

#include "logging/Logger.h"

#include <QString>

namespace Orivex {

// Plain text of the kit's rich-text subset, for copy actions: the text of the
// rich-text parser's sections in order (list items without their markers, an
// image as its source, a table as "<table: N rows>"). Linear in the markup;
// never fails.
QString richTextPlainText(const QString& markup, const Kestrin::LoggerPtr& logger = {});

} // namespace Orivex

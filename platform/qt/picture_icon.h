// The tray icon's pictures as a QIcon that keeps nothing but them.
#pragma once

#include <QIcon>

#include "platform/picture.h"

namespace lumivale::qt {

// An icon that gives the picture drawn for the size asked, or the next
// larger one scaled down; null when there is no picture.
QIcon to_icon(const IconPictures& pictures);

}  // namespace lumivale::qt

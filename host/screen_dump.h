#pragma once
// Pictures of the screen in files, for screenshots and the window tests.

#include <string>

#include "pc/screen_image.h"

// Writes a binary PPM (P6) in place of whatever the path held, so that a
// reader never sees half a picture; false when it cannot be written.
bool writeScreenImagePpm(const ScreenImage& image, const std::string& path);

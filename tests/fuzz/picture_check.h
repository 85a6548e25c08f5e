#pragma once
// What every picture a reader accepts must keep, checked by the readers'
// fuzz targets: a size, a pixel for each place, and indices that agree with
// the colours they stand for.

#include "formats/read_picture.h"

// Why the picture breaks a promise, or nullptr when it keeps them all.
const char* brokenPicturePromise(const Picture& picture);

// Aborts, saying why, when the picture breaks a promise.
void checkPicture(const Picture& picture);

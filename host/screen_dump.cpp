#include "host/screen_dump.h"

#include "dos/posix/replace_file.h"

bool writeScreenImagePpm(const ScreenImage& image, const std::string& path) {
    return writeFileReplacing(path, screenImagePpm(image), newFilePermissions()).succeeded();
}

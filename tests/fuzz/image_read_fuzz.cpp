// libFuzzer entry: arbitrary bytes into the readers of every row of the
// image-format table that can read (its frames too, where its files may hold
// several), into every row's test of what its files are, and into the
// table's reading of a picture known by its bytes alone. Each either refuses
// the file with a FormatError or gives pictures whose every field agrees; a
// length, size or frame count that lies must not make a reader take the
// memory it claims (the run's RSS and malloc limits catch that).

#include "formats/image_formats.h"
#include "fuzz/picture_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (const ImageFormat& format : imageFormats()) {
        (void)isFileOf(format, bytes);
        if (!format.can.read) {
            continue;
        }
        try {
            checkPicture(format.read(bytes));
        } catch (const FormatError&) {}
        if (format.readFrames != nullptr) {
            try {
                for (const Picture& frame : format.readFrames(bytes)) {
                    checkPicture(frame);
                }
            } catch (const FormatError&) {}
        }
    }
    try {
        checkPicture(readPictureBytes("picture", nullptr, bytes));
    } catch (const FormatError&) {}
    return 0;
}

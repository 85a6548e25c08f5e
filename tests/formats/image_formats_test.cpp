// The image-format table's rows state what each can do, and give what that needs.
#include <gtest/gtest.h>

#include "formats/image_formats.h"

namespace {

TEST(ImageFormats, ARowThatCanReadGivesItsReaderAndOnlySuchARow) {
    for (const ImageFormat& format : imageFormats()) {
        SCOPED_TRACE(std::string(format.name));
        EXPECT_EQ(format.can.read, format.read != nullptr);
        EXPECT_NE(format.write, nullptr);
    }
}

}  // namespace

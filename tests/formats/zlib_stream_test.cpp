// The page's deflate code: streams that decode to more than their room, an
// empty room among them, are refused rather than written past.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "formats/zlib_stream.h"

namespace {

// "aaaaaaaa": one literal, then a copy of it seven long at distance 1.
const std::vector<std::uint8_t> rawRun = {0x4b, 0x4c, 0x84, 0x00, 0x00};
const std::vector<std::uint8_t> zlibRun = {0x78, 0x9c, 0x4b, 0x4c, 0x84, 0x00, 0x00, 0x0d, 0xac, 0x03, 0x09};

}  // namespace

TEST(ZlibStream, AStreamDecodesIntoItsExactRoomAndIsRefusedAnyOther) {
    for (const std::size_t room : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{9}}) {
        std::vector<std::uint8_t> out(room);
        const bool exact = room == 8;
        EXPECT_EQ(inflateRawInto(rawRun, out), exact) << "raw, room " << room;
        EXPECT_EQ(inflateZlibInto(zlibRun, out), exact) << "zlib, room " << room;
        if (exact) {
            EXPECT_EQ(out, std::vector<std::uint8_t>(8, 'a'));
        }
    }
}

TEST(ZlibStream, AZlibStreamIsCheckedByItsAdlerAndMayHaveBytesAfterIt) {
    std::vector<std::uint8_t> out(8);
    std::vector<std::uint8_t> followed = zlibRun;
    followed.insert(followed.end(), {0xde, 0xad});
    EXPECT_TRUE(inflateZlibInto(followed, out));
    for (const std::size_t at : {std::size_t{2}, zlibRun.size() - 1}) {
        std::vector<std::uint8_t> damaged = zlibRun;
        damaged[at] ^= 0x01;  // a literal's bit, then the checksum's
        EXPECT_FALSE(inflateZlibInto(damaged, out)) << "damaged at " << at;
    }
    const std::vector<std::uint8_t> noChecksum(zlibRun.begin(), zlibRun.end() - 4);
    EXPECT_FALSE(inflateZlibInto(noChecksum, out));
}

TEST(ZlibStream, ACopyIntoNoRoomIsRefused) {
    // A copy three long from distance code 30 (which deflate does not
    // define), into an output of nothing, which has no address at all.
    const std::vector<std::uint8_t> badDistance = {0x03, 0x3e, 0x00};
    EXPECT_FALSE(inflateRawInto(badDistance, {}));
    EXPECT_FALSE(inflateRawInto(rawRun, {}));
}

TEST(ZlibStream, WhatItCompressesComesBackWhole) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<std::uint8_t>((i * 7) % 13));
    std::vector<std::uint8_t> back(bytes.size());
    ASSERT_TRUE(inflateZlibInto(zlibCompressed(bytes), back));
    EXPECT_EQ(back, bytes);
}

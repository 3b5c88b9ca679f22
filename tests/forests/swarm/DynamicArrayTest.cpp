#include "forests/swarm/DynamicArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using koML::DynamicArray;

DynamicArray owned(const std::vector<float>& values) {
    DynamicArray array;
    array.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) array[i] = values[i];
    return array;
}

std::vector<float> elements(const DynamicArray& array) {
    return std::vector<float>(array.data(), array.data() + array.size());
}

TEST(DynamicArray, ResizeTable) {
    // Size 1 broadcasts its element into every lane of the new blocks.
    DynamicArray one = owned({2.5f});
    one.resize(6);
    EXPECT_EQ(elements(one), std::vector<float>(6, 2.5f));
    EXPECT_EQ(one.capacity(), 2u);
    EXPECT_EQ(one[7], 2.5f); // the spare lanes of the last block too

    // Shrinking keeps the storage and what it held; growing back within the capacity shows it again.
    DynamicArray four = owned({1, 2, 3, 4});
    const float* storage = four.data();
    four.resize(3);
    EXPECT_EQ(elements(four), (std::vector<float>{1, 2, 3}));
    four.resize(4);
    EXPECT_EQ(four.data(), storage);
    EXPECT_EQ(four[3], 4.0f);
    EXPECT_EQ(four.capacity(), 1u);

    DynamicArray empty;
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_EQ(empty.capacity(), 0u);
    empty.resize(5);
    EXPECT_EQ(empty.size(), 5u);
    EXPECT_EQ(empty.capacity(), 2u);
    EXPECT_EQ(empty.blockCount(), 2u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(empty.data()) % 16, 0u);
    empty.resize(5); // the same size: nothing happens
    EXPECT_EQ(empty.capacity(), 2u);
    EXPECT_THROW(empty.resize(std::uint64_t{1} << 32), std::length_error);
    EXPECT_EQ(empty.size(), 5u);
}

TEST(DynamicArray, CopiesOwnTheirStorageAndCopyWholeBlocks) {
    DynamicArray source = owned({1, 2, 3, 4, 5});
    source[7] = 8.0f; // a spare lane
    DynamicArray target;
    target = source;
    EXPECT_EQ(elements(target), elements(source));
    EXPECT_EQ(target.capacity(), 2u);
    EXPECT_EQ(target[7], 8.0f); // whole blocks are copied
    EXPECT_NE(target.data(), source.data());

    std::vector<float> foreign{9, 8, 7, 0};
    const DynamicArray mapped(foreign.data(), 3);
    DynamicArray copy(mapped);
    EXPECT_FALSE(copy.mapped());
    EXPECT_NE(copy.data(), foreign.data());
    EXPECT_EQ(elements(copy), (std::vector<float>{9, 8, 7}));

    DynamicArray moved(std::move(copy));
    EXPECT_EQ(elements(moved), (std::vector<float>{9, 8, 7}));
    EXPECT_EQ(copy.size(), 0u);
    EXPECT_EQ(copy.data(), nullptr);
}

TEST(DynamicArray, MappedArraysLeaveTheirMemoryAlone) {
    std::vector<float> foreign{1, 2, 3, 4, 5, 0, 0, 0};
    DynamicArray mapped(foreign.data(), 5);
    EXPECT_TRUE(mapped.mapped());
    EXPECT_EQ(mapped.capacity(), 2u);
    mapped.resize(5); // the same size is allowed
    try {
        mapped.resize(6);
        ADD_FAILURE() << "a mapped array was resized";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Can't resize a mapped dynamic array!");
    }
    EXPECT_EQ(mapped.size(), 5u);
    EXPECT_EQ(mapped.data(), foreign.data());

    // A copy of the same size goes into the foreign memory; of another size it is refused.
    const DynamicArray five = owned({5, 4, 3, 2, 1});
    const DynamicArray one = owned({1});
    mapped = five;
    EXPECT_EQ(foreign, (std::vector<float>{5, 4, 3, 2, 1, 0, 0, 0}));
    EXPECT_TRUE(mapped.mapped());
    EXPECT_THROW(mapped = one, std::runtime_error);

    mapped.reset();
    EXPECT_FALSE(mapped.mapped());
    EXPECT_EQ(mapped.size(), 0u);
    EXPECT_EQ(foreign, (std::vector<float>{5, 4, 3, 2, 1, 0, 0, 0}));
    mapped.resize(2); // now an owned array like any other
    EXPECT_NE(mapped.data(), foreign.data());
    EXPECT_EQ(mapped.capacity(), 1u);
}

} // namespace

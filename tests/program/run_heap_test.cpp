// The program's own operator new and delete, under the load of these tests
// and of GoogleTest, which allocate through them too: every block aligned,
// apart from every other, and whole again when freed blocks are made anew.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

struct Block {
    unsigned char* bytes;
    std::size_t size;
    unsigned char fill;
};

Block makeBlock(std::size_t size, unsigned char fill) {
    auto* bytes = static_cast<unsigned char*>(::operator new(size));
    std::memset(bytes, fill, size);
    return {bytes, size, fill};
}

bool holdsItsFill(const Block& block) {
    for (std::size_t i = 0; i < block.size; ++i) {
        if (block.bytes[i] != block.fill)
            return false;
    }
    return true;
}

TEST(RunHeap, BlocksAreAlignedApartAndKeepTheirBytes) {
    std::vector<Block> blocks;
    // Every small size, then larger ones past the small blocks' largest.
    for (std::size_t size = 0; size <= 3000; size += size < 80 ? 1 : 37)
        blocks.push_back(makeBlock(size, static_cast<unsigned char>(blocks.size())));
    for (const Block& block : blocks) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.bytes) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u)
            << block.size;
    }
    // Every other block freed, and made again in reverse order with the sizes
    // of its neighbours, so freed blocks come back for other requests.
    for (std::size_t i = 0; i < blocks.size(); i += 2) ::operator delete(blocks[i].bytes, blocks[i].size);
    for (std::size_t i = blocks.size(); i-- > 0;) {
        if (i % 2 == 0)
            blocks[i] =
                makeBlock(blocks[i + 1 < blocks.size() ? i + 1 : i].size, static_cast<unsigned char>(~i));
    }
    for (const Block& block : blocks) EXPECT_TRUE(holdsItsFill(block)) << block.size;
    for (const Block& block : blocks) ::operator delete(block.bytes);

    auto* array = new char[100];
    std::memset(array, 'x', 100);
    delete[] array;
}

TEST(RunHeap, ASizeNoBlockCanHaveFails) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator reports such a size as an error of its own";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizer's allocator reports such a size as an error of its own";
#endif
#endif
    // Near the largest size, where adding the block's header would wrap.
    volatile std::size_t size = SIZE_MAX - 8;
    EXPECT_THROW(static_cast<void>(::operator new(size)), std::bad_alloc);
    EXPECT_EQ(::operator new(size, std::nothrow), nullptr);
}

}  // namespace

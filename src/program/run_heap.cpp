// The program's operator new and delete. A run is one short pass that makes
// a few hundred to a few hundred thousand small blocks (names, lines,
// records), most of them freed soon after. The C library's general
// allocator spends some 80 instructions on each such call, about as much as
// the work the block is made for. Here a small block comes from the free
// list of its size, or else from a slab; freed, it goes back on its list for
// the next block of that size. Larger blocks go to malloc. The program runs
// one thread, so the lists take no lock.
//
// A sanitizer keeps its own allocator, which checks every block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VKFREQ_OWN_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VKFREQ_OWN_HEAP 0
#endif
#endif
#ifndef VKFREQ_OWN_HEAP
#define VKFREQ_OWN_HEAP 1
#endif

#if VKFREQ_OWN_HEAP

namespace {

// Every block starts with a header that tells its size class; the bytes
// handed out follow it, aligned as operator new must align them.
struct alignas(__STDCPP_DEFAULT_NEW_ALIGNMENT__) Header {
    std::size_t sizeClass;
    void* fromMalloc;  // what malloc gave for a large block
};
struct FreeBlock {
    FreeBlock* next;
};
constexpr std::size_t kGrain = alignof(Header);
static_assert(sizeof(Header) == kGrain && sizeof(FreeBlock) <= sizeof(Header));

// malloc may align less than operator new must: 8 bytes on 32-bit Windows.
char* alignedWithin(void* fromMalloc) {
    const auto at = reinterpret_cast<std::uintptr_t>(fromMalloc);
    return reinterpret_cast<char*>((at + kGrain - 1) & ~std::uintptr_t{kGrain - 1});
}

constexpr std::size_t kLargestSmall = 1024;
constexpr std::size_t kClasses = kLargestSmall / kGrain;
constexpr std::size_t kMallocBlock = kClasses;
constexpr std::size_t kSlabSize = std::size_t{64} << 10;

FreeBlock* freeLists[kClasses];
char* slab = nullptr;
std::size_t slabLeft = 0;

void* allocate(std::size_t size) noexcept {
    Header* header;
    if (size <= kLargestSmall) {
        const std::size_t sizeClass = size == 0 ? 0 : (size - 1) / kGrain;
        if (FreeBlock* free = freeLists[sizeClass]) {
            freeLists[sizeClass] = free->next;
            header = reinterpret_cast<Header*>(free);
        } else {
            const std::size_t bytes = sizeof(Header) + (sizeClass + 1) * kGrain;
            if (slabLeft < bytes) {
                // What is left of the old slab is too small to matter.
                void* fromMalloc = std::malloc(kSlabSize + kGrain);
                if (fromMalloc == nullptr)
                    return nullptr;
                slab = alignedWithin(fromMalloc);
                slabLeft = kSlabSize;
            }
            header = reinterpret_cast<Header*>(slab);
            slab += bytes;
            slabLeft -= bytes;
        }
        header->sizeClass = sizeClass;
    } else {
        if (size > SIZE_MAX - sizeof(Header) - kGrain)
            return nullptr;
        void* fromMalloc = std::malloc(sizeof(Header) + size + kGrain);
        if (fromMalloc == nullptr)
            return nullptr;
        header = reinterpret_cast<Header*>(alignedWithin(fromMalloc));
        header->sizeClass = kMallocBlock;
        header->fromMalloc = fromMalloc;
    }
    return header + 1;
}

void release(void* block) noexcept {
    if (block == nullptr)
        return;
    Header* header = static_cast<Header*>(block) - 1;
    const std::size_t sizeClass = header->sizeClass;
    if (sizeClass == kMallocBlock) {
        std::free(header->fromMalloc);
        return;
    }
    FreeBlock* free = reinterpret_cast<FreeBlock*>(header);
    free->next = freeLists[sizeClass];
    freeLists[sizeClass] = free;
}

void* allocateOrThrow(std::size_t size) {
    void* block = allocate(size);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

}  // namespace

void* operator new(std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* block) noexcept {
    release(block);
}
void operator delete[](void* block) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    release(block);
}

#endif

// The table every kept directory, place and request list finds its keys in:
// what is stored is found again by its key alone, whatever else shares its
// hash or its slot, however far the table has grown.
#include "platform/hash_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_hash.h"

namespace vkfreq::platform {
namespace {

// Keys kept by their owner, as the table's users keep them.
class Owner {
public:
    std::uint32_t add(std::string key, std::uint64_t hash) {
        keys_.push_back(std::move(key));
        const auto number = static_cast<std::uint32_t>(keys_.size() - 1);
        index_.insert(hash, number);
        return number;
    }
    std::uint32_t find(const std::string& key, std::uint64_t hash) {
        return index_.find(hash, [&](std::uint32_t number) {
            ++asked_;
            return keys_[number] == key;
        });
    }
    int asked() const { return asked_; }
    HashIndex& index() { return index_; }

private:
    std::vector<std::string> keys_;
    HashIndex index_;
    int asked_ = 0;
};

TEST(HashIndex, FindsEachKeyByItsOwnNumberAsItGrows) {
    Owner owner;
    for (int k = 0; k < 5000; ++k)
        owner.add("FILE" + std::to_string(k) + ".ZIP", hashText("FILE" + std::to_string(k) + ".ZIP"));
    for (int k = 0; k < 5000; ++k) {
        const std::string key = "FILE" + std::to_string(k) + ".ZIP";
        ASSERT_EQ(owner.find(key, hashText(key)), static_cast<std::uint32_t>(k)) << key;
    }
    EXPECT_EQ(owner.find("FILE5000.ZIP", hashText("FILE5000.ZIP")), HashIndex::kNone);
    EXPECT_EQ(owner.index().size(), 5000u);
    // Most slots that hold another key are passed over by their hash.
    EXPECT_LT(owner.asked(), 5000 + 100);
}

TEST(HashIndex, KeysOfOneHashAreToldApartByTheirOwner) {
    Owner owner;
    constexpr std::uint64_t kShared = 0x1234567800000000u;
    owner.add("first", kShared);
    owner.add("second", kShared);
    constexpr std::uint64_t kNext = kShared + (std::uint64_t{1} << 32);
    owner.add("third", kNext);  // another hash, in the slots of the first two
    EXPECT_EQ(owner.find("first", kShared), 0u);
    EXPECT_EQ(owner.find("second", kShared), 1u);
    EXPECT_EQ(owner.find("third", kNext), 2u);
    EXPECT_EQ(owner.find("third", kShared), HashIndex::kNone) << "found by its own hash only";
    EXPECT_EQ(owner.find("fourth", kShared), HashIndex::kNone);
}

TEST(HashIndex, AClearedTableHoldsNothingAndFillsAgain) {
    Owner owner;
    owner.add("a", hashText("a"));
    owner.index().clear();
    EXPECT_EQ(owner.find("a", hashText("a")), HashIndex::kNone);
    EXPECT_EQ(owner.index().size(), 0u);
    EXPECT_EQ(owner.add("b", hashText("b")), 1u);
    EXPECT_EQ(owner.find("b", hashText("b")), 1u);
}

// Names a directory of one program's releases holds: they differ only after
// their first eight letters, which must not put them into one chain.
TEST(HashIndex, NamesThatShareALongBeginningFindTheirSlotsAtOnce) {
    Owner owner;
    std::vector<std::string> names;
    for (int k = 0; k < 2000; ++k) {
        names.push_back("linux-kernel-6.1." + std::to_string(k) + ".tar.xz");
        owner.add(names.back(), hashFoldedText(names.back()));
    }
    const int before = owner.asked();
    for (const std::string& name : names) ASSERT_NE(owner.find(name, hashFoldedText(name)), HashIndex::kNone);
    EXPECT_LT(owner.asked() - before, 2000 + 50);
}

TEST(TextHash, FoldedFormsTakeAsciiLettersWithoutCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"readme", "README", true}, {"Linux-Kernel-6.1.1.TAR.XZ", "LINUX-KERNEL-6.1.1.tar.xz", true},
        {"\xE4x", "\xC4X", false},  // only a to z fold
        {"A@", "a`", false},        // nor the bytes beside them
        {"[Z]", "{z}", false},      {"ABC", "ABCD", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sameFoldedText(c.a, c.b), c.equal) << c.a << " / " << c.b;
        if (c.equal) {
            EXPECT_EQ(hashFoldedText(c.a), hashFoldedText(c.b)) << c.a;
        }
    }
    EXPECT_NE(hashText("readme"), hashText("README"));
}

}  // namespace
}  // namespace vkfreq::platform

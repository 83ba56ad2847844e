#include <gtest/gtest.h>

#include "support/profile.h"

namespace kestrova {
namespace {

TEST(MemoryProfile, NamesIgnoreCase)
{
    MemoryProfile p;
    p.write("Kestrova", "Dimensions", "3");
    EXPECT_EQ(p.getString("KESTROVA", "DIMENSIONS", ""), "3");
    p.write("KESTROVA", "dimensions", "4");
    EXPECT_EQ(p.getString("kestrova", "Dimensions", ""), "4");
    p.deleteKey("kestrova", "DIMENSIONS");
    EXPECT_FALSE(p.value("KESTROVA", "DIMENSIONS"));
}

TEST(MemoryProfile, DeleteSectionKeepsOthers)
{
    MemoryProfile p;
    p.write("A", "x", "1");
    p.write("B", "y", "2");
    p.deleteSection("a");
    EXPECT_FALSE(p.value("A", "x"));
    EXPECT_EQ(p.getString("B", "y", ""), "2");
}

TEST(Profile, GetIntReadsTheLeadingInteger)
{
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"42", 42}, {"  -7", -7}, {"+5", 5}, {"250i", 250}, {"abc", 0}, {"", 0},
        {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        MemoryProfile p;
        p.write("S", "K", c.text);
        EXPECT_EQ(p.getInt("S", "K", -1), c.expected) << c.text;
    }
    MemoryProfile empty;
    EXPECT_EQ(empty.getInt("S", "K", 17), 17);
}

}  // namespace
}  // namespace kestrova

#include "support/path_names.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

struct NameCase {
    const char* path;
    const char* base;       // withoutExtension
    const char* extension;  // extensionOf
    const char* suffixed;   // withBaseSuffix(path, "_new")
};

class PathNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PathNames, SplitsTheFilePartAtItsLastDot)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(withoutExtension(c.path), c.base);
    EXPECT_EQ(extensionOf(c.path), c.extension);
    EXPECT_EQ(withBaseSuffix(c.path, "_new"), c.suffixed);
    EXPECT_EQ(replaceExtension(c.path, ".lst"), std::string(c.base) + ".lst");
}

// A "." in a directory's name is no extension; neither is one that ends a path.
INSTANTIATE_TEST_SUITE_P(
    Names, PathNames,
    ::testing::Values(NameCase{"/data/run.pls", "/data/run", ".pls", "/data/run_new.pls"},
                      NameCase{"run.tar.pls", "run.tar", ".pls", "run.tar_new.pls"},
                      NameCase{"/data.d/run", "/data.d/run", "", "/data.d/run_new"},
                      NameCase{"run", "run", "", "run_new"},
                      NameCase{"/data/run.", "/data/run", ".", "/data/run_new."},
                      NameCase{"", "", "", "_new"}));

}  // namespace
}  // namespace kestrova

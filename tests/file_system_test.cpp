/*
 * Asks same_file about real files in a scratch folder: two names that reach one file or folder
 * must agree, while separate files with equal bytes and names of nothing must not. The files are
 * made first, then a table of name pairs runs against them, with each pair asked both ways round.
 */
#include "util/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scratch.h"
#include "support/system.h"

namespace titleimport {
namespace {

using testing::ScratchFolder;

TEST(SameFile, NamesOfOneFileAgreeAndOthersDoNot) {
    ScratchFolder folder;
    testing::write_file(folder / "TITLESCR.BMP", testing::bytes_of("a picture"));
    testing::write_file(folder / "COPY.BMP", testing::bytes_of("a picture"));
    testing::make_folder(folder / "sub");
    std::filesystem::create_hard_link(testing::native_path(folder / "TITLESCR.BMP"),
                                      testing::native_path(folder / "sub/LINKED.BMP"));
    // Making a symbolic link can fail, so the result is kept and the SOFT.BMP check runs only when
    // the link was made. Its target is relative to the link's own folder, sub, hence the leading
    // "..".
    const bool links = testing::make_symbolic_link("../TITLESCR.BMP", folder / "sub/SOFT.BMP");
    const struct {
        const char* first;
        const char* second;
        bool same;
    } cases[] = {
        {"TITLESCR.BMP", "TITLESCR.BMP", true},
        {"TITLESCR.BMP", "./TITLESCR.BMP", true},
        {"TITLESCR.BMP", "sub/../TITLESCR.BMP", true},
        {"TITLESCR.BMP", "sub/LINKED.BMP", true},  // a hard link
        {"TITLESCR.BMP", "COPY.BMP", false},       // the same bytes, another file
        {"TITLESCR.BMP", "MISSING.BMP", false},
        {"MISSING.BMP", "MISSING.BMP", false},
        {"sub", "sub/.", true},
        {"sub", "TITLESCR.BMP", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(same_file(folder.path(), c.first, c.second), c.same)
            << c.first << " " << c.second;
        EXPECT_EQ(same_file(folder.path(), c.second, c.first), c.same)
            << c.second << " " << c.first;
    }
    if (links) {
        EXPECT_TRUE(same_file(folder.path(), "TITLESCR.BMP", "sub/SOFT.BMP"));
    }
    EXPECT_TRUE(same_file("", folder / "TITLESCR.BMP", folder / "sub/LINKED.BMP"))
        << "absolute names with no folder";
}

}  // namespace
}  // namespace titleimport

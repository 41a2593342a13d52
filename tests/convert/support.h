// What the converter's tests share: a scratch directory, files, the built
// yrdic command, and an index build that tells what its log says.
#ifndef YRDIC_CONVERT_TEST_SUPPORT_H
#define YRDIC_CONVERT_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

std::string slurp(const std::string &path);
void spit(const std::string &path, const std::string &bytes);
bool exists(const std::string &path);

// The names in a directory, sorted.
std::vector<std::string> names_in(const std::string &dir);

struct Outcome {
    int status;
    std::string out, err;
};

// Runs the built yrdic with args (and input on its standard input).
Outcome run_yrdic(const std::vector<std::string> &args, const std::string &input = "");

// Builds dict's index (dict with .YRI) and returns its build log: "" when
// the build logged nothing. A build that did not succeed fails the test.
std::string index_log(const std::string &dict, int type);

// The lines of text (CR LF, LF or CR ended), sorted, for comparing as multisets.
std::vector<std::string> sorted_lines(const std::string &text);

class ScratchDir : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override;
    void TearDown() override;
    std::string file(const std::string &name) const { return dir + "/" + name; }
};

} // namespace testsupport

#endif
